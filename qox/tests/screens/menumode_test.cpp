// The main menu on the game's real archives, played as a person does: pointer moves, clicks and
// keys go through the virtual-clock platform and the application's main loop. The first start
// forces a player name; the game types, workplaces and day lengths slide in and out; each game
// starts with what the player chose and the cork board is back in place afterwards. The menus
// and the options dialog are drawn by the real renderer on SDL's dummy video driver and written
// to the test output folder.
#include "qox/screens/menumode.h"

#include "fenlow/app/selectprofile.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/creditsmode.h"
#include "fenlow/ui/custombutton.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/miscdialogs.h"
#include "fenlow/ui/theme.h"
#include "orv2/error.h"
#include "qox/app/qoxapp.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/fullpause.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/interlevel.h"
#include "qox/screens/menubutton.h"
#include "qox/screens/playernote.h"
#include "qox/screens/savenote.h"
#include "qox/screens/slideshow.h"
#include "qox/screens/weekgoals.h"
#include "qox/screens/welcomedlg.h"
#include "qox/sim/playmode.h"
#include "support/recording_opener.h"
#include "support/ui_screen.h"
#include "support/virtual_game.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScriptedEvent;
using qoxtest::VirtualPlatform;

namespace {

const int kKeyEscape = 27, kKeyReturn = 13, kKeySpace = 32;

// The game on the virtual platform; the exit confirmation is counted instead of shown.
class TestApp : public qoxtest::VirtualQOXApp {
public:
    void showExitConfirm() override { ++m_nExitQuestions; }
    int m_nExitQuestions = 0;
};

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.ok()) << m_folder.error();
        ASSERT_NO_FATAL_FAILURE(startGame());
    }
    void TearDown() override {
        releaseProfileManager();
        m_pApp.reset();
    }
    // The game starts (again, after a restart, on the same user's folders).
    void startGame() {
        m_pApp.reset(new TestApp());
        try {
            m_pApp->init();
        } catch (ORV::Exception& e) {
            FAIL() << qoxtest::startFailure(e, m_user);
        }
        // The logos are not what these tests look at: the menu stays, with the name entry it
        // forces on a first start.
        while (app().getModeCount() > 1 &&
               dynamic_cast<CreateProfileDialog*>(app().getTopMode()) == nullptr) {
            app().getTopMode()->endMode();
        }
        m_nLast = m_nNext = app().getTicks();
    }
    // The game is shut down as the player quits it and started again.
    void restart() {
        releaseProfileManager();
        m_pApp.reset();
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    TestApp& app() { return *m_pApp; }
    MenuMode& menu() { return *static_cast<MenuMode*>(app().getMode(app().getModeCount() - 1)); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app().runFrame(m_nLast, m_nNext, false);
        }
    }
    // Waits out the focus guard and any slide (a play screen may have left the frame rate
    // unpaced, so the virtual clock is moved on as well).
    void settle() {
        for (int i = 0; i < 40; ++i) {
            app().platform()->advance(16);
            frames(1);
        }
    }
    // A click in the middle of the object, as a person makes it.
    void click(IVisualObject* pObject) {
        int nX = 0, nY = 0;
        pObject->getPosition(nX, nY);
        clickAt(nX + pObject->getWidth() / 2, nY + pObject->getHeight() / 2);
    }
    void clickAt(int nX, int nY, int nButton = 1) {
        VirtualPlatform* p = app().platform();
        p->post(ScriptedEvent::move(nX, nY));
        p->post(ScriptedEvent::down(nButton, nX, nY));
        frames(1);
        p->post(ScriptedEvent::up(nButton, nX, nY));
        frames(1);
    }
    void key(int nKey, int nChar = 0) {
        app().platform()->post(ScriptedEvent::keyDown(nKey, 0, nChar));
        app().platform()->post(ScriptedEvent::keyUp(nKey, 0));
        frames(1);
    }
    // The first player: the name entry the menu forces on a first start, typed and confirmed;
    // then the welcome dialog of a first start (written as a picture when asked), closed with
    // Return.
    void createPlayer(const char* pName, const char* pWelcomePicture = nullptr) {
        frames(1);
        ASSERT_NE(dynamic_cast<CreateProfileDialog*>(app().getTopMode()), nullptr);
        for (const char* p = pName; *p != '\0'; ++p) {
            key(*p | 0x20, *p);
        }
        key(kKeyReturn);
        ASSERT_NE(dynamic_cast<WelcomeDialog*>(app().getTopMode()), nullptr);
        EXPECT_STREQ(app().getSetting("DoneWelcome"), "YES");
        if (pWelcomePicture != nullptr) {
            save(pWelcomePicture);
        }
        settle(); // the dialog's focus guard
        key(kKeyReturn);
        ASSERT_EQ(app().getTopMode(), &menu());
    }
    // The play screen on the stack (its loading dialog may be above it); null when none.
    PlayMode* playDay() {
        for (int i = 0; i < app().getModeCount(); ++i) {
            if (PlayMode* p = dynamic_cast<PlayMode*>(app().getMode(i))) {
                return p;
            }
        }
        return nullptr;
    }
    // The selection button of the menu's i-th selection.
    IVisualObject* selection(int nMenu, int i) { return menu().getSlides(nMenu).get(i + 1)->m_pObject.get(); }
    // The top table's "back" button of a menu.
    Button* backButton(int nMenu) {
        Table* pTitle = static_cast<Table*>(menu().getSlides(nMenu).get(0)->m_pObject.get());
        return static_cast<Button*>(pTitle->getObject(0, 1, 0).get());
    }
    Table* gameTypes() {
        return static_cast<Table*>(menu().getSlides(MenuMode::kMenuMain).get(4)->m_pObject.get());
    }
    IVisualObject* gameType(int i) { return gameTypes()->getObject(0, i, 0).get(); }
    void save(const char* pName) {
        frames(1);
        m_screen.render();
        EXPECT_TRUE(m_screen.save(pName));
    }
    // The pointer rests over the middle of the object.
    void hoverOver(IVisualObject* pObject) {
        int nX = 0, nY = 0;
        pObject->getPosition(nX, nY);
        app().platform()->post(
            ScriptedEvent::move(nX + pObject->getWidth() / 2, nY + pObject->getHeight() / 2));
        frames(2);
    }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(app().getTopMode());
    }
    // Frames with the clock moving on until the condition holds; whether it does.
    bool runUntil(const std::function<bool()>& fnDone, int nMaxFrames = 3000) {
        for (int i = 0; i < nMaxFrames && !fnDone(); ++i) {
            app().platform()->advance(16);
            frames(1);
        }
        return fnDone();
    }
    // A story cutscene comes up: its first caption is the text of the key. Written as a picture
    // once its first panel has faded in, when asked; then ended with the key (or the mouse
    // button, when nKey is negative).
    void watchCutscene(const char* pFirstKey, int nKey, const char* pPicture = nullptr) {
        ASSERT_TRUE(runUntil([&] { return topAs<SlideshowMode>() != nullptr; })) << pFirstKey;
        SlideshowMode* pShow = topAs<SlideshowMode>();
        EXPECT_FALSE(pShow->isAlbum());
        frames(1);
        EXPECT_EQ(pShow->getCaption()->getText(), app().getString(pFirstKey));
        EXPECT_FALSE(app().isCursorVisible()) << pFirstKey << ": the pointer stays hidden over a cutscene";
        if (pPicture != nullptr) {
            EXPECT_TRUE(runUntil([&] { return pShow->getFadeState() == 0; }, 400));
            save(pPicture);
        }
        if (nKey < 0) {
            clickAt(320, 240, -nKey);
        } else {
            key(nKey);
        }
        EXPECT_FALSE(app().getTopMode() == pShow) << pFirstKey;
    }
    // A story day at the workplace: its week card comes up over the loaded day (week = days + 1)
    // and is closed with "go" (nCardKey 0) or the key; the day ends with these sales and its
    // statistics are closed with "ok" once they have counted up (a missed goal closes them by
    // itself). The day's earnings as the statistics booked them.
    int playStoryDay(const char* pScene, int nWeek, int nSales, int nCardKey,
                     const char* pPicture = nullptr) {
        bool bCard = runUntil([&] { return topAs<WeekGoalDialog>() != nullptr; });
        EXPECT_TRUE(bCard) << pScene;
        PlayMode* pDay = playDay();
        if (!bCard || pDay == nullptr) {
            return -1;
        }
        PlayState& state = *pDay->getPlayState();
        EXPECT_EQ(pDay->getSceneName(), pScene);
        EXPECT_EQ(pDay->getMode(), 0);
        EXPECT_EQ(state.m_nDayCount + 1, nWeek) << pScene;
        if (pPicture != nullptr) {
            save(pPicture);
        }
        if (nCardKey == 0) {
            click(topAs<WeekGoalDialog>()->getControls().getFirst().get());
        } else {
            key(nCardKey);
        }
        EXPECT_EQ(app().getTopMode(), pDay) << pScene;
        state.m_nSales = nSales;
        pDay->updateMoneyDisplay();
        state.m_fElapsed = state.m_fDayLength;
        GameStatsMode* pStats = nullptr;
        EXPECT_TRUE(runUntil([&] { return (pStats = topAs<GameStatsMode>()) != nullptr; })) << pScene;
        if (pStats == nullptr) {
            return -1;
        }
        EXPECT_TRUE(runUntil([&] { return pStats->getOkButton()->isEnabled() || pStats->isBlinking(); }));
        int nEarnings = state.m_nDayEarnings;
        if (pStats->isBlinking()) {
            // A missed goal blinks and the statistics close by themselves.
            EXPECT_TRUE(runUntil([&] { return app().getTopMode() != pStats; }, 600));
        } else {
            click(pStats->getOkButton().get());
        }
        return nEarnings;
    }
    void expectStory(int nWorkplace, int nMoney, int nDays, const std::string& sWhere) {
        QOXPlayer* pPlayer = menu().getPlayer();
        EXPECT_EQ(pPlayer->m_nStoryWorkplace, nWorkplace) << sWhere;
        EXPECT_EQ(pPlayer->m_nStoryMoney, nMoney) << sWhere;
        EXPECT_EQ(pPlayer->m_nStoryDays, nDays) << sWhere;
    }
    void expectAtHome(int nMenu, int nOffset) {
        for (auto* p = menu().getSlides(nMenu).getHeadNode(); p != nullptr; p = p->next) {
            int nX = 0, nY = 0;
            p->value->m_pObject->getPosition(nX, nY);
            EXPECT_EQ(nX, p->value->m_nHomeX + nOffset) << "menu " << nMenu;
            EXPECT_EQ(nY, p->value->m_nHomeY) << "menu " << nMenu;
        }
    }

    qoxtest::TempUser m_user;
    qoxtest::RecordingOpener m_opener;
    qoxtest::GameFolder m_folder;
    qoxtest::DummyScreen m_screen{640, 480};
    std::unique_ptr<TestApp> m_pApp;
    int m_nLast = 0, m_nNext = 0;
};

