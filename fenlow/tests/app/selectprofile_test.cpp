// The profile dialogs end to end on the virtual-clock platform, with real SDL images and the
// built-in font: a player with no profile must create one ("Alice " with its trailing blank),
// picks, adds and deletes profiles through the pointer and the keyboard, scrolls and
// double-clicks the list, meets the limit of profiles, and a second run of the application reads
// the same profiles and current player back from the settings file. The dialogs' frames are
// written as BMP files.
#include "fenlow/app/selectprofile.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/app/profilemanager.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/uitable.h"
#include "orv2/random.h"
#include "support/exception_text.h"
#include "support/recording_audio.h"
#include "support/ui_screen.h"
#include "support/ui_theme_fixture.h"
#include "support/virtual_platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using ORV::SmartPtr;
using qoxtest::ScriptedEvent;
using qoxtest::VirtualPlatform;

namespace {

// Each line is a key followed by its text. The table must end in a newline because init appends a
// test's extra lines straight after it. The two names under CPD_KeySounds match the tick.wav and
// tock.wav that init mounts.
const char* const kStrings =
    "SPD_SelectProfile Who is playing?\nSPD_CreateNew New player\nSPD_Up Up\n"
    "SPD_Down Down\nSPD_Select Play\nSPD_Delete Delete\nSPD_Cancel Cancel\n"
    "SPD_DeleteProfile Delete player\nSPD_ConfirmDelete Really delete this player?\n"
    "SPD_BtnConfirmDelete Delete\nSPD_BtnCancelDelete Keep\nCPD_CreateProfile New player\n"
    "CPD_EnterYourName Type your name\nCPD_OK OK\nCPD_Cancel Cancel\n"
    "CPD_KeySounds tick tock\n";

class Profiles : public ProfileManager {
public:
    ProfileData* createProfileData() override { return new ProfileData(); }
};

// Lies under the dialogs for the whole run, so that a mode is still on top once they have ended; a
// test can then see that play went back to it.
class BaseMode : public GameMode {
public:
    void onStart() override { setFlags(kActive | kVisible | kClearFirst); }
    int callback(int, int) override { return 0; }
};

// One run of an application: settings loaded from the user's folder, the test theme, the string
// table and the profiles from the settings; the dialogs start over a plain mode.
class ProfileApp : public GameApp {
public:
    explicit ProfileApp(const std::string& sExtraStrings = "") : m_sExtraStrings(sExtraStrings) {}

    // The order matters: the profiles are read from the settings, so loadSettings comes before
    // loadProfiles, and strings.txt has to be mounted before loadStringTable can find it. The base
    // mode starts last, when everything a dialog draws on is in place.
    void init() override {
        m_pPlatform = VirtualPlatform::withSdlImages();
        m_pPlatform->m_nMouseX = 1;
        m_pPlatform->m_nMouseY = 1;
        setPlatform(m_pPlatform);
        loadSettings();
        initSystems(640, 480, 0, nullptr);
        addBuiltinResources();
        qoxtest::mountFiles(
            *this, {{"strings.txt", kStrings + m_sExtraStrings}, {"tick.wav", "t"}, {"tock.wav", "t"}});
        loadStringTable("strings.txt");
        qoxtest::installThemeFixture(*this, "longseparator deco_bar\n");
        m_profiles.loadProfiles();
        startMode(new BaseMode());
    }

