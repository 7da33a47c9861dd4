// Font's own layout: wrapping, alignment, justification, vertical centring and the extent of
// the drawn block, measured with a font whose every byte is 10 pixels wide and whose lines are
// 20 pixels high, and which records what it is asked to draw.
#include "fenlow/graphics/font.h"

#include "fenlow/graphics/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

// One recorded drawString call. The member operator== lets EXPECT_EQ compare whole vectors of
// calls, so a test fixes the order of drawing as well as the places.
struct DrawCall {
    int x;
    int y;
    std::string text;
    bool operator==(const DrawCall& o) const { return x == o.x && y == o.y && text == o.text; }
};

// gtest finds this through the argument's type and prints a mismatch as coordinates and text
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const DrawCall& c) {
    return os << "(" << c.x << ", " << c.y << ", \"" << c.text << "\")";
}

// Every byte but LF and CR 10 pixels wide; LF and CR end a line (the widest line counts).
class RecordingFont : public Font {
public:
    // The clone starts with default style and no recorded calls; nothing is carried over from this
    // font.
    SmartPtr<Font> clone() override { return new RecordingFont(); }
    void drawString(SmartPtr<Image> pTarget, int nX, int nY, const char* pText) override {
        m_calls.push_back({nX, nY, pText});
    }
    bool hasGlyph(char c) override { return c != ' '; }
    // Counts bytes, not characters, so a two-byte UTF-8 letter measures 20. "ab\ncde" gives 30:
    // the break stores 20 and resets the count, and the final max takes in the last line, which
    // has no break after it.
    int getTextWidth(const char* pText) override {
        int nLine = 0;
        int nWidest = 0;
        for (const char* p = pText; *p != 0; ++p) {
            if (*p == '\n' || *p == '\r') {
                nWidest = std::max(nWidest, nLine);
                nLine = 0;
            } else {
                nLine += 10;
            }
        }
        return std::max(nWidest, nLine);
    }
    int getLineHeight() override { return 20; }

    std::vector<DrawCall> m_calls; // drawString calls in order
};

// Copies the list into a standard vector, which gtest can compare and print.
std::vector<std::string> toVector(const List<String>& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.getLength(); ++i) {
        v.push_back(l[i].c_str());
    }
    return v;
}

// gtest builds a new fixture for each test, so each one starts from a font with default style and
// an empty call list.
class FontTest : public ::testing::Test {
protected:
    SmartPtr<RecordingFont> m_pFont = new RecordingFont();
};

// The tests below lean on these defaults: the shadow offset of 1 adds one pixel to the right edge
// of their extents, and trimming drops the blank that wrapping leaves at a line's end.
TEST_F(FontTest, NewFontIsWhiteWithBlackShadowLeftAlignedAndTrims) {
    EXPECT_EQ(m_pFont->getColor(), Color(255, 255, 255, 255));
    EXPECT_TRUE(m_pFont->hasShadow());
    EXPECT_EQ(m_pFont->getShadowColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(m_pFont->getShadowOffset(), 1);
    EXPECT_EQ(m_pFont->getAlignment(), 1);
    EXPECT_EQ(m_pFont->getLineSpacing(), 0);
    EXPECT_TRUE(m_pFont->getTrimLines());
    EXPECT_TRUE(isNULL(m_pFont->getFactory()));
    EXPECT_EQ(m_pFont->getFactoryArgs().getLength(), 0);
}

// A line may fill the width exactly: "one two " is 80 pixels and fits in 80. The blank or line
// break that ends a line stays in it, so joining the lines gives the text back.
TEST_F(FontTest, WrapsGreedilyKeepingBlanksAndLineBreaks) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // "one two " is 80 pixels, the whole text 130.
        {"one two three", 80, {"one two ", "three"}},
        {"one two three", 130, {"one two three"}},
        {"a\nb", 100, {"a\n", "b"}},
        {"ab\n\ncd", 100, {"ab\n", "\n", "cd"}},
        // A word wider than the width on its own: an empty line first, never split.
        {"abcdefghijkl", 50, {"", "abcdefghijkl"}},
        {"ab abcdefghijkl", 50, {"ab ", "abcdefghijkl"}},
        {"x\nabcdefghijkl", 50, {"x\n", "", "abcdefghijkl"}},
        {"", 100, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toVector(m_pFont->wrapText(c.text, c.width)), c.lines) << c.text << " in " << c.width;
    }
    // A null text wraps to no lines, just as an empty one does.
    EXPECT_EQ(m_pFont->wrapText(nullptr, 100).getLength(), 0);
}

