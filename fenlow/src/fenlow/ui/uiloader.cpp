/*
 * Builds a Table from the text of a layout resource in one recursive pass. loadUILayout wraps the
 * text in a token reader and calls parseUITable, whose block loop handles the table's own settings
 * and passes other lines to parseChild, which calls a control parser or, for a nested table,
 * parseUITable again. They share one LayoutReader, so the reader's current line is what control
 * hands over: a block parser is entered on its keyword line and leaves on its closing brace, or on
 * the last line if the text ends first. Errors are thrown from any depth and get their position
 * added once, in loadUILayout.
 */
#include "fenlow/ui/uiloader.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/radiobutton.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "orv2/resource.h"
#include "orv2/tokenfilereader.h"

#include <cstdlib>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;
using ORV::TokenFileReader;

namespace {

// Alignment words of item options and "textalign" lines.
struct AlignWord {
    const char* pWord; // lower-cased
    int nFlags;        // Table / font alignment flags
};
// "middle" is both centre flags in one word: 4 | 0x20 = 0x24.
const AlignWord kAlignWords[] = {{"left", 1},      {"right", 2},      {"hcenter", 4},  {"top", 8},
                                 {"bottom", 0x10}, {"vcenter", 0x20}, {"middle", 0x24}};

// The reader of one file with the mode it fills.
struct LayoutReader {
    TokenFileReader& reader;
    GameMode* pMode;
    int nDepth; // tables open now
};

// Used for content the token checks do not cover: numbers out of range, unknown keys or styles,
// and nesting that is too deep. Being noreturn, it lets callers go on without a fallback value.
[[noreturn]] void fail(const String& sMessage) {
    ORV_THROW(ORV::FatalErrorException, sMessage.c_str());
}

// "Assertion failed : <expr>" unless the condition holds.
void check(bool bHolds, const char* pExpr) {
    if (!bHolds) {
        // The file and line passed here are those of this helper, so the text in pExpr is what
        // tells one kind of failure from another.
        throw ORV::AssertFailException(__FILE__, __LINE__, (String("Assertion failed : ") + pExpr).c_str());
    }
}

// The current line's tokens; at least one (the reader keeps no empty line).
List<String>& tokens(LayoutReader& in) {
    // Refers to the reader's own list, so anything needed after the next nextLine call has to be
    // copied first.
    return in.reader.getTokens();
}

String keyword(LayoutReader& in) {
    return tokens(in)[0].toLower();
}

// The number of token i, read as atoi does, held to nMin..nMax: "Bad value" otherwise.
int numberAt(LayoutReader& in, int i, int nMin, int nMax) {
    const String& sToken = tokens(in)[i];
    // atol stops at the first character that is no digit: "12px" reads as 12 and "abc" as 0. A
    // word without digits is therefore refused where nMin is 1, but counts as 0 where 0 is
    // allowed.
    long nValue = std::atol(sToken.c_str());
    if (nValue < nMin || nValue > nMax) {
        fail(String::format("Bad value '%s' for '%s' (allowed %d..%d)", sToken.c_str(), keyword(in).c_str(),
                            nMin, nMax));
    }
    // The range was tested on the long, so the cast only sees values between nMin and nMax.
    return int(nValue);
}

// Moves to the next line, which must start with "{".
void expectOpeningBrace(LayoutReader& in) {
    // Tested before moving on, so a file that ends here gives the same message as a line that is
    // not a brace.
    check(!in.reader.isEmpty(), "lTokens[0].lower() == \"{\"");
    in.reader.nextLine();
    check(keyword(in) == "{", "lTokens[0].lower() == \"{\"");
}

// The alignment words of tokens 1.. OR-ed.
int parseAlignWords(const List<String>& lTokens) {
    int nFlags = 0;
    // Words without a match, such as "name:" and "span:" options, are passed over without an
    // error. "right vcenter" gives 2 | 0x20 = 0x22.
    for (int i = 1; i < lTokens.getLength(); ++i) {
        String sWord = lTokens[i].toLower();
        for (const AlignWord& word : kAlignWords) {
            if (sWord == word.pWord) {
                nFlags |= word.nFlags;
            }
        }
    }
    return nFlags;
}

// The value of the first token "name:<value>" in its own case; "" without one.
String parseNameToken(const List<String>& lTokens) {
    for (int i = 1; i < lTokens.getLength(); ++i) {
        if (lTokens[i].toLower().left(5) == "name:") {
            // The prefix is matched lower-cased but the value is cut from the original token:
            // "NAME:Title" gives "Title".
            return lTokens[i].startingAt(5);
        }
    }
    return "";
}

// The number of the first token "span:<n>"; 1 without one.
int parseSpanToken(const List<String>& lTokens) {
    for (int i = 1; i < lTokens.getLength(); ++i) {
        if (lTokens[i].toLower().left(5) == "span:") {
            // The 5 skips "span:". "span:3" gives 3, while "span:" or "span:x" reads as 0 and is
            // refused below.
            long nSpan = std::atol(lTokens[i].c_str() + 5);
            if (nSpan < 1 || nSpan > kMaxLayoutSpan) {
                fail(String::format("Bad span '%s' (allowed 1..%d)", lTokens[i].c_str(), kMaxLayoutSpan));
            }
            return int(nSpan);
        }
    }
    return 1;
}

// Tokens 1.. each followed by a blank, the whole trimmed.
String joinedWords(LayoutReader& in) {
    String sText;
    for (int i = 1; i < tokens(in).getLength(); ++i) {
        // Tokens are joined with one blank each, so a longer gap between two words in the file
        // shrinks to a single blank.
        sText += tokens(in)[i] + " ";
    }
    return sText.trim();
}

// The string-table text of the token when the table has it as a key, else the token.
String localizedOrAsIs(const String& sToken) {
    GameApp* pApp = GameApp::get();
    // The table is asked first, so characters written straight into the layout are used as they
    // stand instead of being looked up as a key.
    return pApp->hasString(sToken.c_str()) ? String(pApp->getString(sToken.c_str())) : sToken;
}

// Reads the block of the child whose keyword is on the current line: "{", then each key line
// is handed to fnKey (keyword, tokens) until "}" or the end of the file. fnKey returns false for
// a key it does not know.
template <class F>
void readBlock(LayoutReader& in, const char* pKind, F fnKey) {
    // While fnKey runs, its key line is the current one. It may read whole inner blocks, as
    // parseUITable's does through parseChild; it then returns on the inner closing brace and the
    // loop goes on with the line after it.
    check(keyword(in) == pKind, String::format("lTokens[0].lower() == \"%s\"", pKind).c_str());
    expectOpeningBrace(in);
    while (!in.reader.isEmpty()) {
        in.reader.nextLine();
        String sKey = keyword(in);
        if (sKey == "}") {
            return;
        }
        if (!fnKey(sKey)) {
            fail(String::format("Unknown token '%s'\n", sKey.c_str()));
        }
    }
}

// Keys with an argument need it.
void needArgs(LayoutReader& in, int nMore) {
    // nMore is 1, 3 or 4; any other value is checked as 4. The count includes the keyword, so
    // "frame 10 20 plain" has 4 tokens and passes for 3. The branches are separate because each
    // message quotes its own limit.
    int nCount = tokens(in).getLength();
    if (nMore == 1) {
        check(nCount > 1, "lTokens.size() > 1");
    } else if (nMore == 3) {
        check(nCount > 3, "lTokens.size() > 3");
    } else {
        check(nCount > 4, "lTokens.size() > 4");
    }
}

// "frame w h style [x y]" on a label or an edit box.
void applyFrame(LayoutReader& in, Label* pLabel) {
    needArgs(in, 3);
    int nW = numberAt(in, 1, 1, kMaxLayoutSize);
    int nH = numberAt(in, 2, 1, kMaxLayoutSize);
    String sStyle = tokens(in)[3];
    if (!GameApp::get()->getTheme()->hasFrameStyle(sStyle.c_str())) {
        fail(String::format("Unknown frame style '%s'", sStyle.c_str()));
    }
    int nX = 0;
    int nY = 0;
    // The offsets are taken only as a pair: keyword, w, h, style, x and y make 6 tokens. A line
    // with x alone has 5 and keeps 0, 0.
    if (tokens(in).getLength() >= 6) {
        nX = numberAt(in, 4, -kMaxLayoutSize, kMaxLayoutSize);
        nY = numberAt(in, 5, -kMaxLayoutSize, kMaxLayoutSize);
    }
    pLabel->setFrame(nW, nH, sStyle.c_str(), nX, nY);
}

SmartPtr<Label> parseUILabel(LayoutReader& in) {
    ORV_TRACE("parseUILabel");
    SmartPtr<Label> pLabel = new Label("");
    // A label joins the mode as a mere sprite; only its "register" key also adds it as a control.
    // Buttons and edit boxes are added as controls from the start.
    in.pMode->addSprite(pLabel);
    readBlock(in, "label", [&](const String& sKey) {
        if (sKey == "string") {
            needArgs(in, 1);
            pLabel->setText(in.pMode->getString(tokens(in)[1].c_str()));
        } else if (sKey == "text") {
            needArgs(in, 1);
            pLabel->setText(joinedWords(in).c_str());
        } else if (sKey == "textalign") {
            pLabel->setTextAlign(parseAlignWords(tokens(in)));
        } else if (sKey == "width") {
            needArgs(in, 1);
            pLabel->setWidth(numberAt(in, 1, 0, kMaxLayoutSize), false);
        } else if (sKey == "frame") {
            applyFrame(in, pLabel.get());
        } else if (sKey == "font") {
            needArgs(in, 1);
            pLabel->setFontName(tokens(in)[1].c_str());
        } else if (sKey == "register") {
            in.pMode->addControl(pLabel);
        } else {
            return false;
        }
        return true;
    });
    return pLabel;
}

SmartPtr<Button> parseUIButton(LayoutReader& in) {
    ORV_TRACE("parseUIButton");
    SmartPtr<Button> pButton = new Button("", -1);
    // Added before the block is read, which is why "noregister" has something to remove.
    in.pMode->addControl(pButton);
    readBlock(in, "button", [&](const String& sKey) {
        if (sKey == "string") {
            needArgs(in, 1);
            pButton->setText(in.pMode->getString(tokens(in)[1].c_str()));
        } else if (sKey == "text") {
            needArgs(in, 1);
            pButton->setText(joinedWords(in).c_str());
        } else if (sKey == "style") {
            needArgs(in, 1);
            pButton->setStyle(tokens(in)[1].c_str());
        } else if (sKey == "noregister") {
            // Only the control entry is taken back. The button is still returned, so parseChild
            // puts it into its cell.
            in.pMode->removeControl(pButton);
        } else {
            return false;
        }
        return true;
    });
    return pButton;
}

SmartPtr<RadioButton> parseUIRadioButton(LayoutReader& in) {
    ORV_TRACE("parseUIRadioButton");
    // The mode goes in through the constructor, and this function makes no addControl call of its
    // own.
    SmartPtr<RadioButton> pRadio = new RadioButton(in.pMode, "", -1);
    readBlock(in, "radiobutton", [&](const String& sKey) {
        if (sKey != "string") {
            return false;
        }
        needArgs(in, 1);
        pRadio->setCaption(in.pMode->getString(tokens(in)[1].c_str()));
        return true;
    });
    return pRadio;
}

SmartPtr<EditBox> parseUIEditBox(LayoutReader& in) {
    ORV_TRACE("parseUIEditBox");
    SmartPtr<EditBox> pEdit = new EditBox();
    in.pMode->addControl(pEdit);
    readBlock(in, "editbox", [&](const String& sKey) {
        // Handled ahead of the other keys because it needs three arguments and they need one.
        if (sKey == "frame") {
            applyFrame(in, pEdit.get());
            return true;
        }
        // Names are tested before the argument count, so an unknown key is reported as unknown
        // even when it stands alone. A new key has to be added here and to the chain below, whose
        // last branch takes whatever is left as "maskchar".
        if (sKey != "string" && sKey != "font" && sKey != "width" && sKey != "allowedchars" &&
            sKey != "forbiddenchars" && sKey != "backimage" && sKey != "maskchar") {
            return false;
        }
        needArgs(in, 1);
        const String& sArg = tokens(in)[1];
        if (sKey == "string") {
            pEdit->setText(in.pMode->getString(sArg.c_str()));
        } else if (sKey == "font") {
            pEdit->setFontName(sArg.c_str());
        } else if (sKey == "width") {
            pEdit->setWidth(numberAt(in, 1, 0, kMaxLayoutSize), false);
        } else if (sKey == "allowedchars") {
            pEdit->setAllowedChars(localizedOrAsIs(sArg).c_str());
        } else if (sKey == "forbiddenchars") {
            pEdit->setForbiddenChars(localizedOrAsIs(sArg).c_str());
        } else if (sKey == "backimage") {
            pEdit->setBackgroundImage(in.pMode->getImage(sArg.c_str()));
        } else {
            pEdit->setMaskChar(sArg);
        }
        return true;
    });
    return pEdit;
}

// Declared ahead because parseChild and parseUITable call each other.
void parseUITable(LayoutReader& in, SmartPtr<Table> pTable);

// A child line of a table: the child made and read, then placed in a new cell.
bool parseChild(LayoutReader& in, const String& sKey, SmartPtr<Table> pTable) {
    // A copy, because the child's block parser moves the reader to other lines.
    List<String> lLine = tokens(in);
    if (sKey == "image") {
        int nAlign = parseAlignWords(lLine);
        String sName = parseNameToken(lLine);
        int nSpan = parseSpanToken(lLine);
        // An image has no block, so its name option is the only source of the resource and is
        // required; for other children it is optional.
        check(sName != "", "sName");
        SmartPtr<Sprite> pSprite = new Sprite(sName.c_str(), 0, 0, 0);
        in.pMode->addSprite(pSprite);
        pTable->newCell(nSpan);
        pTable->addToCell(pSprite, nAlign);
        pTable->nameLastItem(sName.c_str());
        return true;
    }
    // Unknown words are turned away before a cell is made, so the table stays as it was and
    // readBlock reports the key.
    if (sKey != "label" && sKey != "button" && sKey != "radiobutton" && sKey != "editbox" &&
        sKey != "table") {
        return false;
    }
    int nAlign = parseAlignWords(lLine);
    String sName = parseNameToken(lLine);
    int nSpan = parseSpanToken(lLine);
    // Made before the child's block is read. A nested block adds cells to its own table only, so
    // this cell is still the last one when addToCell runs.
    pTable->newCell(nSpan);
    SmartPtr<IVisualObject> pChild;
    if (sKey == "label") {
        pChild = parseUILabel(in);
    } else if (sKey == "button") {
        pChild = parseUIButton(in);
    } else if (sKey == "radiobutton") {
        pChild = parseUIRadioButton(in);
    } else if (sKey == "editbox") {
        pChild = parseUIEditBox(in);
    } else {
        SmartPtr<Table> pNested = new Table(in.pMode);
        parseUITable(in, pNested);
        pChild = pNested;
    }
    pTable->addToCell(pChild, nAlign);
    // Has to follow addToCell, since nameLastItem names the top object of the current cell.
    if (sName != "") {
        pTable->nameLastItem(sName.c_str());
    }
    return true;
}

void parseUITable(LayoutReader& in, SmartPtr<Table> pTable) {
    ORV_TRACE("parseUITable");
    check(keyword(in) == "table", "lTokens[0].lower() == \"table\"");
    // nDepth counts the tables already open, so with a limit of 32 the 33rd is refused. This
    // bounds the recursion, whose depth the file decides.
    if (in.nDepth >= kMaxLayoutDepth) {
        fail(String::format("Tables nested deeper than %d", kMaxLayoutDepth));
    }
    ++in.nDepth;
    readBlock(in, "table", [&](const String& sKey) {
        if (sKey == "debuglayout" || sKey == "debug") {
            pTable->setDebug(true);
        } else if (sKey == "cellhspacing") {
            needArgs(in, 1);
            pTable->setCellHSpacing(numberAt(in, 1, 0, kMaxLayoutSize));
        } else if (sKey == "cellvspacing") {
            needArgs(in, 1);
            pTable->setCellVSpacing(numberAt(in, 1, 0, kMaxLayoutSize));
        } else if (sKey == "framestyle") {
            needArgs(in, 1);
            const String& sStyle = tokens(in)[1];
            if (!GameApp::get()->getTheme()->hasFrameStyle(sStyle.c_str())) {
                fail(String::format("Unknown frame style '%s'", sStyle.c_str()));
            }
            // setFrameStyle also switches the frame on, so a "drawframe" line is not needed for
            // that.
            pTable->setFrameStyle(sStyle.c_str());
        } else if (sKey == "drawframe") {
            needArgs(in, 1);
            // Words other than "true", such as "yes" or "1", count as false.
            pTable->setDrawFrame(tokens(in)[1].toLower() == "true");
        } else if (sKey == "extraborder") {
            needArgs(in, 4);
            int nLeft = numberAt(in, 1, 0, kMaxLayoutSize);
            int nTop = numberAt(in, 2, 0, kMaxLayoutSize);
            int nRight = numberAt(in, 3, 0, kMaxLayoutSize);
            int nBottom = numberAt(in, 4, 0, kMaxLayoutSize);
            pTable->setExtraBorder(Rect(nLeft, nTop, nRight, nBottom));
        } else if (sKey == "row") {
            // Children ahead of the first "row" line need none, since newCell opens a row when the
            // table has no row yet.
            pTable->newRow();
        } else {
            return parseChild(in, sKey, pTable);
        }
        return true;
    });
    // An exception skips this line, but the counter goes away with the LayoutReader of the load.
    --in.nDepth;
}

} // namespace