    VirtualPlatform* m_pPlatform = nullptr; // owned by the application
    Profiles m_profiles;
    std::string m_sExtraStrings;
};

// Each test begins with a running application and ends by saving and destroying it. The user's
// folder belongs to the fixture and not to the application, so a test can call stop and start in
// its middle and find the settings of the earlier run.
class SelectProfileTest : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
    // Call stop first when an application is already running: reset would build the new one before
    // destroying the old one, and the old one's settings would not be saved.
    void start(const std::string& sExtraStrings = "") {
        m_pApp.reset(new ProfileApp(sExtraStrings));
        m_pApp->init();
    }
    // Saving comes before the application is destroyed, since this is what carries profiles and
    // the current player into the next start. The null check lets it run when there is no
    // application.
    void stop() {
        if (m_pApp) {
            m_pApp->saveSettings();
            m_pApp.reset();
        }
    }
    ProfileApp& app() { return *m_pApp; }
    VirtualPlatform* platform() { return m_pApp->m_pPlatform; }
    // One frame: the modes that ended are deleted.
    void frame() { app().runFrame(m_nLast, m_nNext, false); }
    // Aims at the middle of the control's current screen rectangle, then moves, presses and
    // releases button 1 there. The closing frame removes a dialog that the click has ended, so top
    // can be asked right afterwards.
    void click(const SmartPtr<Control>& pControl) {
        Rect rect = pControl->getScreenPixelRect();
        int nX = (rect.left + rect.right) / 2;
        int nY = (rect.top + rect.bottom) / 2;
        platform()->deliver(ScriptedEvent::move(nX, nY));
        platform()->deliver(ScriptedEvent::down(1, nX, nY));
        platform()->deliver(ScriptedEvent::up(1, nX, nY));
        frame();
    }
    // Sends the lower-case key together with the character itself: 'A' goes out as key 97 with
    // character 65. The cast keeps characters above 127 from turning negative. No frame is run
    // here, unlike in key and click.
    void type(const std::string& sText) {
        for (char c : sText) {
            int nKey = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
            platform()->deliver(ScriptedEvent::keyDown(nKey, 0, static_cast<unsigned char>(c)));
        }
    }
    // Sends a key without a character, for Enter, Escape and Backspace, then runs a frame so that
    // a dialog closed by the key is gone before the next check.
    void key(int nKey) {
        platform()->deliver(ScriptedEvent::keyDown(nKey));
        frame();
    }
    // Gives null when the top mode is of another type, so the tests use it both to fetch a dialog
    // and to show that it has closed.
    template <class T>
    T* top() {
        return dynamic_cast<T*>(app().getTopMode());
    }
    // Lists the texts of the visible rows from top to bottom, with "*" before a checked one. One
    // comparison thus covers the order, the scroll position and the selection: {"Alice", "*Bob"}
    // means that Bob is selected.
    std::vector<std::string> rows(SelectProfileDialog* pDialog) {
        std::vector<std::string> shown;
        for (int i = 0; i < pDialog->getRows().getLength(); ++i) {
            SmartPtr<ToggleButton> pRow = pDialog->getRows()[i];
            if (pRow->isVisible()) {
                shown.push_back(std::string(pRow->isChecked() ? "*" : "") + pRow->getText().c_str());
            }
        }
        return shown;
    }
    // The dialog is on top as soon as startMode returns, so no frame is needed. The pointer is
    // good only until a frame deletes the ended dialog.
    SelectProfileDialog* openSelect() {
        app().startMode(new SelectProfileDialog(&app().m_profiles, 0));
        return top<SelectProfileDialog>();
    }
    // Creates P1, P2 and so on directly in the manager, without going through the dialogs.
    void addProfiles(int nCount) {
        for (int i = 1; i <= nCount; ++i) {
            app().m_profiles.createProfile(("P" + std::to_string(i)).c_str());
        }
    }
    void shot(const char* pName) {
        m_screen.render();
        EXPECT_TRUE(m_screen.save(pName));
    }

    qoxtest::TempUser m_user;
    qoxtest::DummyScreen m_screen{640, 480};
    std::unique_ptr<ProfileApp> m_pApp;
    int m_nLast = 0;
    int m_nNext = 0;
};

using Names = std::vector<std::string>;

