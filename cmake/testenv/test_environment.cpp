// Linked into every test executable: tests run headless unless a test chooses otherwise, and
// every test starts from the same seed of the process's default generator.
#include "orv2/random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct HeadlessDefaults {
    HeadlessDefaults() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QOX_TEST_RUN", "1", 0);
    }
};

const HeadlessDefaults s_defaults;

// The default generator is seeded with the calendar time on first use, and the cases of one
// executable share it: seeding it (and the C library's rand) before each case's fixture is made
// gives a case the same draws in every run, whichever cases ran before it. A test or fixture
// that wants another seed sets its own after this.
constexpr unsigned kTestSeed = 1;

class SeedEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ORV::seedDefaultRandom(kTestSeed); }
};

struct SeedEachTestInstaller {
    SeedEachTestInstaller() { ::testing::UnitTest::GetInstance()->listeners().Append(new SeedEachTest()); }
};

const SeedEachTestInstaller s_seedEachTest;

} // namespace