TEST_F(MenuTest, FirstStartAsksForANameAndGreetsThePlayer) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Ada", "menu_welcome_dialog"));
    EXPECT_STREQ(app().getSetting("CurrentPlayerName"), "ada");
    ASSERT_NE(menu().getPlayer(), nullptr);
    EXPECT_EQ(menu().getPlayer()->getName(), "Ada");
    EXPECT_EQ(menu().getPlayerButton()->getText(), "Welcome, Ada!");
    settle();
    save("menu_main");

    // Hovering the greeting shows the "not me" note; hovering a game type describes it.
    int nX = 0, nY = 0;
    menu().getPlayerButton()->getPosition(nX, nY);
    app().platform()->post(ScriptedEvent::move(nX + 20, nY + 10));
    frames(2);
    EXPECT_TRUE(menu().getNotMeNote()->isVisible());
    gameType(0)->getPosition(nX, nY);
    app().platform()->post(ScriptedEvent::move(nX + gameType(0)->getWidth() / 2, nY + 10));
    frames(2);
    EXPECT_FALSE(menu().getNotMeNote()->isVisible());
    EXPECT_EQ(menu().getModeDescription()->getText(), app().getString("ModeStory"));
    save("menu_main_career_hovered");
    app().platform()->post(ScriptedEvent::move(5, 5));
    frames(2);
    EXPECT_EQ(menu().getModeDescription()->getText(), app().getString("ModeNone"));

    // The player button opens the player selection.
    click(menu().getPlayerButton().get());
    EXPECT_NE(dynamic_cast<SelectProfileDialog*>(app().getTopMode()), nullptr);
}