TEST_F(SelectProfileTest, APlayerCreatesPicksAndDeletesProfilesThatTheNextRunReadsBack) {
    MainMenuProfileManager menu(&app().m_profiles);
    // The three results seen in this test: 0 when there is no profile and the create dialog has
    // been opened, 1 when the current player is new to this menu object, 2 when it is the same
    // player as at the last call.
    EXPECT_EQ(menu.ensureCurrentPlayer(), 0);
    CreateProfileDialog* pCreate = top<CreateProfileDialog>();
    ASSERT_NE(pCreate, nullptr);
    EXPECT_FALSE(pCreate->isCancelAllowed());
    EXPECT_FALSE(pCreate->getOkButton()->isEnabled());
    EXPECT_TRUE(pCreate->getEditBox()->hasFocus());
    type("Alice ");
    shot("ui_profile_create");
    EXPECT_EQ(pCreate->getEditBox()->getText(), "Alice ");
    EXPECT_TRUE(pCreate->getOkButton()->isEnabled());
    key(27); // no cancel without a list behind
    EXPECT_EQ(top<CreateProfileDialog>(), pCreate);
    key(13);
    EXPECT_EQ(top<CreateProfileDialog>(), nullptr);
    // Profiles are found by a lower-case key, while the name keeps its capitals. The box still
    // held "Alice " with its blank, but the stored name is "Alice" and the key "alice".
    ASSERT_TRUE(app().m_profiles.hasProfile("alice"));
    EXPECT_EQ(app().m_profiles.getProfile("alice")->getName(), "Alice");
    EXPECT_EQ(menu.ensureCurrentPlayer(), 1);
    // The setting stores the key and not the displayed name.
    EXPECT_STREQ(app().getSetting("CurrentPlayerName"), "alice");
    EXPECT_EQ(menu.ensureCurrentPlayer(), 2);

    // A second player through the list: a name that differs only by case or blanks is refused.
    SelectProfileDialog* pSelect = openSelect();
    EXPECT_EQ(rows(pSelect), (Names{"*Alice"}));
    click(SmartPtr<Control>(pSelect->getCreateButton()));
    pCreate = top<CreateProfileDialog>();
    ASSERT_NE(pCreate, nullptr);
    EXPECT_TRUE(pCreate->isCancelAllowed());
    type(" ALICE");
    EXPECT_FALSE(pCreate->getOkButton()->isEnabled());
    // Six Backspaces empty the box again: one blank and the five letters of ALICE.
    for (int i = 0; i < 6; ++i) {
        key(8);
    }
    type("Bob");
    EXPECT_TRUE(pCreate->getOkButton()->isEnabled());
    click(SmartPtr<Control>(pCreate->getOkButton()));
    EXPECT_EQ(top<SelectProfileDialog>(), pSelect);
    // A profile that has just been created becomes the selected one.
    EXPECT_EQ(rows(pSelect), (Names{"Alice", "*Bob"}));
    shot("ui_profile_select");
    click(SmartPtr<Control>(pSelect->getRows()[0]));
    EXPECT_EQ(rows(pSelect), (Names{"*Alice", "Bob"}));
    // A full second separates this click from the one before, so the two cannot be taken for a
    // double click, which would close the list.
    platform()->advance(1000);
    click(SmartPtr<Control>(pSelect->getRows()[1]));
    EXPECT_EQ(pSelect->getSelectedProfile(), "bob");

    // Delete Bob: the confirmation, then the list selects its neighbour.
    Table* pButtons = dynamic_cast<Table*>(pSelect->getTable()->getObject(2, 0, 0).get());
    ASSERT_NE(pButtons, nullptr);
    // The buttons are reached by their place in the nested table: (0, 1, 0) is Delete and (0, 0,
    // 0) is Play. A change to the dialog's layout has to be followed here and in the confirmation
    // below.
    click(SmartPtr<Control>(dynamic_cast<Control*>(pButtons->getObject(0, 1, 0).get())));
    DeleteProfileDialog* pDelete = top<DeleteProfileDialog>();
    ASSERT_NE(pDelete, nullptr);
    shot("ui_profile_delete");
    key(27);
    EXPECT_TRUE(app().m_profiles.hasProfile("bob"));
    click(SmartPtr<Control>(dynamic_cast<Control*>(pButtons->getObject(0, 1, 0).get())));
    // Must be fetched again: the frame run after Escape deleted the first confirmation, so the old
    // pointer is dead. The list stayed open, which is why pButtons can still be used.
    pDelete = top<DeleteProfileDialog>();
    ASSERT_NE(pDelete, nullptr);
    Table* pConfirm = dynamic_cast<Table*>(pDelete->getTable()->getObject(5, 0, 0).get());
    ASSERT_NE(pConfirm, nullptr);
    click(SmartPtr<Control>(dynamic_cast<Control*>(pConfirm->getObject(0, 0, 0).get())));
    EXPECT_FALSE(app().m_profiles.hasProfile("bob"));
    EXPECT_EQ(top<SelectProfileDialog>(), pSelect);
    EXPECT_EQ(rows(pSelect), (Names{"*Alice"}));

    // Add Carol and play as her.
    click(SmartPtr<Control>(pSelect->getCreateButton()));
    type("Carol");
    key(13);
    // Carol was selected when she was created, so Play takes her without a click on her row.
    click(SmartPtr<Control>(dynamic_cast<Control*>(pButtons->getObject(0, 0, 0).get())));
    EXPECT_EQ(app().getTopMode()->getState(), GameMode::kStateRunning);
    EXPECT_EQ(top<SelectProfileDialog>(), nullptr);
    EXPECT_STREQ(app().getSetting("CurrentPlayerName"), "carol");

    // The next run.
    stop();
    start();
    EXPECT_EQ(app().m_profiles.getProfileCount(), 2);
    EXPECT_EQ(app().m_profiles.getProfile("alice")->getName(), "Alice");
    EXPECT_EQ(app().m_profiles.getProfile("carol")->getName(), "Carol");
    EXPECT_EQ(app().m_profiles.getCurrentProfile()->getName(), "Carol");
    MainMenuProfileManager nextMenu(&app().m_profiles);
    // A new menu object has no last player yet, so Carol counts as a change and the result is 1,
    // not 2, although the setting already named her.
    EXPECT_EQ(nextMenu.ensureCurrentPlayer(), 1);
    EXPECT_EQ(nextMenu.getLastPlayerName(), "carol");
}

