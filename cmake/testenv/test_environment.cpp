// Linked into every test executable: tests run headless unless a test chooses otherwise.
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

} // namespace
