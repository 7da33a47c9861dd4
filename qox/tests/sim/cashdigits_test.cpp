// The money display on a digit strip whose ten glyphs are told apart by colour (105 pixels wide:
// ten glyphs of 10 pixels and five unused columns): the digits shown for small, long, zero and
// negative amounts down to the lowest int, and the bar against its maximum.
#include "qox/sim/cashdigits.h"

#include "qox/app/qoxmode.h"

#include "support/app_harness.h"
#include "support/mem_image.h"

#include "fenlow/app/gameapp.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

Color glyphColor(int d) {
    return Color(20 * d + 10, 200 - 15 * d, 40, 255);
}

// Glyph d fills the columns 10 d .. 10 d + 9; the last five columns are red.
std::string strip() {
    std::vector<Color> pixels;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 105; ++x) {
            pixels.push_back(x < 100 ? glyphColor(x / 10) : Color(255, 0, 0, 255));
        }
    }
    return qoxtest::encodeMemPicture(105, 12, true, pixels);
}

struct DigitsFixture : ::testing::Test {
    void SetUp() override {
        harness.mount({{"cash_digits", strip()}});
        pMode = new QOXMode(1);
        harness.app().startMode(pMode);
    }
    // What the display reads, left to right: digits, '-' for the minus sign, '?' for any other
    // picture. A digit is recognised by the colour of its picture's pixels at both ends.
    std::string reading(CashDigits& digits) {
        std::string s;
        for (auto* p = digits.getDigitSprites().getHeadNode(); p; p = p->next) {
            ORV::SmartPtr<Image> pImage = p->value->getImage();
            char c = '?';
            if (pImage == digits.getDigitImage(10)) {
                c = '-';
            } else if (pImage->getWidth() == 10 && pImage->getHeight() == 12) {
                for (int d = 0; d < 10; ++d) {
                    if (pImage->getPixel(0, 0) == glyphColor(d) && pImage->getPixel(9, 11) == glyphColor(d)) {
                        c = static_cast<char>('0' + d);
                    }
                }
            }
            s += c;
        }
        return s;
    }
    qoxtest::AppHarness harness;
    QOXMode* pMode = nullptr;
};

TEST_F(DigitsFixture, ShowsTheLastDigitsOfAnyAmount) {
    CashDigits digits(pMode, 6, 0);
    EXPECT_EQ(reading(digits), "000000");
    EXPECT_EQ(digits.getBarSprite().get(), nullptr);
    struct Case {
        int nValue;
        const char* pShown;
    } cases[] = {
        {1234, "001234"}, {1234567, "234567"}, {999999, "999999"},  {1000000, "000000"}, {0, "000000"},
        {-50, "-00050"},  {-123456, "-23456"}, {INT_MIN, "-83648"}, {INT_MAX, "483647"}, {7, "000007"},
    };
    for (const Case& c : cases) {
        digits.setValue(c.nValue);
        EXPECT_EQ(reading(digits), c.pShown) << c.nValue;
        EXPECT_EQ(digits.getValue(), c.nValue);
    }
    // The display keeps the size of its cells.
    int nW = 0, nH = 0;
    digits.updateLayout();
    digits.getSize(nW, nH);
    digits.setSize(300, 300);
    int nW2 = 0, nH2 = 0;
    digits.updateLayout();
    digits.getSize(nW2, nH2);
    EXPECT_EQ(nW2, nW);
    EXPECT_EQ(nH2, nH);
    EXPECT_EQ(nW, 60);
}

TEST_F(DigitsFixture, TheBarShowsTheShareOfItsMaximum) {
    CashDigits digits(pMode, 6, 2000);
    ASSERT_NE(digits.getBarSprite().get(), nullptr);
    // The bar spans the six digits: 60 pixels.
    struct Case {
        int nValue;
        int nWidth;
    } cases[] = {{0, 0}, {1000, 30}, {1999, 59}, {2000, 60}, {3000, 60}, {-500, 0}, {33, 0}, {34, 1}};
    for (const Case& c : cases) {
        digits.setValue(c.nValue);
        EXPECT_EQ(digits.getBarSprite()->getImage()->getWidth(), c.nWidth) << c.nValue;
        EXPECT_EQ(digits.getBarSprite()->getImage()->getHeight(), 3);
    }
    EXPECT_EQ(digits.getBarSprite()->getImage()->getPixel(0, 1), Color(0, 255, 0, 255));
    EXPECT_EQ(reading(digits), "000034");
}

} // namespace