TEST_F(SelectProfileTest, TheListScrollsByButtonsAndWheelAndStartsAtTheCurrentPlayer) {
    addProfiles(7);
    app().setSetting("CurrentPlayerName", "P7");
    SelectProfileDialog* pSelect = openSelect();
    // Five rows are shown at a time, so with 7 profiles the top index can be at most 7 - 5 = 2.
    // The list opens there to bring P7 into view, and the setting's capital P does not prevent the
    // match.
    EXPECT_EQ(pSelect->getTopIndex(), 2);
    EXPECT_EQ(rows(pSelect), (Names{"P3", "P4", "P5", "P6", "*P7"}));
    EXPECT_FALSE(pSelect->getDownButton()->isEnabled());
    click(SmartPtr<Control>(pSelect->getUpButton()));
    click(SmartPtr<Control>(pSelect->getUpButton()));
    EXPECT_EQ(pSelect->getTopIndex(), 0);
    EXPECT_FALSE(pSelect->getUpButton()->isEnabled());
    EXPECT_TRUE(pSelect->getDownButton()->isEnabled());
    // Button 16 scrolls down and button 8 scrolls up, one row for each press. Three presses from
    // index 0 stop at the limit of 2; one step back gives 1, hence P2 to P6.
    platform()->deliver(ScriptedEvent::down(16, 320, 240));
    platform()->deliver(ScriptedEvent::down(16, 320, 240));
    platform()->deliver(ScriptedEvent::down(16, 320, 240));
    EXPECT_EQ(pSelect->getTopIndex(), 2);
    platform()->deliver(ScriptedEvent::down(8, 320, 240));
    EXPECT_EQ(rows(pSelect), (Names{"P2", "P3", "P4", "P5", "P6"}));
}