// Where writing stands on ruled lines: for each rule, the row most columns of the writing's
// dark ink (the glyphs, not their soft edges; on a picture changed from pBlank when given) end
// on, among the nBand rows down to the one below the rule, in the picture's own rows; -1 where
// no ink ends there.
std::vector<int> writtenBaselines(Image& image, Image* pBlank, const std::vector<int>& rules, int nBand) {
    std::vector<int> baselines;
    for (int nRule : rules) {
        std::map<int, int> counts; // row -> columns whose ink ends there
        for (int nX = 0; nX < image.getWidth(); ++nX) {
            for (int nY = std::min(nRule + 1, image.getHeight() - 1); nY > nRule - nBand && nY >= 0; --nY) {
                Color c = image.getPixel(nX, nY);
                bool bChanged = pBlank == nullptr || !(c == pBlank->getPixel(nX, nY));
                if (bChanged && c.a > 200 && c.r + c.g + c.b < 3 * 140) {
                    ++counts[nY];
                    break;
                }
            }
        }
        int nBest = -1;
        for (const auto& count : counts) {
            nBest = nBest < 0 || count.second > counts[nBest] ? count.first : nBest;
        }
        baselines.push_back(nBest);
    }
    return baselines;
}

// The glyphs of each line end on the row above its rule (a row either way for their soft
// edges).
void expectOnRules(const std::vector<int>& baselines, const std::vector<int>& rules) {
    ASSERT_EQ(baselines.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_NEAR(baselines[i], rules[i] - 1, 1) << "line " << i;
    }
}

// The player's note writes its greeting on its ruled lines, inside the paper and clear of the
// pins, whatever the name: one line while it fits, two in a smaller size, cut short only when
// even that does not fit. The description paper's lines stand on its rules too.
TEST_F(MenuTest, NotesAreWrittenOnTheirRuledLines) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Ann"));
    settle();
    PlayerNote& note = *menu().getPlayerButton();
    const int nRule0 = PlayerNote::kRuleY[0], nRule1 = PlayerNote::kRuleY[1];
    struct Case {
        std::string sName;
        int nLines; // lines written
        bool bCut;  // the writing ends in "..."
        const char* pPicture;
    } cases[] = {
        {"Ann", 1, false, "menu_note_short_name"},
        {"Bartholomew Q", 1, false, "menu_note_13_characters"},
        {std::string(16, 'W'), 2, false, "menu_note_16_wide_characters"},
        {std::string(1000, 'W'), 2, true, "menu_note_1000_characters"},
    };
    SmartPtr<Image> pBlank =
        app().getTheme()->getButtonImage("", Button::kNormal, -1, "PaperButtonLong")->clone();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sName.substr(0, 20));
        note.setText(("Welcome, " + c.sName + "!").c_str());
        ASSERT_EQ(note.getLines().getLength(), c.nLines);
        std::string sLast = note.getLines().getLast().c_str();
        EXPECT_EQ(sLast.size() > 3 && sLast.compare(sLast.size() - 3, 3, "...") == 0, c.bCut) << sLast;
        SmartPtr<Image> pWritten = note.createImage();
        ASSERT_EQ(pWritten->getWidth(), pBlank->getWidth());
        // Every changed pixel lies in the writing area: inside the paper, away from the pins
        // (at the lower left and the upper right corners).
        int nLeft = 1000, nRight = -1, nTop = 1000, nBottom = -1;
        for (int nY = 0; nY < pWritten->getHeight(); ++nY) {
            for (int nX = 0; nX < pWritten->getWidth(); ++nX) {
                Color a = pWritten->getPixel(nX, nY), b = pBlank->getPixel(nX, nY);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) {
                    nLeft = std::min(nLeft, nX), nRight = std::max(nRight, nX);
                    nTop = std::min(nTop, nY), nBottom = std::max(nBottom, nY);
                }
            }
        }
        EXPECT_GE(nLeft, PlayerNote::kWritingLeft);
        EXPECT_LE(nRight, PlayerNote::kWritingRight);
        EXPECT_GE(nTop, 4);
        EXPECT_LE(nBottom, c.nLines == 1 ? 36 : 35);
        std::vector<int> rules = c.nLines == 1 ? std::vector<int>{nRule1} : std::vector<int>{nRule0, nRule1};
        expectOnRules(writtenBaselines(*pWritten, pBlank.get(), rules, 10), rules);
        save(c.pPicture);
    }

    // The description paper: its rules every 22 rows from row 40 of the paper at y 200; the
    // writing keeps to the rules' columns (16 to 284 of the paper).
    hoverOver(gameType(0)); // the career's description, three lines
    Label& desc = *menu().getModeDescription();
    int nX = 0, nY = 0;
    desc.getPosition(nX, nY);
    std::vector<int> rules;
    for (int i = 0; i < 3; ++i) {
        rules.push_back(200 + 40 + 22 * i - nY);
    }
    expectOnRules(writtenBaselines(*desc.getImage(), nullptr, rules, 16), rules);
    int nPaperX = menu().getSlides(MenuMode::kMenuMain).get(5)->m_nHomeX;
    EXPECT_GE(nX, nPaperX + 16);
    EXPECT_LE(nX + desc.getWidth(), nPaperX + 284);
    save("menu_description_on_its_rules");
}

