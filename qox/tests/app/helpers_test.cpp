// Heading letters, the two distances, the nibble encoding and the one game seed.
#include "qox/app/helpers.h"

#include "fenlow/effects/particle.h"
#include "orv2/error.h"
#include "orv2/list_impl.h"
#include "support/app_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

TEST(HelpersTest, HeadingLetters) {
    struct Case {
        const char* pText;
        // The flags stand in the order of ab: 0 is n, 1 e, 2 s, 3 w. Letters count one by one, so
        // "west" sets w, e and s while its t is ignored; capitals set nothing.
        bool n, e, s, w;
    } cases[] = {{"sw", false, false, true, true},
                 {"west", false, true, true, true},
                 {"", false, false, false, false},
                 {"NESW", false, false, false, false}};
    for (const Case& c : cases) {
        bool ab[4];
        // ab starts uninitialised, so the parser has to write all four flags, even for empty text.
        parseHeadingLetters(c.pText, ab);
        EXPECT_EQ(ab[0], c.n) << c.pText;
        EXPECT_EQ(ab[1], c.e) << c.pText;
        EXPECT_EQ(ab[2], c.s) << c.pText;
        EXPECT_EQ(ab[3], c.w) << c.pText;
    }
    EXPECT_EQ(abbrToHeading("n"), 0);
    EXPECT_EQ(abbrToHeading("w"), 3);
    // Only a single lowercase letter is a heading here; a capital, two letters or none must throw,
    // with the text quoted in the message.
    for (const char* pBad : {"N", "ne", ""}) {
        EXPECT_EQ(qoxtest::thrownMessage<ORV::BadParmException>([&] { abbrToHeading(pBad); }),
                  std::string("abbrToHeading : bad abbreviation '") + pBad + "'");
    }
}

TEST(HelpersTest, DistancesAgainstTheFloatingPointFormula) {
    for (int dx = -40; dx <= 40; dx += 7) {
        for (int dy = -30; dy <= 30; dy += 5) {
            // The cast drops the fraction; 1e-9 keeps a root landing just under a whole number
            // from losing one.
            EXPECT_EQ(distance(3, 4, 3 + dx, 4 + dy), int(std::sqrt(double(dx * dx + dy * dy)) + 1e-9));
            EXPECT_EQ(manhattanDistance(3, 4, 3 + dx, 4 + dy), std::abs(dx) + std::abs(dy));
        }
    }
    // The root of 13 is about 3.61, cut to 3 and not rounded to 4.
    EXPECT_EQ(distance(0, 0, 2, 3), 3);
    EXPECT_EQ(distance(0, 0, 3, 4), 5);
}

TEST(HelpersTest, NibbleEncoding) {
    // Each byte gives two letters counted from A, low nibble first: 'a' is 0x61, so 1 gives B and
    // 6 gives G.
    EXPECT_EQ(encodeNibbles("abc"), "BGCGDG");
    EXPECT_EQ(encodeNibbles("\xF0"), "AP");
    EXPECT_EQ(encodeNibbles(""), "");
    // The explicit length carries the encoding past the zero byte, which becomes AA.
    EXPECT_EQ(encodeNibbles("a\0b", 3), "BGAACG");
}

TEST(HelpersTest, OneSeedReplaysEveryRandomSource) {
    // The game's own draws, the engine's (particles, list picks for theme sounds and the
    // playlist) and the C library's, interleaved.
    ORV::List<int> lChoices;
    for (int n = 0; n < 30; ++n) {
        lChoices.append(n);
    }
    auto draw = [&] {
        std::vector<long long> v;
        for (int i = 0; i < 5; ++i) {
            v.push_back(gameRand());
            v.push_back(std::rand());
            v.push_back(ParticleEmitter::getRandom().nextU32());
            v.push_back(ORV::pickRandom(lChoices));
        }
        return v;
    };
    setGameSeed(1234);
    std::vector<long long> vFirst = draw();
    // Seeding again must rewind all four sources; one left running would shift its values in the
    // second draw.
    setGameSeed(1234);
    EXPECT_EQ(draw(), vFirst);
    setGameSeed(1235);
    EXPECT_NE(draw(), vFirst);
}

} // namespace