TEST_F(SelectProfileTest, TwoQuickClicksOnARowPlayAsThatProfile) {
    addProfiles(3);
    app().setSetting("CurrentPlayerName", "p1");
    SelectProfileDialog* pSelect = openSelect();
    // 300 ms apart: only selected.
    click(SmartPtr<Control>(pSelect->getRows()[1]));
    platform()->advance(300);
    click(SmartPtr<Control>(pSelect->getRows()[1]));
    EXPECT_EQ(top<SelectProfileDialog>(), pSelect);
    EXPECT_EQ(pSelect->getSelectedProfile(), "p2");
    // The clicks fall at 0, 300 and 599 ms. The second came too late to complete a double click
    // but counts as the first of a new pair, so the third, 299 ms after it, starts the game.
    platform()->advance(299);
    click(SmartPtr<Control>(pSelect->getRows()[1]));
    EXPECT_EQ(top<SelectProfileDialog>(), nullptr);
    EXPECT_STREQ(app().getSetting("CurrentPlayerName"), "p2");
}

TEST_F(SelectProfileTest, DeletingTheLastProfileAsksForANewOneWithoutCancel) {
    addProfiles(1);
    app().setSetting("CurrentPlayerName", "P1");
    SelectProfileDialog* pSelect = openSelect();
    // The handlers are called directly instead of through clicks, so the frame that click would
    // have run has to be run by hand below.
    pSelect->callback(SelectProfileDialog::kIdDelete, 0);
    top<DeleteProfileDialog>()->callback(DeleteProfileDialog::kIdConfirm, 0);
    frame();
    CreateProfileDialog* pCreate = top<CreateProfileDialog>();
    ASSERT_NE(pCreate, nullptr);
    // There is a list behind this dialog, but it is empty, so cancelling is refused just as it is
    // without a list.
    EXPECT_FALSE(pCreate->isCancelAllowed());
    EXPECT_EQ(pSelect->getSelectedProfile(), "");
    key(27);
    EXPECT_EQ(top<CreateProfileDialog>(), pCreate);
    type("Dana");
    key(271); // keypad Enter
    EXPECT_EQ(top<SelectProfileDialog>(), pSelect);
    EXPECT_EQ(rows(pSelect), (Names{"*Dana"}));
}

TEST_F(SelectProfileTest, NoMoreProfilesThanTheLimitAndNoneTwiceWithoutAList) {
    // Leaves room for exactly one more profile. The name "p5 " tried below clashes with P5 only
    // while the limit is at least 6.
    addProfiles(ProfileManager::kMaxProfiles - 1);
    // Without a list behind, an existing name stays refused too.
    app().startMode(new CreateProfileDialog(&app().m_profiles, nullptr));
    CreateProfileDialog* pCreate = top<CreateProfileDialog>();
    type("p5 ");
    EXPECT_FALSE(pCreate->getOkButton()->isEnabled());
    // Enter obeys the same check as the disabled OK button, so the dialog stays open.
    key(13);
    EXPECT_EQ(top<CreateProfileDialog>(), pCreate);
    for (int i = 0; i < 3; ++i) {
        key(8);
    }
    type("Last");
    key(13);
    EXPECT_EQ(app().m_profiles.getProfileCount(), ProfileManager::kMaxProfiles);

    app().setSetting("CurrentPlayerName", "last");
    SelectProfileDialog* pSelect = openSelect();
    EXPECT_FALSE(pSelect->getCreateButton()->isEnabled());
    // The list's own button is disabled at the limit, so the dialog is started directly to show
    // that it refuses even an unused name by itself.
    app().startMode(new CreateProfileDialog(&app().m_profiles, pSelect));
    type("One more");
    EXPECT_FALSE(top<CreateProfileDialog>()->getOkButton()->isEnabled());
    key(13);
    EXPECT_EQ(app().m_profiles.getProfileCount(), ProfileManager::kMaxProfiles);
}