// Each line is whole UTF-8: it starts on a character's first byte and ends after its last.
bool wholeCharacters(const std::string& sLine) {
    size_t i = 0;
    while (i < sLine.size()) {
        unsigned char c = static_cast<unsigned char>(sLine[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > sLine.size()) {
            return false;
        }
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(sLine[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += n;
    }
    return true;
}

std::string withoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The note about refused saves, whatever the folder: its text within the paper's columns and
// lines, a path too long for a line broken after its "/" (between whole characters only where a
// folder's name alone is too wide), nothing lost, and a text longer than the note ends in "...".
// Each note is pinned where the menu pins its own and drawn.
TEST_F(MenuTest, TheNoteAboutRefusedSavesKeepsItsWritingOnThePaper) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Ann"));
    settle();
    const std::string sLongName = "Ünïcödé-" + std::string(24, 'x');
    struct Case {
        std::string sRefusal;
        bool bAfterSlashes; // every line inside the path ends after a "/"
        bool bCut;          // too long for the note
        const char* pPicture;
    } cases[] = {
        {"/home/alexandra.k/.local/share/Zorbel/Tumblewharf (No space left on device)", true, false,
         "menu_save_note_home_folder"},
        {"/media/ann/USB STICK/games/saves/Zorbel/Tumblewharf (Read-only file system)", true, false,
         "menu_save_note_folder_with_a_blank"},
        {"/home/ann/" + sLongName + "/Tumblewharf (Permission denied)", false, false,
         "menu_save_note_folder_name_wider_than_a_line"},
        {"/" + std::string(30, 'a') + std::string(12, 'b') + "/" +
             [] {
                 std::string s;
                 for (int i = 0; i < 12; ++i) {
                     s += "folder" + std::to_string(i) + "/";
                 }
                 return s;
             }() +
             "Tumblewharf (Permission denied)",
         false, true, "menu_save_note_too_long"},
    };
    const int nWidth = SaveNote::kWritingRight - SaveNote::kWritingLeft;
    SmartPtr<Font> pFont = app().getTheme()->getFont("Rovia::NoteText");
    SmartPtr<Image> pBlank = app().getImage("cork_pap_notice");
    SaveNote& shown = *menu().getSaveNote();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pPicture);
        SmartPtr<SaveNote> pNote = new SaveNote(shown.getX(), shown.getY(), shown.getZ());
        pNote->setRefusal(c.sRefusal.c_str());
        ASSERT_TRUE(pNote->isVisible());
        const ORV::List<ORV::String>& lLines = pNote->getLines();
        EXPECT_LE(lLines.getLength(), SaveNote::kMaxLines);
        std::string sText = app().formatString("SaveNoteText", "%s", c.sRefusal.c_str()).c_str();
        std::string sRejoined;
        for (int i = 0; i < lLines.getLength(); ++i) {
            std::string sLine = lLines.get(i).c_str();
            EXPECT_LE(pFont->getTextWidth(sLine.c_str()), nWidth) << sLine;
            EXPECT_TRUE(wholeCharacters(sLine)) << sLine;
            sRejoined += (sRejoined.empty() || sRejoined.back() == '/' ? "" : " ") + sLine;
        }
        std::string sLast = lLines.getLast().c_str();
        EXPECT_EQ(c.bCut, sLast.size() > 3 && sLast.compare(sLast.size() - 3, 3, "...") == 0) << sLast;
        if (c.bAfterSlashes) {
            EXPECT_EQ(sText, sRejoined);
        } else if (!c.bCut) {
            EXPECT_EQ(withoutBlanks(sText), withoutBlanks(sRejoined));
        } else {
            std::string sShown = withoutBlanks(sRejoined.substr(0, sRejoined.size() - 3));
            EXPECT_EQ(0u, withoutBlanks(sText).find(sShown)) << sShown;
        }
        // Every written pixel lies within the writing columns and above the paper's lower edge.
        SmartPtr<Image> pWritten = pNote->getImage();
        ASSERT_EQ(pWritten->getWidth(), pBlank->getWidth());
        int nLeft = 1000, nRight = -1, nBottom = -1;
        for (int nY = 0; nY < pWritten->getHeight(); ++nY) {
            for (int nX = 0; nX < pWritten->getWidth(); ++nX) {
                Color a = pWritten->getPixel(nX, nY), b = pBlank->getPixel(nX, nY);
                if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) {
                    nLeft = std::min(nLeft, nX), nRight = std::max(nRight, nX),
                    nBottom = std::max(nBottom, nY);
                }
            }
        }
        EXPECT_GE(nLeft, SaveNote::kWritingLeft);
        EXPECT_LE(nRight, SaveNote::kWritingRight);
        EXPECT_LE(nBottom, SaveNote::kFirstBaseline + (SaveNote::kMaxLines - 1) * SaveNote::kLinePitch + 4);
        EXPECT_LT(nBottom, pBlank->getHeight() - 12);
        menu().addSprite(pNote.get());
        save(c.pPicture);
        menu().removeSprite(pNote.get());
    }
}

