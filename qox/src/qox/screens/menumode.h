// MenuMode: the game's main menu, the screen at the bottom of the mode stack for the whole run;
// every game starts from it and returns to it.
//
// A fixed left panel (the game's logo, the heroine, the copyright line) and, on the right, three
// menus that slide in and out: 0 the cork board (the player's paper button, the career, timed and
// free-play notes, a paper describing the hovered game type, and the bottom bar with the photo
// album, options, tutorial and exit), 1 the workplace choice and 2 the day-length choice. Each
// menu is built on its first use and kept. Controls report command ids to the menu
// (ICallbackTarget::callback), which drops them while a slide runs and for half a second after
// the menu regains the focus; doCommand serves them.
//
// From here start the story (StoryManagerMode), a timed or free-play day and the tutorial
// (PlayMode), the photo album, the options dialog, the player selection and the exit
// confirmation. Whenever the menu is on top it makes sure a current player exists (forcing the
// name entry when there is no profile) and greets the player by name.
//
// While the last save of the settings was refused (GameApp::getSaveRefusal), a note over the
// heroine tells the player that the progress cannot be saved now, where and why; it is checked
// after the menu's own saves and every frame, and goes once a save went through.
//
// Owns its slide records; the player record is borrowed from the game-wide profile manager, which
// the menu releases when it ends. Main thread only.
#pragma once

#include "fenlow/animation/animsprite.h"
#include "fenlow/core/visualobj.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"
#include "qox/app/qoxmode.h"
#include "qox/screens/playernote.h"
#include "qox/screens/savenote.h"
#include "qox/screens/storymanager.h"

class QOXPlayer;
class QOXMenuSelection;

// One object that slides with its menu: where it rests (home) and how far right of home it is.
struct SlideElement {
    // Home is the object's position now; offset and delay 0.
    explicit SlideElement(ORV::SmartPtr<IVisualObject> pObject);

    ORV::SmartPtr<IVisualObject> m_pObject; // the sliding object
    int m_nHomeX;                           // its resting position
    int m_nHomeY;
    float m_fOffset; // pixels right of home, 0..the slide distance
    float m_fDelay;  // seconds before it moves
    bool m_bIn;      // moving home (true) or away (false)
};

class MenuMode : public QOXMode {
public:
    // Commands of the controls (and of the start-again dialog).
    enum Command {
        kCmdExit = 1,
        kCmdOptions = 3,
        kCmdHighScores = 4,
        kCmdAlbum = 5,
        kCmdTutorial = 6,
        kCmdPlayer = 7,
        kCmdCareer = 8,
        kCmdTimed = 9,
        kCmdFreePlay = 10,
        kCmdContinueStory = 11,
        kCmdChooseWorkplace = 14,
        kCmdChooseLength = 15,
        kCmdWorkplace0 = 16, // 16..19: bar, disco, restaurant, beach
        kCmdLength0 = 20,    // 20..23: 3, 5, 10, 15 minutes
        kCmdBack = 24
    };
    // The menus.
    enum Menu { kMenuMain = 0, kMenuWorkplace = 1, kMenuLength = 2 };
    // Game types.
    enum GameType { kCareer = 0, kTimed = 1, kFreePlay = 2 };
    // Pixels per second of a slide.
    static constexpr float kSlideSpeed = 1500.0f;
    // Milliseconds commands are ignored after the menu regains the focus.
    static constexpr int kFocusGuardMs = 500;

    // Active and visible; the screen is built in onStart.
    MenuMode();
    // Releases the game-wide profile manager (releaseProfileManager), as onEnd does.
    ~MenuMode() override;

    // Unless the start-again dialog's answer is awaited, dropped while a slide runs or before the
    // focus guard has passed; else doCommand(nId). Returns 0.
    int callback(int nId, int nData) override;
    // The fixed panel and menu 0; the animations of the other menus queued for preloading.
    void onStart() override;
    // Releases the game-wide profile manager (the sprites stay until the mode is deleted).
    void onEnd() override;
    // The focus guard, the menu music, the current player (the name entry is forced when there
    // is no profile at all), the greeting, the welcome dialog once, the settings written and the
    // note about refused saves brought up to date.
    void onGainFocus() override;
    // Snapshots, slides, the hovered game type's description, background preloading, the note
    // about refused saves.
    void update(float fDt) override;
    // Escape asks the exit confirmation (also during a slide).
    bool onKeyDown(int nKey, int nModifiers) override;

    // Serves a command (see Command); unknown numbers do nothing. A workplace command while the
    // game type is career throws FatalErrorException "Shouldn't be here".
    virtual void doCommand(int nCommand);