TEST_F(SelectProfileTest, KeySoundsAndTheNameBoxFrameComeFromTheStringTable) {
    // The string table is read during init, so different strings need a new run of the
    // application.
    stop();
    start("SPD_EditBoxStyle 150 30 plain 7\nCPD_MaxNameLength 4\n");
    // Installed before the dialog starts, so that the opening sound is recorded as well.
    std::unique_ptr<qoxtest::RecordingAudioDriver> pAudio(new qoxtest::RecordingAudioDriver(app()));
    app().startMode(new CreateProfileDialog(&app().m_profiles, nullptr));
    CreateProfileDialog* pCreate = top<CreateProfileDialog>();
    SmartPtr<EditBox> pBox = pCreate->getEditBox();
    // This style has a single number, 7, after the frame's name, and the insertion point stays at
    // 0. The second run below gives 7 and 3, and both are used.
    EXPECT_EQ(pBox->getBackgroundImage()->getInsPointX(), 0);
    EXPECT_EQ(pBox->getMaxLength(), 4);
    // The dialog opens with a key sound, as if its name had changed.
    ASSERT_EQ(pAudio->m_plays.size(), 1u);
    type("Evelyn");
    EXPECT_EQ(pBox->getText(), "Evel");
    // A key sound, tick or tock, for each character taken (the two swallowed ones play none).
    ASSERT_EQ(pAudio->m_plays.size(), 5u);
    for (const auto& play : pAudio->m_plays) {
        EXPECT_TRUE(play.sName == "tick" || play.sName == "tock") << play.sName;
    }
    // The driver was built on this application, so it is released before stop destroys the
    // application.
    pAudio.reset();
    stop();
    start("SPD_EditBoxStyle 150 30 plain 7 3 x\n");
    app().startMode(new CreateProfileDialog(&app().m_profiles, nullptr));
    pBox = top<CreateProfileDialog>()->getEditBox();
    EXPECT_EQ(pBox->getBackgroundImage()->getInsPointX(), 7);
    EXPECT_EQ(pBox->getBackgroundImage()->getInsPointY(), 3);
    // Without a CPD_MaxNameLength line the limit is 20 characters.
    EXPECT_EQ(pBox->getMaxLength(), 20);
}

TEST_F(SelectProfileTest, KeySoundsAreDrawnFromTheDefaultGenerator) {
    // One default seed replays the key sounds: they are that generator's draws over the list
    // ("tick" first), so a seed set for a whole run decides them too.
    auto soundsAfterSeed = [&](unsigned nSeed) {
        stop();
        start();
        qoxtest::RecordingAudioDriver audio(app());
        app().startMode(new CreateProfileDialog(&app().m_profiles, nullptr));
        // Seeding after the dialog has opened keeps the opening sound from using up the first
        // draw, so the first letter typed gets the first number of the sequence.
        ORV::seedDefaultRandom(nSeed);
        // Twelve letters fit within the default limit of 20, so each one is taken and plays a
        // sound; the reference loop below draws twelve times to match.
        type("abcdefghijkl");
        // The opening's sound came before the seed.
        std::vector<std::string> vNames;
        for (size_t i = 1; i < audio.m_plays.size(); ++i) {
            vNames.push_back(audio.m_plays[i].sName);
        }
        return vNames;
    };
    std::vector<std::string> vFirst = soundsAfterSeed(7);
    EXPECT_EQ(vFirst, soundsAfterSeed(7));
    std::mt19937 reference(7);
    std::vector<std::string> vExpected;
    for (int i = 0; i < 12; ++i) {
        // The generator yields 32-bit numbers, so dividing by 2^32 gives a fraction from 0 up to
        // but not including 1. toRange turns it into index 0 or 1 of the sound list.
        vExpected.push_back(ORV::Random::toRange(reference() / 4294967296.0, 0, 1) == 0 ? "tick" : "tock");
    }
    EXPECT_EQ(vFirst, vExpected);
}

TEST_F(SelectProfileTest, ASettingThatNamesALostProfileFallsBackToTheFirst) {
    addProfiles(2);
    app().setSetting("CurrentPlayerName", "gone");
    SelectProfileDialog* pSelect = openSelect();
    EXPECT_EQ(rows(pSelect), (Names{"*P1", "P2"}));
    pSelect->callback(SelectProfileDialog::kIdCancel, 0);
    // Even though the dialog was cancelled, the setting now names the profile that was fallen back
    // to, and no longer the lost one.
    EXPECT_STREQ(app().getSetting("CurrentPlayerName"), "p1");
}

} // namespace