// With alignment 2 the lines start at 90 - 70 = 20 and 90 - 50 = 40; with 4 they start at 10 + (80
// - 70) / 2 = 15 and 10 + (80 - 50) / 2 = 25. The extent keeps the rectangle's left and top. Its
// right edge is the furthest line end plus the shadow, as in 15 + 70 + 1 = 86, and its bottom is
// 20 + 2 * 20 = 60.
TEST_F(FontTest, DrawsTrimmedLinesByAlignmentAndReportsTheExtent) {
    struct Case {
        int align;
        std::vector<DrawCall> calls;
        Rect extent;
    };
    // "one two " and "three" in a rectangle 80 wide from (10, 20): 70 and 50 pixels once trimmed.
    const Case cases[] = {
        {1, {{10, 20, "one two"}, {10, 40, "three"}}, Rect(10, 20, 81, 60)},
        {2, {{20, 20, "one two"}, {40, 40, "three"}}, Rect(10, 20, 91, 60)},
        {4, {{15, 20, "one two"}, {25, 40, "three"}}, Rect(10, 20, 86, 60)},
        // Top and bottom change nothing.
        {8 | 0x10, {{10, 20, "one two"}, {10, 40, "three"}}, Rect(10, 20, 81, 60)},
    };
    for (const Case& c : cases) {
        // The font is shared by the cases, so the calls of the previous one must go first.
        m_pFont->m_calls.clear();
        m_pFont->setAlignment(c.align);
        // drawTextInRect overwrites its rectangle with the extent, so each case needs a new one.
        Rect rc(10, 20, 90, 300);
        m_pFont->drawTextInRect(nullptr, rc, "one two three");
        EXPECT_EQ(m_pFont->m_calls, c.calls) << "alignment " << c.align;
        EXPECT_EQ(rc, c.extent) << "alignment " << c.align << ": " << rc.toString().c_str();
    }
}

// The spacing is added after the last line too, so even a single line is 20 + 3 high.
// textBlockRect differs here: it counts spacing only between lines.
TEST_F(FontTest, ExtentOfOneLineCountsShadowAndOneLineSpacing) {
    m_pFont->setLineSpacing(3);
    Rect rc(5, 7, 200, 100);
    m_pFont->drawTextInRect(nullptr, rc, "abcde");
    EXPECT_EQ(rc, Rect(5, 7, 5 + 51, 7 + 20 + 3));

    m_pFont->setShadow(false);
    // The call above shrank rc to the extent; without this reset the second text would be laid out
    // in 51 pixels.
    rc = Rect(5, 7, 200, 100);
    m_pFont->drawTextInRect(nullptr, rc, "abcde");
    EXPECT_EQ(rc, Rect(5, 7, 5 + 50, 7 + 23));
}

// The first line keeps its last blank and so ends at 80 instead of 70. With the shadow off,
// nothing is added to that.
TEST_F(FontTest, WithoutTrimmingLinesKeepTheirBlanks) {
    m_pFont->setTrimLines(false);
    m_pFont->setShadow(false);
    Rect rc(0, 0, 80, 100);
    m_pFont->drawTextInRect(nullptr, rc, "one two three");
    std::vector<DrawCall> expected = {{0, 0, "one two "}, {0, 20, "three"}};
    EXPECT_EQ(m_pFont->m_calls, expected);
    EXPECT_EQ(rc.right, 80);
}

