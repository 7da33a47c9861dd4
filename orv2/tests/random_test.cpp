/*
 * Checks the random generator against two outside references, std::mt19937 and Python's random
 * module, by drawing from both sides in step and comparing the outputs. Once the raw 32-bit
 * sequence is known to match, doubles, bools, ranges and list picks are recomputed from the
 * reference's outputs. A Random object carries its own state, while pickRandom without a generator
 * draws from one shared default generator, so tests that expect particular picks call
 * seedDefaultRandom first.
 */
#include "orv2/random.h"

#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "orv2/refcount.h"

#include "support/python_oracle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace ORV;

namespace {

// A power of two, so dividing a 32-bit output by it is exact in a double and the tests can compare
// for equality instead of within a tolerance.
constexpr double kTwoTo32 = 4294967296.0;

// Draws enough to cross several regenerations of the 624-word state.
constexpr int kDraws = 2000;

// The key {0x12345678, 0x9ABCDEF} becomes "09abcdef12345678". Without the padding to eight digits
// a small lower word would shift the words above it.
std::string toHex(const std::vector<unsigned>& key) {
    // Most significant word first: Python's int of this text splits back into key, low word first.
    std::ostringstream out;
    out << std::hex;
    for (size_t i = key.size(); i-- > 0;) {
        // The stream resets the width after each output, so it has to be set again for each word.
        out.width(8);
        out.fill('0');
        out << key[i];
    }
    return out.str();
}

} // namespace

TEST(Random, SeedFollowsStdMt19937) {
    for (unsigned nSeed : {0u, 1u, 5489u, 123456789u, 0xFFFFFFFFu}) {
        Random r;
        r.seed(nSeed);
        EXPECT_TRUE(r.isSeeded());
        std::mt19937 ref(nSeed);
        for (int i = 0; i < kDraws; ++i) {
            ASSERT_EQ(r.nextU32(), ref()) << "seed " << nSeed << ", draw " << i;
        }
    }
    Random r;
    r.seed(5489);
    EXPECT_EQ(r.nextU32(), 3499211612u);
}

TEST(Random, ReseedingRestartsTheSequence) {
    Random r;
    r.seed(42);
    for (int i = 0; i < 700; ++i) {
        // 700 draws go past the 624 words of one regeneration, so reseeding must reset the
        // position in the state as well as the words.
        r.nextU32();
    }
    r.seed(42);
    std::mt19937 ref(42);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(r.nextU32(), ref());
    }
}

TEST(Random, DefaultConstructionSeedsWithTheTime) {
    // Retried in the rare case the clock ticks over between the two readings.
    for (int nTry = 0; nTry < 5; ++nTry) {
        std::time_t t0 = std::time(nullptr);
        Random r;
        std::time_t t1 = std::time(nullptr);
        if (t0 != t1) {
            continue;
        }
        std::mt19937 ref(static_cast<std::uint32_t>(t0));
        EXPECT_EQ(r.nextU32(), ref());
        return;
    }
    FAIL() << "clock kept moving";
}

// Python drops zero words at the top of the integer, so a key of several words must end in a
// non-zero word to stay the same key on both sides. The last word of longKey is 24725068.
TEST(Random, SeedArrayFollowsPythonRandom) {
    // Python seeds its generator from an integer through init_by_array over the integer's
    // 32-bit words, low word first, and getrandbits(32) returns the raw outputs.
    std::vector<std::vector<unsigned>> keys = {
        {0u}, {5489u}, {0x12345678u, 0x9ABCDEFu}, {1u, 2u, 3u}, {0xFFFFFFFFu, 0u, 0x80000000u}};
    std::vector<unsigned> longKey; // longer than the state, so the key loop wraps
    for (unsigned i = 0; i < 700; ++i) {
        longKey.push_back(i * 2654435761u + 1u);
    }
    keys.push_back(longKey);

    std::vector<std::string> args;
    for (const auto& key : keys) {
        args.push_back(toHex(key));
    }
    const char* pScript = "import random, sys\n"
                          "for a in sys.argv[1:]:\n"
                          "    r = random.Random(int(a, 16))\n"
                          "    print(' '.join(str(r.getrandbits(32)) for _ in range(2000)))\n";
    // One Python process serves all keys and prints one line for each. The 2000 in the script must
    // stay equal to kDraws, or the reading below runs out of numbers.
    qoxtest::PythonResult py = qoxtest::runPython(pScript, args);
    ASSERT_EQ(py.nExitCode, 0) << "python3 failed";
    std::vector<std::string> lines = qoxtest::splitLines(py.sOutput);
    ASSERT_EQ(lines.size(), keys.size());

    for (size_t k = 0; k < keys.size(); ++k) {
        Random r;
        r.seedArray(keys[k].data(), static_cast<int>(keys[k].size()));
        std::istringstream in(lines[k]);
        for (int i = 0; i < kDraws; ++i) {
            unsigned long nExpected = 0;
            ASSERT_TRUE(in >> nExpected);
            ASSERT_EQ(r.nextU32(), nExpected) << "key " << k << ", draw " << i;
        }
    }
}