TEST_F(MenuTest, TimedGameThroughWorkplaceAndDayLengthWithBackAndAGuardedSecondClick) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Bo"));
    // Clicks in the half second after the menu regains the focus are dropped.
    click(gameType(1));
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuMain);
    settle();

    click(gameType(1));
    EXPECT_TRUE(menu().isSliding());
    EXPECT_EQ(menu().getGameType(), MenuMode::kTimed);
    // A second click within the slide is ignored.
    click(gameType(1));
    EXPECT_EQ(menu().getMenuDepth(), 2);
    // Escape asks the exit question also while a slide runs.
    key(kKeyEscape);
    EXPECT_EQ(app().m_nExitQuestions, 1);
    settle();
    EXPECT_FALSE(menu().isSliding());
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuWorkplace);
    expectAtHome(MenuMode::kMenuWorkplace, 0);
    expectAtHome(MenuMode::kMenuMain, menu().getSlideDistance());
    save("menu_workplaces");

    // A selection's picture is centred on its big button, which lights up under the pointer and
    // shows its pushed image while pressed.
    for (int i = 0; i < 4; ++i) {
        QOXMenuSelection* pSelection = static_cast<QOXMenuSelection*>(selection(MenuMode::kMenuWorkplace, i));
        Table* pContent = pSelection->getContentTable().get();
        CustomButton* pButton = pSelection->getButton().get();
        int nCx = 0, nCy = 0, nBx = 0, nBy = 0;
        pContent->getPosition(nCx, nCy);
        pButton->getPosition(nBx, nBy);
        EXPECT_NEAR(nCx + pContent->getWidth() / 2.0, nBx + pButton->getWidth() / 2.0, 1.0) << i;
        EXPECT_NEAR(nCy + pContent->getHeight() / 2.0, nBy + pButton->getHeight() / 2.0, 1.0) << i;
        EXPECT_GT(pContent->getObject(1, 0, 0)->getZ(), pButton->getZ());
    }
    CustomButton* pBeach =
        static_cast<QOXMenuSelection*>(selection(MenuMode::kMenuWorkplace, 3))->getButton().get();
    int nBx = 0, nBy = 0;
    pBeach->getPosition(nBx, nBy);
    nBx += pBeach->getWidth() / 2;
    nBy += pBeach->getHeight() / 2;
    app().platform()->post(ScriptedEvent::move(nBx, nBy));
    frames(1);
    EXPECT_EQ(pBeach->getState(), Button::kHighlighted);
    app().platform()->post(ScriptedEvent::down(1, nBx, nBy));
    frames(1);
    EXPECT_EQ(pBeach->getState(), Button::kPushed);
    save("menu_workplace_pressed");
    app().platform()->post(ScriptedEvent::move(5, 5));
    app().platform()->post(ScriptedEvent::up(1, 5, 5));
    frames(1);
    EXPECT_EQ(pBeach->getState(), Button::kNormal);

    click(selection(MenuMode::kMenuWorkplace, 1)); // the disco
    settle();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuLength);
    save("menu_day_lengths");
    // Back from the day lengths of a timed game shows the workplaces again, then the board.
    click(backButton(MenuMode::kMenuLength));
    settle();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuWorkplace);
    click(selection(MenuMode::kMenuWorkplace, 3)); // the beach
    settle();
    click(selection(MenuMode::kMenuLength, 1)); // five minutes
    PlayMode* pDay = playDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->getSceneName(), "playa");
    EXPECT_EQ(pDay->getMode(), 1);
    EXPECT_EQ(pDay->getPlayState()->m_fDayLength, 300.0f);
    EXPECT_EQ(pDay->getPlayState()->m_nDifficulty, 1);
    EXPECT_EQ(pDay->getPlayer(), menu().getPlayer());

    // After the game the cork board is in place.
    pDay->endModesAbove();
    pDay->endMode();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuMain);
    EXPECT_EQ(menu().getMenuDepth(), 1);
    expectAtHome(MenuMode::kMenuMain, 0);
    expectAtHome(MenuMode::kMenuWorkplace, menu().getSlideDistance());
    expectAtHome(MenuMode::kMenuLength, menu().getSlideDistance());
}

TEST_F(MenuTest, FreePlayStartsAtTheWorkplaceChosenWithTheStoredDifficulty) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Cy"));
    app().setSetting("Difficulty", "2x");
    settle();
    click(gameType(2));
    settle();
    click(selection(MenuMode::kMenuWorkplace, 2));
    PlayMode* pDay = playDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->getSceneName(), "restaurant");
    EXPECT_EQ(pDay->getMode(), 2);
    EXPECT_EQ(pDay->getPlayState()->m_fDayLength, 0.0f);
    EXPECT_EQ(pDay->getPlayState()->m_nDifficulty, 2);
}