    // Slides the menu in (from the right) or out (to the right) after the delay, building it
    // first when needed; another menu number throws FatalErrorException "Unrecognized menu".
    void slideMenu(int nMenu, bool bSlideIn, float fDelay);
    // The menu stack back to [0]: menus 1 and 2 out of sight, menu 0 at home.
    void resetSlides();
    // The description paper follows the hovered control; the "not me" note shows while the
    // player button is hovered.
    void updateModeDescription();
    // The note about refused saves shows the application's last refusal, or goes when there is
    // none.
    void updateSaveNote();

    // ---- Read by tests ----
    bool isSliding() const { return m_bSliding; }
    int getCurrentMenu() const { return m_lMenuStack.getLength() > 0 ? m_lMenuStack.get(0) : -1; }
    int getMenuDepth() const { return m_lMenuStack.getLength(); }
    int getGameType() const { return m_nGameType; }
    int getSlideDistance() const { return m_nSlideDistance; }
    QOXPlayer* getPlayer() const { return m_pPlayer; }
    ORV::SmartPtr<PlayerNote> getPlayerButton() const { return m_pPlayerButton; }
    ORV::SmartPtr<Label> getModeDescription() const { return m_pModeDesc; }
    ORV::SmartPtr<Sprite> getNotMeNote() const { return m_pNotMeNote; }
    ORV::SmartPtr<SaveNote> getSaveNote() const { return m_pSaveNote; }
    // The slide records of a menu (empty until it is built).
    const ORV::List<SlideElement*>& getSlides(int nMenu) const;

protected:
    // Screens of other parts of the game, made here so that each can be replaced. The photo
    // album (an album slideshow) on the slides; null for none.
    virtual GameMode* newAlbum(const SlideList& lSlides);
    // The welcome dialog shown once per installation; null for none (the setting "DoneWelcome"
    // then stays unset).
    virtual GameMode* newWelcomeDialog();

private:
    // Menu builders.
    void buildMainMenu();
    void buildWorkplaceMenu();
    void buildLengthMenu();
    // A title image beside a "back" button, at the top of the sliding area, with its record.
    void addMenuTitle(const char* pImage, ORV::List<SlideElement*>& lSlides);
    // A selection button with the title image over it and, when given, the picture below the
    // title.
    ORV::SmartPtr<QOXMenuSelection> newMenuSelection(const char* pTitle, int nId,
                                                     ORV::SmartPtr<Image> pPicture);
    // The object with a record in the list; returned.
    void addSlide(ORV::SmartPtr<IVisualObject> pObject, ORV::List<SlideElement*>& lSlides);
    // A button of the style added as a control.
    ORV::SmartPtr<Button> newStyledButton(const char* pText, int nId, const char* pStyle);
    ORV::List<SlideElement*>& slidesOf(int nMenu);
    // Starts the play screen of a timed, free or tutorial day (not a story day).
    void startDay(const char* pScene, int nPlayMode, int nDifficulty, int nMinutes);
    // Deletes the records of a list.
    static void deleteSlides(ORV::List<SlideElement*>& lSlides);

    bool m_bSliding;                                   // a slide runs
    ORV::SmartPtr<Table> m_pBottomBar;                 // album, options, tutorial, exit
    ORV::List<ORV::SmartPtr<AnimSprite>> m_lSnapshots; // the workplace pictures of menu 1
    int m_nIgnoreUntil;                                // application ms; commands ignored before
    bool m_bAwaitingAnswer;                            // the start-again dialog is open
    int m_nGameType;                                   // GameType
    int m_nScene;                                      // chosen workplace 0..3
    int m_nPanelRight;                                 // left edge of the sliding area
    int m_nBoardCentreX;                               // centre of the cork board
    int m_nSlideDistance;                              // how far a menu slides
    ORV::List<SlideElement*> m_lSliding;               // moving now; not owned
    ORV::List<SlideElement*> m_lMainSlides;            // menu 0; owned
    ORV::List<SlideElement*> m_lScenarioSlides;        // menu 1; owned
    ORV::List<SlideElement*> m_lTimeSlides;            // menu 2; owned
    ORV::List<int> m_lMenuStack;                       // menus shown, the current one first
    ORV::String m_sPlayerName;                         // current player's name
    ORV::SmartPtr<PlayerNote> m_pPlayerButton;         // greets the player; opens the selection
    ORV::SmartPtr<Button> m_pCareerButton;
    ORV::SmartPtr<Button> m_pTimedButton;
    ORV::SmartPtr<Button> m_pFreePlayButton;
    ORV::SmartPtr<Control> m_pHovered;   // the control last described
    ORV::SmartPtr<Sprite> m_pNotMeNote;  // shown while the player button is hovered
    ORV::SmartPtr<Label> m_pModeDesc;    // the description paper's text
    ORV::SmartPtr<SaveNote> m_pSaveNote; // shown while saves are refused
    QOXPlayer* m_pPlayer;                // current player's record; borrowed
};