// The words of "a b c" take 30 of 100 pixels, which leaves 35 for each of two gaps: b starts at 10
// + 10 + 35 = 55 and c at 55 + 10 + 35 = 100. The extent ends at 110 plus the shadow.
TEST_F(FontTest, JustifiedLinesSpreadTheirWordsExceptAtParagraphEnds) {
    m_pFont->setAlignment(7);
    Rect rc(10, 0, 110, 200);
    // The last line of the text has no line break: it is justified too.
    m_pFont->drawTextInRect(nullptr, rc, "a b c");
    std::vector<DrawCall> expected = {{10, 0, "a"}, {55, 0, "b"}, {100, 0, "c"}};
    EXPECT_EQ(m_pFont->m_calls, expected);
    EXPECT_EQ(rc, Rect(10, 0, 111, 20));

    m_pFont->m_calls.clear();
    rc = Rect(10, 0, 110, 200);
    // "a b" ends in a line break, so it is drawn whole at the left. In "c  d" the two blanks make
    // one gap of 100 - 20 = 80, which puts d at 100.
    m_pFont->drawTextInRect(nullptr, rc, "a b\nc  d");
    expected = {{10, 0, "a b"}, {10, 20, "c"}, {100, 20, "d"}};
    EXPECT_EQ(m_pFont->m_calls, expected);
}

// Calls the line routine directly, without wrapping. A single word has no gap to widen and stays
// at the left, and a line of blanks draws nothing. "abc def" is 60 pixels of words in 50, so its
// one gap is -10 and def starts at 30 - 10 = 20.
TEST_F(FontTest, JustifyingLeavesTheRemainderAtTheRightEnd) {
    struct Case {
        const char* text;
        int width;
        std::vector<DrawCall> calls;
    };
    const Case cases[] = {
        // 101 - 30 = 71 over two gaps: 35 each, one pixel left over.
        {"a b c", 101, {{0, 0, "a"}, {45, 0, "b"}, {90, 0, "c"}}},
        {"ab", 100, {{0, 0, "ab"}}},
        {"  ", 100, {}},
        // Words wider than the room close up (the gap truncates toward zero).
        {"abc def", 50, {{0, 0, "abc"}, {20, 0, "def"}}},
    };
    for (const Case& c : cases) {
        m_pFont->m_calls.clear();
        m_pFont->drawJustifiedLine(nullptr, 0, 0, c.width, c.text);
        EXPECT_EQ(m_pFont->m_calls, c.calls) << c.text;
    }
}

// The first line starts at 10 + 28 = 38 and the next one 20 + 4 lower, at 62. The extent still
// begins at the rectangle's own top and ends at 62 + 24 = 86, spacing included.
TEST_F(FontTest, VerticalCentreStartsTheBlockHalfTheRoomDown) {
    m_pFont->setAlignment(0x20 | 1);
    m_pFont->setLineSpacing(4);
    Rect rc(0, 10, 100, 110);
    m_pFont->drawTextInRect(nullptr, rc, "ab\ncd");
    // (100 - 4 - 2 * 20) / 2 = 28.
    std::vector<DrawCall> expected = {{0, 38, "ab"}, {0, 62, "cd"}};
    EXPECT_EQ(m_pFont->m_calls, expected);
    EXPECT_EQ(rc, Rect(0, 10, 21, 86));
}

// The room is 47 pixels wide, so each word gets a line of its own. The third starts at 4 + 2 * 20
// = 44 and would end at 64, past the bottom at 60, yet it is still drawn: height does not limit
// the lines.
TEST_F(FontTest, DrawTextLeavesTheCallersRectangle) {
    const Rect rc(3, 4, 50, 60);
    m_pFont->drawText(nullptr, rc, "abc def ghi");
    EXPECT_EQ(rc, Rect(3, 4, 50, 60));
    EXPECT_EQ(m_pFont->m_calls.size(), 3u);
}

// Only the bottom edge is computed; left, top and right come from the rectangle given. The block
// of 64 pixels ends at 10 + 64 = 74 when there is room and at 60 when there is not.
TEST_F(FontTest, TextBlockRectIsClampedToTheRectangle) {
    m_pFont->setLineSpacing(2);
    // Three lines: 3 * 20 + 2 * 2 = 64 would pass the bottom.
    EXPECT_EQ(m_pFont->textBlockRect(Rect(0, 10, 30, 60), "ab cd ef"), Rect(0, 10, 30, 60));
    EXPECT_EQ(m_pFont->textBlockRect(Rect(0, 10, 30, 200), "ab cd ef"), Rect(0, 10, 30, 74));
    EXPECT_EQ(m_pFont->textBlockRect(Rect(0, 10, 30, 200), "ab"), Rect(0, 10, 30, 30));
    // No line: no height, not one spacing above the top.
    EXPECT_EQ(m_pFont->textBlockRect(Rect(0, 10, 30, 200), ""), Rect(0, 10, 30, 10));
}