TEST_F(MenuTest, CareerGoesStraightToTheDayLengthAndAskedAgainWhenAStoryRuns) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Di"));
    settle();
    click(gameType(0));
    settle();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuLength);
    // Back from a career's day lengths is the board itself.
    click(backButton(MenuMode::kMenuLength));
    settle();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuMain);
    expectAtHome(MenuMode::kMenuMain, 0);

    // A story stored in the record: continue resumes it without a new intro.
    QOXPlayer* pPlayer = menu().getPlayer();
    pPlayer->m_bStoryInProgress = true;
    pPlayer->m_nStoryMinutes = 10;
    pPlayer->m_nStoryWorkplace = 1;
    pPlayer->m_nStoryDifficulty = 0;
    pPlayer->m_nStoryMoney = 1234;
    pPlayer->m_nStoryDays = 4;
    click(gameType(0));
    StartAgainDlg* pAsk = dynamic_cast<StartAgainDlg*>(app().getTopMode());
    ASSERT_NE(pAsk, nullptr);
    // The answer comes within the focus guard and still counts.
    pAsk->callback(StartAgainDlg::kIdContinue, 0);
    frames(1);
    PlayMode* pDay = playDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->getSceneName(), "disco");
    EXPECT_EQ(pDay->getMode(), 0);
    EXPECT_EQ(pDay->getPlayState()->m_nWorkplaceMoney, 1234);
    EXPECT_EQ(pDay->getPlayState()->m_nDayCount, 4);
    ASSERT_NE(pDay->getStoryManager(), nullptr);
    pDay->getStoryManager()->setDayResult(StoryManagerMode::kResultLeave);
    pDay->endModesAbove();
    pDay->endMode();
    EXPECT_EQ(app().getTopMode(), &menu());

    // Start new: the day lengths, then a new story at the bar with the intro first.
    settle();
    click(gameType(0));
    pAsk = dynamic_cast<StartAgainDlg*>(app().getTopMode());
    GameMode* pTop = app().getTopMode();
    ASSERT_NE(pAsk, nullptr) << typeid(*pTop).name() << " " << app().getModeCount();
    pAsk->callback(StartAgainDlg::kIdStartNew, 0);
    settle();
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuLength);
    click(selection(MenuMode::kMenuLength, 0));
    EXPECT_TRUE(pPlayer->m_bStoryInProgress);
    EXPECT_EQ(pPlayer->m_nStoryMinutes, 3);
    EXPECT_EQ(pPlayer->m_nStoryWorkplace, 0);
    EXPECT_EQ(pPlayer->m_nStoryMoney, 0);
    EXPECT_EQ(pPlayer->m_nStoryDifficulty, 1);
    EXPECT_EQ(menu().getCurrentMenu(), MenuMode::kMenuMain);
}

TEST_F(MenuTest, BottomBarOpensOptionsTutorialAndExit) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Eve"));
    settle();
    MenuMode& m = menu();
    Table* pBar = static_cast<Table*>(m.getSlides(MenuMode::kMenuMain).getLast()->m_pObject.get());
    click(pBar->getObject(1, 2, 0).get()); // exit
    EXPECT_EQ(app().m_nExitQuestions, 1);

    click(pBar->getObject(1, 1, 0).get()); // tutorial
    PlayMode* pDay = playDay();
    ASSERT_NE(pDay, nullptr);
    EXPECT_EQ(pDay->getSceneName(), "disco");
    EXPECT_EQ(pDay->getMode(), 3);
    EXPECT_EQ(pDay->getPlayState()->m_nDifficulty, 0);
    pDay->endModesAbove();
    pDay->endMode();
    settle();

    click(pBar->getObject(1, 0, 0).get()); // options
    QOXGameOptions* pOptions = dynamic_cast<QOXGameOptions*>(app().getTopMode());
    ASSERT_NE(pOptions, nullptr);
    // The stored difficulty is checked; choosing another stores it at once.
    RadioGroup& difficulty = pOptions->getDifficultyGroup();
    ASSERT_EQ(difficulty.getLength(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(difficulty.get(i)->isChecked(), i == 1) << i;
    }
    save("menu_options");
    click(difficulty.get(2)->getCheckButton().get());
    EXPECT_STREQ(app().getSetting("Difficulty"), "2");
    EXPECT_TRUE(difficulty.get(2)->isChecked());
    EXPECT_FALSE(difficulty.get(1)->isChecked());

    // Credits over the options; when they end the options are on top again.
    Table* pButtons = pOptions->getButtonsTable().get();
    click(pButtons->getObject(0, pButtons->getCellCount(0) - 1, 0).get());
    CreditsMode* pCredits = dynamic_cast<CreditsMode*>(app().getTopMode());
    ASSERT_NE(pCredits, nullptr);
    frames(400);
    save("menu_credits");
    key(kKeyEscape);
    EXPECT_EQ(app().getTopMode(), pOptions);
}