SmartPtr<Table> loadUILayout(GameMode* pMode, const char* pResourceName, SmartPtr<Table> pTable) {
    ORV_TRACE("loadUILayout");
    ORV::setTraceArg(pResourceName);
    GameApp* pApp = GameApp::get();
    ORV_ASSERT(pApp != nullptr && pMode != nullptr);
    // Kept in a local that outlives the reader, which is given a pointer to its characters.
    String sText = pApp->getResource(pResourceName)->toString();
    if (ORV::isNULL(pTable)) {
        pTable = new Table(pMode);
    }
    TokenFileReader reader(sText.c_str());
    LayoutReader in{reader, pMode, 0};
    try {
        // An empty resource gives the same message as a wrong first line, and nextLine is not
        // called on an empty reader.
        check(!reader.isEmpty(), "lTokens[0].lower() == \"table\"");
        reader.nextLine();
        parseUITable(in, pTable);
    } catch (ORV::Exception& e) {
        // The file and line go with the message (before a final line end).
        String sMessage = e.getMessage();
        // Index -1 is the last character, hence the length test before it.
        bool bLineEnd = sMessage.length() > 0 && sMessage[-1] == '\n';
        if (bLineEnd) {
            sMessage = sMessage.left(sMessage.length() - 1);
        }
        sMessage += String::format(" [%s line %d]", pResourceName, reader.getLineNumber() + 1);
        if (bLineEnd) {
            sMessage += "\n";
        }
        e.setMessage(sMessage.c_str());
        // Rethrows the caught object itself, so its real type and the new message both reach the
        // caller; "throw e" would cut it down to the base class.
        throw;
    }
    return pTable;
}