// Each value set here differs from a new font's default, so a setting that copyStyle forgot would
// show up. A new style setting needs a line in both halves of this test.
TEST_F(FontTest, CopyStyleTakesEveryStyleSetting) {
    SmartPtr<RecordingFont> pOther = new RecordingFont();
    pOther->setTrimLines(false);
    pOther->setColor(Color(1, 2, 3, 4));
    pOther->setShadow(false);
    pOther->setShadowColor(Color(5, 6, 7, 8));
    pOther->setShadowOffset(3);
    pOther->setAlignment(0x24);
    pOther->setLineSpacing(9);
    m_pFont->copyStyle(*pOther);
    EXPECT_FALSE(m_pFont->getTrimLines());
    EXPECT_EQ(m_pFont->getColor(), Color(1, 2, 3, 4));
    EXPECT_FALSE(m_pFont->hasShadow());
    EXPECT_EQ(m_pFont->getShadowColor(), Color(5, 6, 7, 8));
    EXPECT_EQ(m_pFont->getShadowOffset(), 3);
    EXPECT_EQ(m_pFont->getAlignment(), 0x24);
    EXPECT_EQ(m_pFont->getLineSpacing(), 9);
}

// Overrides createFont alone, so the parameter calls in the test below reach FontFactory's own
// defaults.
class NoParamFactory : public FontFactory {
public:
    SmartPtr<Font> createFont(const List<String>& lArgs) override { return new RecordingFont(); }
};

// The list is changed after it was handed over, and the font must still report the old arguments.
// A factory without parameters refuses to set one by answering false, and reads one as -1 or an
// empty string.
TEST_F(FontTest, FactoryInfoIsACopyAndParameterSlotsHaveDefaults) {
    SmartPtr<FontFactory> pFactory = new NoParamFactory();
    List<String> lArgs(String("sheet"), String("12"), String("bold"));
    m_pFont->setFactoryInfo(pFactory, lArgs);
    lArgs.set(0, "changed");
    EXPECT_EQ(m_pFont->getFactory(), pFactory);
    EXPECT_EQ(toVector(m_pFont->getFactoryArgs()), (std::vector<std::string>{"sheet", "12", "bold"}));

    EXPECT_FALSE(pFactory->setIntParam(lArgs, 0, 24));
    EXPECT_FALSE(pFactory->setStringParam(lArgs, 0, "x"));
    EXPECT_EQ(pFactory->getIntParam(lArgs, 0), -1);
    EXPECT_EQ(pFactory->getStringParam(lArgs, 0), "");
    EXPECT_EQ(lArgs[1], "12");
}

} // namespace

// For "abcdef" in 50 the dots take 30 and leave 20, room for "ab". In 35 the 5 pixels left hold no
// letter, and 29 is less than the dots need, so the result is empty.
TEST_F(FontTest, CutToWidthKeepsWholeCharactersAndEndsInDots) {
    const std::string sAcute = "\xc3\xa9"; // two bytes: 20 pixels here
    struct Case {
        std::string sText;
        int nWidth;
        std::string sFitted;
    } cases[] = {
        {"abc", 30, "abc"},                             // fits as it is
        {"abcdef", 50, "ab..."},                        // the longest beginning with the dots
        {"abcdef", 35, "..."},                          // only the dots
        {"abcdef", 29, ""},                             // not even those
        {sAcute + sAcute + sAcute, 55, sAcute + "..."}, // never half a character
        {sAcute + sAcute + sAcute, 60, sAcute + sAcute + sAcute},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(m_pFont->cutToWidth(c.sText.c_str(), c.nWidth).c_str()), c.sFitted)
            << c.sText << " in " << c.nWidth;
    }
}
