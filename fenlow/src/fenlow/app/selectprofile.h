// The player-profile dialogs: SelectProfileDialog (a scrolling list of the profiles under a
// "create new" row, with select, delete and cancel buttons), CreateProfileDialog (name entry)
// and DeleteProfileDialog (confirmation); MainMenuProfileManager, which keeps the current-player
// setting valid for a menu; and CleanupTempImages, the scope with which each dialog drops from
// the image cache the images it loaded only to build itself.
//
// The dialogs are built in code from the theme's buttons, labels and frames; all their texts are
// string-table keys ("SPD_...", "CPD_..."), some of which carry settings: "SPD_ProfileNameSpacing"
// (list row spacing), "SPD_CreateNew_BtnStyle" (button style of the create row),
// "CPD_KeySounds" (blank-separated samples; the name dialog's opening and each key typed play
// one drawn with the process's default generator, so one seed replays them), "CPD_MaxNameLength" (default
// 20), "SPD_AllowedChars", "SPD_ForbiddenChars" and "SPD_EditBoxStyle" (the name box's frame: width, height,
// frame style, optional insertion point). Theme names: the font "Theme::DialogTitle", the frame style
// "ListboxFrame", the button styles "ListboxItem", "ListboxScrollBtnUp" / "ListboxScrollBtnDown" (else
// "ListboxScrollBtn"), each used only when the theme has it.
//
// The selected profile and the setting "CurrentPlayerName" hold profile keys (trimmed,
// lower-cased names, ProfileManager::makeKey); rows show the names as typed (one wider than its
// row cut short with "...", Theme::fitCaption). A name that is empty after trimming or that
// exists already (in any case, with any surrounding blanks) cannot be confirmed, with or
// without a select dialog behind the name entry; neither can a name when the manager holds the
// most profiles it may. The name entry takes as many characters as stored names keep
// (ProfileManager::getMaxNameLength).
//
// Dialogs are made with new and handed to GameApp::startMode, which owns them; the select dialog
// stays below its create or delete child and refreshes when the child ends. The manager and the
// parent dialog are borrowed. Main thread only.
#pragma once

#include "fenlow/ui/dialogmode.h"
#include "orv2/list_impl.h"
#include "orv2/str.h"

class Button;
class EditBox;
class ProfileManager;
class Sample;
class ToggleButton;

// Images that enter the application's image cache while the scope lives are purged from it
// when it ends; whoever holds them keeps them.
class CleanupTempImages {
public:
    // Takes the names cached now.
    CleanupTempImages();
    // Purges the images cached since.
    ~CleanupTempImages();
    CleanupTempImages(const CleanupTempImages&) = delete;
    CleanupTempImages& operator=(const CleanupTempImages&) = delete;

private:
    ORV::List<ORV::String> m_lKeep; // image names cached when the scope began
};

class SelectProfileDialog : public DialogMode {
public:
    // Callback ids.
    enum {
        kIdSelect = 1,
        kIdDelete = 2,
        kIdCancel = 3,
        kIdDeleteConfirmed = 4, // sent by the delete dialog
        kIdUp = 5,
        kIdDown = 6,
        kIdCreate = 7,
        kIdFirstRow = 8 // rows are 8 .. 7 + visible rows
    };
    // Two clicks on one row closer than this (milliseconds) select the profile.
    static constexpr int kDoubleClickMs = 300;

    // Stops the modes below; five rows; the selection from the setting "CurrentPlayerName".
    // With nSortNames the names are listed in byte order, else in creation order.
    SelectProfileDialog(ProfileManager* pManager, int nSortNames);
    ~SelectProfileDialog() override {}

    // Before the dialog starts.
    void setVisibleRows(int nRows) { m_nVisibleRows = nRows; }
    void setSortNames(int nSort) { m_nSortNames = nSort; }
    // Held to 0 .. the largest top; refresh, then onListScrolled.
    void setTopIndex(int nTop);
    int getTopIndex() const { return m_nTop; }
    // The selection becomes the name's key; the next refresh scrolls to it.
    void setSelectedProfile(const char* pName);
    ORV::String getSelectedProfile() const { return m_sSelProfile; }
    int getSelectedIndex() const { return m_nSelIndex; }
    // The name's key is not empty and no profile has it.
    bool isValidNewName(const char* pName);
    // The rows, top to bottom, and the buttons (for tests and subclasses).
    const ORV::List<ORV::SmartPtr<ToggleButton>>& getRows() const { return m_lItems; }
    ORV::SmartPtr<Button> getUpButton() const { return m_pUpButton; }
    ORV::SmartPtr<Button> getDownButton() const { return m_pDownButton; }
    ORV::SmartPtr<Button> getCreateButton() const { return m_pCreateButton; }
    // Shows the names from the top index, the selected one checked; scrolls to the selection on
    // the first refresh; with no selection (none chosen or none left) opens the name entry
    // without cancel. A selection that names no profile (a setting left from a lost profile)
    // falls back to the first profile.
    void refreshList();

    // Hooks: after each refresh that moved the list and after scrolling (nothing here); the
    // name entry (with this dialog as parent; without cancel unless bAllowCancel); the delete
    // confirmation for the profile's name as typed.
    virtual void onListScrolled() {}
    virtual void openCreateDialog(ProfileManager* pManager, bool bAllowCancel);
    virtual void openDeleteDialog(const char* pDisplayName);