// With no words to mix in, the state is the one seed(19650218) gives. The earlier seed(7) must
// leave no trace, and the null pointer must not be read.
TEST(Random, EmptyKeyLeavesTheArraySeedState) {
    for (int nLength : {0, -3}) {
        Random r;
        r.seed(7);
        r.seedArray(nullptr, nLength);
        std::mt19937 ref(19650218u);
        for (int i = 0; i < 700; ++i) {
            ASSERT_EQ(r.nextU32(), ref());
        }
    }
}

// Both generators advance in lockstep: a draw that took two outputs, or none, would put all later
// comparisons out of step. For b = 2^31 the expected values are 0.5, false, 5 and 2.0.
TEST(Random, DrawsDeriveFromOneOutput) {
    // Each draw consumes one 32-bit output b; checked against formulas over b computed here.
    Random r;
    r.seed(2024);
    std::mt19937 ref(2024);
    for (int i = 0; i < kDraws; ++i) {
        std::uint32_t b = ref();
        switch (i % 4) {
        case 0:
            ASSERT_EQ(r.nextDouble(), b / kTwoTo32);
            break;
        case 1:
            ASSERT_EQ(r.nextBool(), b < 0x80000000u);
            break;
        case 2: // floor(b * 10 / 2^32), exact in 64-bit integers
            ASSERT_EQ(r.nextInt(0, 9), static_cast<int>((static_cast<std::uint64_t>(b) * 10u) >> 32));
            break;
        default:
            ASSERT_EQ(r.nextFloat(-2.0, 6.0), -2.0 + (b / kTwoTo32) * 8.0);
            break;
        }
    }
}

TEST(Random, IntegerDrawsStayInTheirBounds) {
    Random r;
    r.seed(99);
    std::set<int> seen;
    // With the fixed seed the outcome is the same on each run. Ten values over 5000 draws come up
    // about 500 times each, so a missing one points to the mapping and not to chance.
    for (int i = 0; i < 5000; ++i) {
        int n = r.nextInt(0, 9);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 9);
        seen.insert(n);
        ASSERT_EQ(r.nextInt(3, 3), 3);
        int nNeg = r.nextInt(-5, -1);
        ASSERT_GE(nNeg, -5);
        ASSERT_LE(nNeg, -1);
        double f = r.nextFloat(1.5, 2.5);
        ASSERT_GE(f, 1.5);
        ASSERT_LT(f, 2.5);
    }
    EXPECT_EQ(seen.size(), 10u);
}

// Calls the two mappings directly with the ends of their input, which a run of draws would hardly
// ever hit.
TEST(Random, MappingsAtTheirExtremes) {
    const double fTop = Random::toUnit(0xFFFFFFFFu);
    EXPECT_EQ(Random::toUnit(0), 0.0);
    EXPECT_LT(fTop, 1.0);
    EXPECT_EQ(fTop, 4294967295.0 / kTwoTo32);
    EXPECT_LT(Random::toUnit(0x7FFFFFFFu), 0.5);
    EXPECT_EQ(Random::toUnit(0x80000000u), 0.5);

    struct Case {
        double fUnit;
        int nMin, nMax, nExpected;
    };
    // The full int range has 2^32 values, more than an int can count: 0.5 * 2^32 - 2^31 gives the
    // expected 0, and fTop * 2^32 - 2^31 gives INT_MAX.
    const Case cases[] = {
        {0.0, 0, 9, 0},
        {fTop, 0, 9, 9},
        {0.0, 3, 3, 3},
        {fTop, 3, 3, 3},
        {fTop, -10, -1, -1},
        {0.0, INT_MIN, INT_MAX, INT_MIN},
        {fTop, INT_MIN, INT_MAX, INT_MAX},
        {0.5, INT_MIN, INT_MAX, 0},
        {0.0, 0, -1, -1}, // an empty range gives its upper bound (the list-index -1 of an empty list)
        {0.7, 5, 2, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Random::toRange(c.fUnit, c.nMin, c.nMax), c.nExpected)
            << c.fUnit << " onto [" << c.nMin << ", " << c.nMax << "]";
    }
}