// The high-score command (no control raises it): the pause comes up while the window is still
// fullscreen, the window leaves fullscreen and is minimized, the page opens with the tracking
// query; coming back with a key restores fullscreen and the menu is on top again.
TEST_F(MenuTest, HighScorePageOpensBehindThePauseAndFullscreenReturns) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Max"));
    settle();
    app().setFullscreen(true);
    int nMinimizes = app().platform()->video()->m_nMinimizes;
    menu().doCommand(MenuMode::kCmdHighScores);
    FullPauseDialog* pPause = topAs<FullPauseDialog>();
    ASSERT_NE(pPause, nullptr);
    EXPECT_TRUE(pPause->wasFullscreen());
    EXPECT_FALSE(app().isFullscreen());
    EXPECT_EQ(app().platform()->video()->m_nMinimizes, nMinimizes + 1);
    ASSERT_EQ(m_opener.m_opened.size(), 1u);
    // Started today: no whole hour since the first run.
    EXPECT_NE(m_opener.m_opened[0].find("custom1=10_0_"), std::string::npos) << m_opener.m_opened[0];
    key(kKeyEscape);
    EXPECT_EQ(app().getTopMode(), &menu());
    EXPECT_TRUE(app().isFullscreen());
    EXPECT_EQ(app().m_nExitQuestions, 0) << "Escape resumed the game, nothing else";
}

TEST_F(MenuTest, OptionsOfAPlayScreenHaveNoDifficultyNorCredits) {
    app().setSetting("Difficulty", "3");
    QOXGameOptions* pMenuOptions = new QOXGameOptions(nullptr, 0, 0);
    app().startMode(pMenuOptions);
    // Difficulty 3 has no button: none is checked.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(pMenuOptions->getDifficultyGroup().get(i)->isChecked()) << i;
    }
    Table* pButtons = pMenuOptions->getButtonsTable().get();
    ASSERT_EQ(pButtons->getCellCount(0), 2);
    EXPECT_EQ(static_cast<Button*>(pButtons->getObject(0, 1, 0).get())->getText(), "credits");
    pMenuOptions->endMode();

    QOXGameOptions* pPause = new QOXGameOptions(&menu(), 2, 1);
    app().startMode(pPause);
    EXPECT_EQ(pPause->getDifficultyGroup().getLength(), 0);
    pButtons = pPause->getButtonsTable().get();
    ASSERT_EQ(pButtons->getCellCount(0), 2);
    EXPECT_EQ(static_cast<Button*>(pButtons->getObject(0, 0, 0).get())->getText(), "GOD_BtnContinue");
    EXPECT_EQ(static_cast<Button*>(pButtons->getObject(0, 1, 0).get())->getText(), "GOD_BtnExit");
    EXPECT_EQ(pPause->getSections(), GameOptionsDialog::kSectionVolumes | GameOptionsDialog::kSectionDisplay);
    save("play_options");
}

// The story on its real screens, played as a person does: a new story's intro, week cards,
// days ended with their sales, statistics, boards and every workplace's cutscene up to the
// ending; the game is quit on a week card and the story continued after the restart. Days
// are ended by their clock; the money at the workplace is set before a day ends where the
// row wants the advance goal reached.
TEST_F(MenuTest, StoryRunsFromTheIntroThroughEveryWorkplaceToTheEnding) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Fay"));
    settle();
    click(gameType(0));
    settle();
    click(selection(MenuMode::kMenuLength, 0)); // 3-minute days: 2500 to keep the job, 50000 to move on
    ASSERT_NO_FATAL_FAILURE(watchCutscene("CutIntro1", kKeyEscape, "story_intro"));
    EXPECT_STREQ(app().getSetting("LastCutscene"), "0");
    struct Day {
        bool bRestartFirst; // the game is quit on the week card and the story continued
        const char* pScene; // where the day is played
        int nWeek;          // the week the card shows
        int nMoneyBefore;   // the money at the workplace when the day ends (-1: as it is)
        int nSales;         // the day's sales
        int nCardKey;       // closes the week card (0: the "go" button)
        const char* pNext;  // "board", or the first caption key of the cutscene that follows
        int nLeaveKey;      // leaves the cutscene (negative: that mouse button)
        int nWorkplace;     // the record afterwards
        const char* pLast;  // the setting "LastCutscene" afterwards
    } days[] = {
        {false, "bar", 1, -1, 3000, 0, "board", 0, 0, "0"},
        {false, "bar", 2, 47000, 3000, kKeyReturn, "CutBarToDisco1", kKeyReturn, 1, "1"},
        {false, "disco", 3, -1, 2600, kKeySpace, "board", 0, 1, "1"},
        {true, "disco", 4, 48000, 2600, kKeyReturn, "CutDiscoToRest1", -3, 2, "2"},
        {false, "restaurant", 5, 49990, 2500, kKeyReturn, "CutRestToBeach1", kKeyEscape, 3, "3"},
        {false, "playa", 6, 49000, 4000, kKeyReturn, "CutEnding1", kKeyEscape, 4, "4"},
    };
    int nMoney = 0;
    for (const Day& day : days) {
        std::string sWhere = std::string(day.pScene) + " week " + std::to_string(day.nWeek);
        if (day.bRestartFirst) {
            ASSERT_TRUE(runUntil([&] { return topAs<WeekGoalDialog>() != nullptr; })) << sWhere;
            ASSERT_NO_FATAL_FAILURE(restart());
            EXPECT_EQ(app().getTopMode(), &menu());
            settle();
            click(gameType(0));
            StartAgainDlg* pAsk = topAs<StartAgainDlg>();
            ASSERT_NE(pAsk, nullptr) << sWhere;
            pAsk->callback(StartAgainDlg::kIdContinue, 0);
        }
        if (day.nMoneyBefore >= 0) {
            nMoney = day.nMoneyBefore;
        }
        // The money is set once the day runs (the day copies the record when it is made).
        bool bSetMoney = day.nMoneyBefore >= 0;
        if (bSetMoney) {
            ASSERT_TRUE(runUntil([&] { return playDay() != nullptr; })) << sWhere;
            menu().getPlayer()->m_nStoryMoney = day.nMoneyBefore;
        }
        int nEarnings = playStoryDay(day.pScene, day.nWeek, day.nSales, day.nCardKey,
                                     day.nWeek == 1 ? "story_week_card" : nullptr);
        ASSERT_GE(nEarnings, day.nSales) << sWhere;
        nMoney += nEarnings;
        if (std::string(day.pNext) == "board") {
            ASSERT_TRUE(runUntil([&] { return topAs<InterLevelMode>() != nullptr; })) << sWhere;
            // The board shows the story's figures: the money saved at the workplace.
            EXPECT_NE(topAs<InterLevelMode>()->getNote().find(std::to_string(nMoney).c_str()), -1) << sWhere;
            if (day.nWeek == 1) {
                save("story_board");
            }
            click(topAs<InterLevelMode>()->getControls().getFirst().get());
        } else {
            EXPECT_GE(nMoney, 50000) << sWhere;
            nMoney = 0;
            ASSERT_NO_FATAL_FAILURE(
                watchCutscene(day.pNext, day.nLeaveKey, day.nWorkplace == 4 ? "story_ending" : nullptr));
        }
        expectStory(day.nWorkplace, nMoney, day.nWeek, sWhere);
        EXPECT_STREQ(app().getSetting("LastCutscene"), day.pLast) << sWhere;
    }
    EXPECT_EQ(app().getTopMode(), &menu());

    // A finished story continued shows its ending again and goes back to the menu.
    settle();
    click(gameType(0));
    ASSERT_NE(topAs<StartAgainDlg>(), nullptr);
    topAs<StartAgainDlg>()->callback(StartAgainDlg::kIdContinue, 0);
    ASSERT_NO_FATAL_FAILURE(watchCutscene("CutEnding1", kKeyReturn));
    EXPECT_EQ(app().getTopMode(), &menu());
    expectStory(4, 0, 6, "ending again");
}