    // Title, list with the create row, scroll buttons and the button row.
    void onStart() override;
    // Cursor, centring, then refreshList.
    void onGainFocus() override;
    // The selected profile must exist ("Assertion failed : m_pManager->hasProfile(m_sSelProfile)").
    void onEnd() override;
    // The ids above. Returns 0.
    int callback(int nId, int nData) override;
    // The wheel scrolls (up 8, down 16) and is handled; other buttons are not.
    bool onMouseDown(int nButton, int nX, int nY) override;

private:
    // The profile keys, sorted when asked.
    ORV::List<ORV::String> getNames();
    // Writes the profiles and the settings, then ends.
    void saveAndEnd();

    ProfileManager* m_pManager;                      // the profiles; borrowed
    int m_nVisibleRows;                              // list rows
    ORV::List<ORV::SmartPtr<ToggleButton>> m_lItems; // list rows, top to bottom
    ORV::SmartPtr<Button> m_pUpButton;               // scrolls up (5)
    ORV::SmartPtr<Button> m_pDownButton;             // scrolls down (6)
    ORV::SmartPtr<Button> m_pCreateButton;           // the create row (7)
    int m_nMaxTop;                                   // max(0, profiles - visible rows)
    int m_nTop;                                      // index of the profile in the first row
    ORV::String m_sSelProfile;                       // selected profile key; "" none
    int m_nSelIndex;                                 // its index among the names; -1 none
    bool m_bScrollToSelection;                       // the next refresh scrolls to the selection
    int m_nSortNames;                                // list names in byte order
    int m_nLastClickTime;                            // GameApp::getTicks of the previous row click
};

class CreateProfileDialog : public DialogMode {
public:
    // Callback ids.
    enum { kIdOk = 0, kIdCancel = 1, kIdTextChanged = 2 };

    // Stops the modes below; cancel allowed. The parent (may be null) gets the new name selected.
    CreateProfileDialog(ProfileManager* pManager, SelectProfileDialog* pParent);
    ~CreateProfileDialog() override {}

    // No cancel button, and cancel requests are ignored; before the dialog starts.
    void disableCancel() { m_bCancelAllowed = false; }
    bool isCancelAllowed() const { return m_bCancelAllowed; }
    ORV::SmartPtr<EditBox> getEditBox() const { return m_pEditBox; }
    ORV::SmartPtr<Button> getOkButton() const { return m_pOkButton; }

    // Title, prompt, the focused name box, separator, OK (and cancel); then the dialog's own
    // text-changed callback once: OK starts disabled, and a key sound plays.
    void onStart() override;
    // DialogMode's, then the cursor shown.
    void onGainFocus() override;
    // Return and keypad Enter confirm when OK is enabled; Escape cancels; all three are handled.
    bool onKeyDown(int nKey, int nModifiers) override;
    // OK creates the profile of the trimmed name (and selects it in the parent) and ends;
    // cancel ends when allowed; a text change enables OK for a valid new name and plays a key
    // sound. Returns 0.
    int callback(int nId, int nData) override;

private:
    // The trimmed name can be created now: not empty, new, and room for one more profile.
    bool canCreate(const ORV::String& sName);
    // OK follows canCreate.
    void updateOkButton();
    // The name box's background from "SPD_EditBoxStyle", else a half-transparent black box.
    void setEditBoxBackground();

    bool m_bCancelAllowed;                         // a cancel button and Escape
    ORV::SmartPtr<EditBox> m_pEditBox;             // the name
    ORV::SmartPtr<Button> m_pOkButton;             // enabled for a valid new name
    SelectProfileDialog* m_pParent;                // the list behind; borrowed; may be null
    ProfileManager* m_pManager;                    // the profiles; borrowed
    ORV::List<ORV::SmartPtr<Sample>> m_lKeySounds; // one played per key typed
};

class DeleteProfileDialog : public DialogMode {
public:
    // Callback ids.
    enum { kIdConfirm = 0, kIdCancel = 1 };

    // Stops the modes below; asks about the profile of that name (as typed).
    DeleteProfileDialog(SelectProfileDialog* pParent, const char* pDisplayName);
    ~DeleteProfileDialog() override {}

    // Title, question, the name in red, the confirm and cancel buttons.
    void onStart() override;
    // Confirm tells the parent (its id 4) and ends; cancel ends. Returns 0.
    int callback(int nId, int nData) override;
    // Escape cancels and is handled.
    bool onKeyDown(int nKey, int nModifiers) override;

private:
    ORV::String m_sName;            // the profile's name as typed
    SelectProfileDialog* m_pParent; // told of the confirmation; borrowed
};

class MainMenuProfileManager {
public:
    explicit MainMenuProfileManager(ProfileManager* pManager) : m_pManager(pManager) {}
    virtual ~MainMenuProfileManager() {}
    MainMenuProfileManager(const MainMenuProfileManager&) = delete;
    MainMenuProfileManager& operator=(const MainMenuProfileManager&) = delete;

    ProfileManager* getProfileManager() const { return m_pManager; }
    ORV::String getLastPlayerName() const { return m_sLastPlayer; }
    // 0: no profile at all, the name entry (without cancel) is started; 1: the current player
    // changed (or was chosen now); 2: unchanged. For 1 and 2 the profiles and the settings are
    // written. A setting that names no profile is cleared and the check runs again.
    int ensureCurrentPlayer();
    // Starts newSelectProfileDialog on the mode stack.
    void showSelectDialog();
    // The dialogs this manager starts: the name entry without a parent, the list unsorted.
    virtual CreateProfileDialog* newCreateProfileDialog();
    virtual SelectProfileDialog* newSelectProfileDialog();

private:
    ProfileManager* m_pManager; // the profiles; borrowed
    ORV::String m_sLastPlayer;  // the current-player setting last seen
};