namespace {

struct Token : RefCountedObject {
    explicit Token(int n) : m_n(n) {}
    int m_n;
};

} // namespace

TEST(Random, PickRandomDrawsEveryElementOfTheList) {
    List<int> numbers;
    for (int n : {10, 20, 30}) {
        numbers.append(n);
    }
    std::set<int> seen;
    // Whatever the default generator's state, the chance that 300 picks miss one of three values
    // is about 3 * (2/3)^300, which is practically nil.
    for (int i = 0; i < 300; ++i) {
        int n = pickRandom(numbers);
        ASSERT_TRUE(n == 10 || n == 20 || n == 30) << n;
        seen.insert(n);
    }
    EXPECT_EQ(seen.size(), 3u);

    // Smart-pointer lists hand out shared elements, not copies.
    List<SmartPtr<Token>> tokens;
    tokens.append(SmartPtr<Token>(new Token(1)));
    tokens.append(SmartPtr<Token>(new Token(2)));
    SmartPtr<Token> picked = pickRandom(tokens);
    EXPECT_TRUE(picked == tokens.get(0) || picked == tokens.get(1));
    // One reference is the list's and one is picked's. A copied Token would show a count of 1.
    EXPECT_EQ(picked->getRefCount(), 2);
}

// The range 0 to length - 1 becomes 0 to -1, for which toRange gives -1, and it is the list's own
// index check that then throws.
TEST(Random, PickRandomOfAnEmptyListIsTheListIndexError) {
    List<int> empty;
    try {
        pickRandom(empty);
        FAIL() << "no exception";
    } catch (const FatalErrorException& e) {
        EXPECT_STREQ(e.getMessage(), "List index out of range : -1 (have 0)");
    }
}

TEST(Random, OneDefaultSeedReplaysPicksDrawsAndTheCLibraryRand) {
    List<int> numbers;
    for (int n = 0; n < 50; ++n) {
        numbers.append(n);
    }
    // Interleaved as a program would: list picks, plain draws and the C library's rand.
    auto run = [&](unsigned nSeed) {
        seedDefaultRandom(nSeed);
        std::vector<long long> v;
        for (int i = 0; i < 20; ++i) {
            v.push_back(pickRandom(numbers));
            v.push_back(defaultRandom().nextU32());
            v.push_back(std::rand());
        }
        return v;
    };
    std::vector<long long> vFirst = run(2026);
    EXPECT_EQ(vFirst, run(2026));
    EXPECT_NE(vFirst, run(2027));

    // The default generator after seeding is the reference sequence for that seed, and a pick
    // is the list element at the draw's place in the range.
    seedDefaultRandom(77);
    std::mt19937 ref(77);
    for (int i = 0; i < 10; ++i) {
        // With 50 elements the index range is 0 to 49, and as the list holds its own indexes, the
        // picked value is the index.
        EXPECT_EQ(pickRandom(numbers), Random::toRange(ref() / kTwoTo32, 0, 49));
    }
}

TEST(Random, PickRandomWithAGeneratorDrawsFromThatGeneratorOnly) {
    List<int> numbers;
    for (int n = 0; n < 1000; ++n) {
        numbers.append(n);
    }
    seedDefaultRandom(5);
    // Draws from a copy, which shows the default generator's next output without advancing it. The
    // last check fails if a pick from own touched the default generator.
    unsigned nDefaultNext = Random(defaultRandom()).nextU32();
    Random own;
    own.seed(31);
    std::mt19937 ref(31);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pickRandom(numbers, own), Random::toRange(ref() / kTwoTo32, 0, 999));
    }
    EXPECT_EQ(defaultRandom().nextU32(), nDefaultNext);
}