TEST_F(MenuTest, AStoryDayBelowItsGoalEndsWithTheFiring) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Gus"));
    settle();
    click(gameType(0));
    settle();
    click(selection(MenuMode::kMenuLength, 1)); // 5-minute days: 3500 to keep the job
    ASSERT_NO_FATAL_FAILURE(watchCutscene("CutIntro1", kKeyReturn));
    int nEarnings = playStoryDay("bar", 1, 3499, kKeyReturn);
    ASSERT_GE(nEarnings, 0);
    ASSERT_NO_FATAL_FAILURE(watchCutscene("CutFired", kKeyEscape, "story_fired"));
    EXPECT_EQ(app().getTopMode(), &menu());
    // The fired story stays in progress at its workplace with its money; the day is not counted.
    EXPECT_TRUE(menu().getPlayer()->m_bStoryInProgress);
    expectStory(0, nEarnings, 0, "fired");
}

TEST_F(MenuTest, LeavingAStoryDayGoesBackToTheMenuWithoutCountingTheDay) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Ida"));
    settle();
    click(gameType(0));
    settle();
    click(selection(MenuMode::kMenuLength, 2));
    ASSERT_NO_FATAL_FAILURE(watchCutscene("CutIntro1", kKeyEscape));
    ASSERT_TRUE(runUntil([&] { return topAs<WeekGoalDialog>() != nullptr; }));
    key(kKeyReturn);
    PlayMode* pDay = playDay();
    ASSERT_EQ(app().getTopMode(), pDay);
    menu().getPlayer()->m_nStoryMoney = 1200;
    pDay->callback(1, 0); // "leave" from the day's options
    settle();
    EXPECT_EQ(app().getTopMode(), &menu());
    EXPECT_TRUE(menu().getPlayer()->m_bStoryInProgress);
    expectStory(0, 1200, 0, "left");
}

TEST_F(MenuTest, PhotoAlbumPagesThroughTheCutscenesSeen) {
    ASSERT_NO_FATAL_FAILURE(createPlayer("Hal"));
    app().setSetting("LastCutscene", "4");
    settle();
    Table* pBar = static_cast<Table*>(menu().getSlides(MenuMode::kMenuMain).getLast()->m_pObject.get());
    click(pBar->getObject(0, 0, 0).get()); // viewphoto
    SlideshowMode* pAlbum = topAs<SlideshowMode>();
    ASSERT_NE(pAlbum, nullptr);
    EXPECT_TRUE(pAlbum->isAlbum());
    EXPECT_EQ(pAlbum->getSlides().getLength(), 17);
    EXPECT_FALSE(pAlbum->getPrevButton()->isEnabled());
    EXPECT_TRUE(pAlbum->getNextButton()->isEnabled());
    save("album_first_page");
    int nPages = 1;
    while (pAlbum->getNextButton()->isEnabled() && nPages < 20) {
        click(pAlbum->getNextButton().get());
        ++nPages;
    }
    EXPECT_EQ(nPages, 8);
    EXPECT_TRUE(pAlbum->getPrevButton()->isEnabled());
    save("album_last_page");
    int nLast = pAlbum->getPageStart();
    key(kKeySpace); // "next" is disabled: nothing happens
    EXPECT_EQ(pAlbum->getPageStart(), nLast);
    click(pAlbum->getPrevButton().get());
    EXPECT_EQ(pAlbum->getPageStart(), pAlbum->prevPageStart(nLast));
    key(kKeySpace); // "next" again
    EXPECT_EQ(pAlbum->getPageStart(), nLast);
    key(kKeyEscape);
    EXPECT_EQ(app().getTopMode(), &menu());
}

} // namespace
