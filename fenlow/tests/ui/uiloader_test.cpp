// The UI layout file reader against hand-written layout files mounted as resources, in a mode
// of an application on the test doubles: every table, label, button, radio-button and edit-box
// key, images, item options, nesting, and the files it refuses with their line.
#include "fenlow/ui/uiloader.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/radiobutton.h"
#include "support/app_harness.h"
#include "support/exception_text.h"
#include "support/recording_mode.h"
#include "support/ui_mode_fixture.h"
#include "support/ui_theme_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using ORV::SmartPtr;
using qoxtest::Journal;
using qoxtest::RecordingMode;

namespace {

// Base for the layout tests: load() turns a text into a table in the recording mode, item()
// fetches a typed object from it by name, and isControl() tells whether the mode also hit-tests
// it.
class UiLoaderTest : public qoxtest::UiModeFixture {
protected:
    void SetUp() override {
        UiModeFixture::SetUp();
        // In each line the first word is the key and the rest is its text, so TITLE stands for
        // "Day done". The layouts below refer to these keys.
        m_harness.mount(
            {{"strings.txt", "TITLE Day done\nDIGITS 0123456789\nNAME_PROMPT Your name\nOK_KEY Fine\n"}});
        m_harness.app().loadStringTable("strings.txt");
        // The extra theme line names the images for radio buttons, which one of the layouts below
        // creates.
        qoxtest::installThemeFixture(m_harness.app(), "radiobuttonimages rb_off rb_on\n");
        startRecordingMode();
    }
    SmartPtr<Table> load(const std::string& sFile, SmartPtr<Table> pInto = nullptr) {
        // Each layout is mounted under the same name, so one test can load several in turn. The
        // refusal messages below quote this name.
        m_harness.mount({{"test.ui", sFile}}, true);
        return loadUILayout(m_pMode, "test.ui", pInto);
    }
    // Reports a missing item, or one of another class, by name and then returns a null pointer.
    // EXPECT is needed here because the ASSERT macros cannot be used in a function that returns a
    // value.
    template <class T>
    SmartPtr<T> item(const SmartPtr<Table>& pTable, const char* pName) {
        SmartPtr<IVisualObject> pItem = pTable->findItem(pName);
        T* pTyped = dynamic_cast<T*>(pItem.get());
        EXPECT_NE(pTyped, nullptr) << pName;
        return SmartPtr<T>(pTyped);
    }
    // Compares object identity in the mode's control list. Being a control is separate from being
    // an added sprite: a plain label is the second but not the first.
    bool isControl(const SmartPtr<Control>& pControl) {
        ORV::List<SmartPtr<Control>> lControls = m_pMode->getControls();
        for (int i = 0; i < lControls.getLength(); ++i) {
            if (lControls[i].get() == pControl.get()) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(UiLoaderTest, AnItemLineGivesSpanAlignmentAndName) {
    // "TABLE" and "Label" are spelled in different cases on purpose, as the keywords are matched
    // in any case.
    SmartPtr<Table> pTable =
        load("TABLE\n{\n  Label name:Title span:2 HCENTER\n  {\n    string TITLE\n  }\n}\n");
    ASSERT_EQ(pTable->getRowCount(), 1);
    ASSERT_EQ(pTable->getCellCount(0), 1);
    EXPECT_EQ(pTable->getCell(0, 0)->nSpan, 2);
    EXPECT_EQ(pTable->getCell(0, 0)->lLayers[0]->nAlignment, Table::kAlignHCenter);
    SmartPtr<Label> pLabel = item<Label>(pTable, "Title");
    // The name lookup and the position lookup (row 0, cell 0, layer 0) must lead to the same
    // object.
    EXPECT_EQ(pLabel.get(), pTable->getObject(0, 0, 0).get());
    EXPECT_EQ(pLabel->getText(), "Day done");
    // A label without "register" is drawn but not hit-tested.
    EXPECT_TRUE(m_pMode->isSpriteAdded(pLabel));
    EXPECT_FALSE(isControl(pLabel));
}

TEST_F(UiLoaderTest, EveryKeyOfEveryKindTakesEffect) {
    // A table passed in is filled and returned, where the other tests let the loader make one. The
    // layout also holds a second table whose body would be an unknown token, so the load succeeds
    // only if reading stops at the first table's closing brace.
    SmartPtr<Table> pGiven = new Table(m_pMode);
    SmartPtr<Table> pTable = load(R"(# a dialog
table
{
  debuglayout
  cellhspacing 7
  cellvspacing 3
  framestyle plain
  extraborder 1 2 3 4
  label name:words left top
  {
    text   Hello     world   again
    font Theme::Button
    textalign right
    width 90
    register
  }
  label name:framed
  {
    frame 60 30 fixed 4 6
  }
  label name:framed5
  {
    frame 60 30 fixed 4
  }
  row
  button name:ok middle
  {
    string OK_KEY
    style wide
  }
  button name:quiet
  {
    text Not \# clickable
    noregister
  }
  row
  radiobutton name:radio vcenter
  {
    string TITLE
  }
  editbox name:edit bottom right
  {
    string NAME_PROMPT
    font Theme::Button
    width 120
    allowedchars DIGITS
    forbiddenchars xyz
    backimage p_back
    maskchar *
  }
  editbox name:framededit
  {
    frame 80 20 plain
  }
  row
  image name:deco_bar span:2
  table name:inner
  {
    debug
    drawframe TRUE
    label
    {
      text inner
    }
  }
}
table
{
  this second table is never read
}
)",
                                  pGiven);
    EXPECT_EQ(pTable.get(), pGiven.get());
    // Three "row" lines separate four rows; the first row needs no "row" line of its own.
    EXPECT_EQ(pTable->getRowCount(), 4);
    EXPECT_EQ(pTable->getFrameStyle(), "plain");
    // The outer table has no "drawframe" line, yet its frame is drawn.
    EXPECT_TRUE(pTable->getDrawFrame());

    SmartPtr<Label> pWords = item<Label>(pTable, "words");
    // The layout has several blanks between the words. The line is split into tokens and joined
    // again with single spaces, so wider gaps do not survive.
    EXPECT_EQ(pWords->getText(), "Hello world again");
    EXPECT_EQ(pWords->getFixedWidth(), 90);
    EXPECT_EQ(pWords->getFont()->getAlignment(), 2);
    // Labels become controls only through "register"; buttons are the other way round and need
    // "noregister" to stay out.
    EXPECT_TRUE(isControl(pWords));
    EXPECT_EQ(pTable->getCell(0, 0)->lLayers[0]->nAlignment, Table::kAlignLeft | Table::kAlignTop);
    // Frames of about 60 x 30 in the style; the insertion point only with both numbers.
    SmartPtr<Image> pFrame = item<Label>(pTable, "framed")->getBackgroundImage();
    EXPECT_EQ(pFrame->getInsPointX(), 4);
    EXPECT_EQ(pFrame->getInsPointY(), 6);
    EXPECT_EQ(item<Label>(pTable, "framed5")->getBackgroundImage()->getInsPointX(), 0);

    SmartPtr<Button> pOk = item<Button>(pTable, "ok");
    EXPECT_EQ(pOk->getText(), "Fine");
    EXPECT_EQ(pOk->getStyle(), "wide");
    // The layout gives no id, and the button, the radio button and the edit box all come out with
    // -1.
    EXPECT_EQ(pOk->getId(), -1);
    EXPECT_TRUE(isControl(pOk));
    SmartPtr<Button> pQuiet = item<Button>(pTable, "quiet");
    // An unescaped # starts a comment, as on the layout's first line; the backslash keeps it as
    // text and is itself dropped.
    EXPECT_EQ(pQuiet->getText(), "Not # clickable");
    EXPECT_FALSE(isControl(pQuiet));
    EXPECT_TRUE(m_pMode->isSpriteAdded(pQuiet));

    SmartPtr<RadioButton> pRadio = item<RadioButton>(pTable, "radio");
    EXPECT_EQ(pRadio->getCaption(), "Day done");
    EXPECT_EQ(pRadio->getId(), -1);
    // For a radio button, the control looked for in the mode is its caption button.
    EXPECT_TRUE(isControl(pRadio->getCaptionButton()));
    EXPECT_EQ(pTable->getCell(2, 0)->lLayers[0]->nAlignment, Table::kAlignVCenter);

    SmartPtr<EditBox> pEdit = item<EditBox>(pTable, "edit");
    EXPECT_EQ(pEdit->getText(), "Your name");
    EXPECT_EQ(pEdit->getFixedWidth(), 120);
    EXPECT_EQ(pEdit->getAllowedChars(), "0123456789"); // the key's text
    EXPECT_EQ(pEdit->getForbiddenChars(), "xyz");      // no such key: as it is
    EXPECT_EQ(pEdit->getBackgroundImage().get(), m_harness.app().getImage("p_back").get());
    // Nine mask characters for the nine characters of "Your name", blank included. getText() above
    // still gives the real text.
    EXPECT_EQ(pEdit->getDisplayText(), "*********");
    EXPECT_EQ(pEdit->getId(), -1);
    EXPECT_TRUE(isControl(pEdit));
    // Each item line opens a new cell, so the edit box after the radio button is cell 1 of row 2.
    EXPECT_EQ(pTable->getCell(2, 1)->lLayers[0]->nAlignment, Table::kAlignBottom | Table::kAlignRight);
    EXPECT_NE(item<EditBox>(pTable, "framededit")->getBackgroundImage().get(), nullptr);

    // An image item has no block: its name both selects the image and serves as the item's name in
    // the table.
    SmartPtr<Sprite> pImage = item<Sprite>(pTable, "deco_bar");
    EXPECT_EQ(pImage->getImage().get(), m_harness.app().getImage("deco_bar").get());
    EXPECT_EQ(pTable->getCell(3, 0)->nSpan, 2);
    SmartPtr<Table> pInner = item<Table>(pTable, "inner");
    EXPECT_TRUE(pInner->getDrawFrame());
    // The inner table's row is counted on its own and adds nothing to the outer table's four.
    EXPECT_EQ(pInner->getRowCount(), 1);
}

TEST_F(UiLoaderTest, SpacingsFramesAndTheExtraBorderShapeTheTable) {
    // Two labels in the first row and one in the second give exactly one gap across and one gap
    // down, so the growth in size equals the spacing itself: 7 wide and 3 high.
    auto sizeOf = [&](const char* pLines) {
        SmartPtr<Table> pTable =
            load(std::string("table\n{\n") + pLines +
                 "\nlabel\n{\ntext x\n}\nlabel\n{\ntext y\n}\nrow\nlabel\n{\ntext z\n}\n}\n");
        int nW = 0;
        int nH = 0;
        pTable->getSize(nW, nH);
        return std::make_pair(nW, nH);
    };
    std::pair<int, int> tight = sizeOf("");
    std::pair<int, int> spaced = sizeOf("cellhspacing 7\ncellvspacing 3");
    EXPECT_EQ(spaced.first - tight.first, 7);
    EXPECT_EQ(spaced.second - tight.second, 3);

    // A value other than TRUE, such as "yes", is not refused but leaves the frame off.
    const struct {
        const char* pLines;
        bool bFrame;
    } cases[] = {{"drawframe TRUE", true}, {"drawframe yes", false}, {"drawframe false", false}};
    for (const auto& c : cases) {
        SmartPtr<Table> pTable = load(std::string("table\n{\n") + c.pLines + "\nlabel\n{\ntext x\n}\n}\n");
        EXPECT_EQ(pTable->getDrawFrame(), c.bFrame) << c.pLines;
    }
    auto frameSize = [&](const char* pBorder) {
        SmartPtr<Table> pTable =
            load(std::string("table\n{\nframestyle plain\n") + pBorder + "\nlabel\n{\ntext x\n}\n}\n");
        pTable->setPosition(50, 50);
        int nW = 0;
        int nH = 0;
        // The border is measured on the table that builds the frame, not on the content table.
        pTable->getFrameTable()->getSize(nW, nH);
        return std::make_pair(nW, nH);
    };
    std::pair<int, int> plain = frameSize("");
    std::pair<int, int> bordered = frameSize("extraborder 1 2 3 4");
    // The first and third numbers widen the frame, 1 + 3 = 4, and the second and fourth make it
    // higher, 2 + 4 = 6. The sums differ, so mixing up the two directions would be noticed.
    EXPECT_EQ(bordered.first - plain.first, 1 + 3);
    EXPECT_EQ(bordered.second - plain.second, 2 + 4);
}

TEST_F(UiLoaderTest, AnEndOfFileInsideABlockEndsTheLoadQuietly) {
    // The text stops inside two open blocks, without even a final line break. The last line still
    // takes effect and the button still gets its place in the cell. Only a missing opening brace
    // is an error, as the bare "table" case in the next test shows.
    SmartPtr<Table> pTable = load("table\n{\nbutton name:b\n{\ntext half");
    EXPECT_EQ(item<Button>(pTable, "b")->getText(), "half");
    EXPECT_EQ(pTable->getLayerCount(0, 0), 1);
}

TEST_F(UiLoaderTest, BrokenFilesAreRefusedWithTheirLine) {
    const struct {
        const char* pFile;
        // Compared in full, so details matter: the unknown-token messages end with a line break
        // while the others do not, and the token is quoted in lower case ("Register" becomes
        // 'register'). The span 99999999999 is too large for a 32-bit integer and must be refused
        // as written, not wrapped into the allowed range.
        const char* pMessage;
    } cases[] = {
        {"", "Assertion failed : lTokens[0].lower() == \"table\" [test.ui line 1]"},
        {"label\n{\n}\n", "Assertion failed : lTokens[0].lower() == \"table\" [test.ui line 1]"},
        {"table\nrow\n", "Assertion failed : lTokens[0].lower() == \"{\" [test.ui line 2]"},
        {"table", "Assertion failed : lTokens[0].lower() == \"{\" [test.ui line 1]"},
        {"table\n{\nlabel\ntext x\n}\n", "Assertion failed : lTokens[0].lower() == \"{\" [test.ui line 4]"},
        {"table\n{\nlabel\n{\nstring\n}\n}\n", "Assertion failed : lTokens.size() > 1 [test.ui line 5]"},
        {"table\n{\ncellhspacing\n}\n", "Assertion failed : lTokens.size() > 1 [test.ui line 3]"},
        {"table\n{\nlabel\n{\nframe 10 10\n}\n}\n", "Assertion failed : lTokens.size() > 3 [test.ui line 5]"},
        {"table\n{\nextraborder 1 2 3\n}\n", "Assertion failed : lTokens.size() > 4 [test.ui line 3]"},
        {"table\n{\nimage left\n}\n", "Assertion failed : sName [test.ui line 3]"},
        {"table\n{\nwidget\n}\n", "Unknown token 'widget' [test.ui line 3]\n"},
        {"table\n{\nbutton\n{\nRegister\n}\n}\n", "Unknown token 'register' [test.ui line 5]\n"},
        {"table\n{\nlabel span:0\n{\n}\n}\n", "Bad span 'span:0' (allowed 1..64) [test.ui line 3]"},
        {"table\n{\nlabel span:99999999999\n{\n}\n}\n",
         "Bad span 'span:99999999999' (allowed 1..64) [test.ui line 3]"},
        {"table\n{\nlabel\n{\nwidth 100000\n}\n}\n",
         "Bad value '100000' for 'width' (allowed 0..2048) [test.ui line 5]"},
        {"table\n{\ncellvspacing -3\n}\n",
         "Bad value '-3' for 'cellvspacing' (allowed 0..2048) [test.ui line 3]"},
        {"table\n{\neditbox\n{\nframe 0 10 plain\n}\n}\n",
         "Bad value '0' for 'frame' (allowed 1..2048) [test.ui line 5]"},
        {"table\n{\nframestyle nosuch\n}\n", "Unknown frame style 'nosuch' [test.ui line 3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pFile);
        m_harness.mount({{"test.ui", c.pFile}}, true);
        try {
            loadUILayout(m_pMode, "test.ui", nullptr);
            // ADD_FAILURE does not leave the function as FAIL would, so the remaining cases still
            // run.
            ADD_FAILURE() << "no exception";
        } catch (const ORV::Exception& e) {
            EXPECT_EQ(std::string(e.getMessage()), c.pMessage);
            // The expected class follows from the message: texts that begin with "Assertion
            // failed" belong to AssertFailException, the rest to FatalErrorException. Catching the
            // base class above lets a wrong class be reported here.
            bool bAssertion = std::string(c.pMessage).find("Assertion failed") == 0;
            EXPECT_EQ(std::string(e.getClassName()),
                      bAssertion ? "AssertFailException" : "FatalErrorException");
        }
    }
    // Nesting deeper than the limit.
    std::string sDeep;
    for (int i = 0; i <= kMaxLayoutDepth; ++i) {
        sDeep += "table\n{\n";
    }
    m_harness.mount({{"test.ui", sDeep}}, true);
    EXPECT_EQ(
        qoxtest::thrownMessage<ORV::FatalErrorException>([&] { loadUILayout(m_pMode, "test.ui", nullptr); }),
        "Tables nested deeper than 32 [test.ui line 65]");
    // A missing file is the application's resource error.
    EXPECT_THROW(loadUILayout(m_pMode, "missing.ui", nullptr), ORV::ResourceException);
}

} // namespace
