/*
 * Lets the player choose, create and delete profiles in three dialogs, and sees to it that the
 * main menu has a current player. The select dialog works on profile keys and shows the typed
 * names; it starts the other two as further modes, which report back through its
 * setSelectedProfile or its callback with kIdDeleteConfirmed. Neither touches the list on screen:
 * refreshList rebuilds it when the select dialog gains focus again. Changes are made in memory
 * first and reach the settings file through saveProfiles followed by writeSettings, in saveAndEnd
 * or ensureCurrentPlayer. The dialogs keep using the manager and parent pointers they were given,
 * so both must outlive them.
 */
#include "fenlow/app/selectprofile.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/profilemanager.h"
#include "fenlow/platform/platform.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"
#include "orv2/random.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

const int kKeyReturn = 13;
const int kKeyEscape = 27;
const int kKeyKeypadEnter = 271;

// The theme's button style when it has it, else the fallback (which may be "" for none).
String themeButtonStyle(const char* pStyle, const char* pFallback) {
    SmartPtr<Theme> pTheme = GameApp::get()->getTheme();
    if (pTheme->hasButtonStyle(pStyle)) {
        return pStyle;
    }
    // The fallback is looked up in the theme as well, so a theme with neither style gives "" and
    // makeButton then sets no style. With "ListboxScrollBtnUp" missing and "ListboxScrollBtn"
    // present, the scroll button gets the latter.
    return pFallback != nullptr && pTheme->hasButtonStyle(pFallback) ? String(pFallback) : String();
}

// Pixels kept free at each end of a list row's caption.
const int kRowMargin = 8;

// A new button of the caption key and id, a control of the mode, with the style when given.
template <class B>
SmartPtr<B> makeButton(GameMode* pMode, const char* pKey, int nId, const String& sStyle) {
    // This only creates the button and registers it with the mode; the caller still has to put it
    // into a table cell to give it a place in the layout.
    SmartPtr<B> pButton = new B(pKey, nId);
    if (sStyle != "") {
        pButton->setStyle(sStyle.c_str());
    }
    pMode->addControl(pButton);
    return pButton;
}

// The dialog's title in a new row of its layout table, in the theme's dialog-title font.
void addTitle(DialogMode* pDialog, const char* pKey, int nSpan) {
    pDialog->getTable()->newRow();
    pDialog->getTable()->newCell(nSpan);
    SmartPtr<Label> pTitle = pDialog->addText(pKey, Table::kAlignMiddle);
    // addText may hand back a null label, in which case the title is left out and no font is set.
    if (ORV::notNULL(pTitle)) {
        pTitle->setFont(GameApp::get()->getTheme()->getFont("Theme::DialogTitle"));
    }
}

// The theme's long separator in a new row of the dialog's layout table.
void addSeparator(DialogMode* pDialog, int nSpan) {
    pDialog->getTable()->newRow();
    pDialog->getTable()->newCell(nSpan);
    pDialog->addImage(GameApp::get()->getTheme()->getLongSeparator(), Table::kAlignMiddle);
}

// A table of the buttons side by side in a new row of the dialog's layout table.
void addButtonRow(DialogMode* pDialog, const List<SmartPtr<Button>>& lButtons, int nSpan) {
    // The inner table takes up one outer cell, so the number of buttons is independent of the
    // columns of the dialog: three buttons fit under the two-column layout of the select dialog.
    SmartPtr<Table> pButtons = new Table(pDialog);
    pButtons->setCellHSpacing(8);
    for (int i = 0; i < lButtons.getLength(); ++i) {
        pButtons->newCell(1);
        pButtons->addToCell(lButtons[i], Table::kAlignMiddle);
    }
    pDialog->getTable()->newRow();
    pDialog->getTable()->newCell(nSpan);
    pDialog->getTable()->addToCell(pButtons, Table::kAlignMiddle);
}

// "Assertion failed : m_pManager->hasProfile(m_sSelProfile)" unless the profile exists.
void assertProfile(ProfileManager* pManager, const String& sKey) {
    if (!pManager->hasProfile(sKey.c_str())) {
        throw ORV::AssertFailException(__FILE__, __LINE__,
                                       "Assertion failed : m_pManager->hasProfile(m_sSelProfile)");
    }
}

// Sort predicate for profile keys: true when a comes before b or equals it. The third argument is
// the value handed to sort and is not used.
bool byteOrder(const String& a, const String& b, std::intptr_t) {
    return !(b < a.c_str());
}

} // namespace

// ---- CleanupTempImages ----

CleanupTempImages::CleanupTempImages() : m_lKeep(GameApp::get()->getCachedImageNames()) {}

// Purges the images cached since the constructor took its list of names. An onStart declares this
// object before its other locals, so it is destroyed after them, and the purge also happens when
// an exception leaves the function.
CleanupTempImages::~CleanupTempImages() {
    GameApp::get()->purgeImagesNotIn(m_lKeep);
}

// ---- SelectProfileDialog ----

SelectProfileDialog::SelectProfileDialog(ProfileManager* pManager, int nSortNames)
    : DialogMode(true), m_pManager(pManager), m_nVisibleRows(5), m_nMaxTop(0), m_nTop(0),
      m_sSelProfile(ProfileManager::makeKey(GameApp::get()->getSetting(ProfileManager::kCurrentPlayerKey))),
      m_nSelIndex(-1), m_bScrollToSelection(true), m_nSortNames(nSortNames),
      m_nLastClickTime(-kDoubleClickMs) {
    // Starting m_nLastClickTime at -kDoubleClickMs keeps the very first click from counting as a
    // double click: even at tick 0 the difference is kDoubleClickMs, which is not below the limit.
    ORV_TRACE("SelectProfileDialog::SelectProfileDialog");
    ORV_ASSERT(pManager != nullptr);
}

// Clamps to 0..m_nMaxTop, the range worked out by the last refreshList, so callers may pass one
// step too far at either end.
void SelectProfileDialog::setTopIndex(int nTop) {
    m_nTop = std::max(0, std::min(nTop, m_nMaxTop));
    refreshList();
    onListScrolled();
}

// Only records the key and asks for scrolling; the list itself follows at the next refreshList.
// The profile should exist by then, or refreshList falls back to the first one.
void SelectProfileDialog::setSelectedProfile(const char* pName) {
    m_sSelProfile = ProfileManager::makeKey(pName);
    m_bScrollToSelection = true;
}

// Tests the key and not the text: with a profile "Anna", the name " ANNA " is refused, and so is a
// name of blanks, whose key is "". The limit on the number of profiles is not part of this test;
// canCreate checks it beforehand.
bool SelectProfileDialog::isValidNewName(const char* pName) {
    String sKey = ProfileManager::makeKey(pName);
    return sKey != "" && !m_pManager->hasProfile(sKey.c_str());
}

// Returns keys, not typed names. The order decides what m_nTop and m_nSelIndex mean, so code that
// turns an index into a profile has to go through this method and not through getProfileNames
// directly.
List<String> SelectProfileDialog::getNames() {
    List<String> lNames = m_pManager->getProfileNames();
    if (m_nSortNames != 0) {
        lNames.sort(byteOrder, 0);
    }
    return lNames;
}

void SelectProfileDialog::onStart() {
    ORV_TRACE("SelectProfileDialog::onStart");
    CleanupTempImages cleanup;
    GameApp* pApp = GameApp::get();
    DialogMode::onStart();
    addTitle(this, "SPD_SelectProfile", 2);

    SmartPtr<Table> pList = new Table(this);
    pList->setName("SPD::List");
    if (pApp->hasString("SPD_ProfileNameSpacing")) {
        pList->setCellVSpacing(std::atoi(pApp->getString("SPD_ProfileNameSpacing")));
    }
    if (pApp->getTheme()->hasFrameStyle("ListboxFrame")) {
        pList->setFrameStyle("ListboxFrame");
    }
    String sCreateStyle;
    if (pApp->hasString("SPD_CreateNew_BtnStyle")) {
        sCreateStyle = themeButtonStyle(pApp->getString("SPD_CreateNew_BtnStyle"), nullptr);
    }
    m_pCreateButton = makeButton<Button>(this, "SPD_CreateNew", kIdCreate, sCreateStyle);
    pList->newCell(1);
    pList->addToCell(m_pCreateButton, Table::kAlignMiddle);
    String sRowStyle = themeButtonStyle("ListboxItem", nullptr);
    for (int nRow = 1; nRow <= m_nVisibleRows; ++nRow) {
        // The rows get the ids kIdCreate + 1 to kIdCreate + m_nVisibleRows, and callback turns
        // them back into rows by subtracting kIdFirstRow, so these constants must stay in step.
        // The caption "Foo" lasts until refreshList puts a name there or hides the row.
        SmartPtr<ToggleButton> pRow = makeButton<ToggleButton>(this, "Foo", kIdCreate + nRow, sRowStyle);
        pList->newRow();
        pList->newCell(1);
        pList->addToCell(pRow, Table::kAlignMiddle);
        m_lItems.append(pRow);
    }

    SmartPtr<Table> pScroll = new Table(this);
    pScroll->setName("SPD::Scroll");
    m_pUpButton =
        makeButton<Button>(this, "SPD_Up", kIdUp, themeButtonStyle("ListboxScrollBtnUp", "ListboxScrollBtn"));
    m_pDownButton = makeButton<Button>(this, "SPD_Down", kIdDown,
                                       themeButtonStyle("ListboxScrollBtnDown", "ListboxScrollBtn"));
    pScroll->newCell(1);
    pScroll->addToCell(m_pUpButton, Table::kAlignMiddle);
    pScroll->newRow();
    pScroll->newCell(1);
    pScroll->addToCell(m_pDownButton, Table::kAlignMiddle);

    SmartPtr<Table> pLayout = getTable();
    // The list and its scroll buttons are the two columns of the layout, which is why the title
    // and the button row of this dialog span 2.
    pLayout->newRow();
    pLayout->newCell(1);
    pLayout->addToCell(pList, Table::kAlignMiddle);
    pLayout->newCell(1);
    pLayout->addToCell(pScroll, Table::kAlignMiddle);

    List<SmartPtr<Button>> lButtons;
    lButtons.append(makeButton<Button>(this, "SPD_Select", kIdSelect, ""));
    lButtons.append(makeButton<Button>(this, "SPD_Delete", kIdDelete, ""));
    lButtons.append(makeButton<Button>(this, "SPD_Cancel", kIdCancel, ""));
    addButtonRow(this, lButtons, 2);
}

// Brings the list up to date after a create or delete dialog has ended, since those change the
// manager or the selection without redrawing anything here.
void SelectProfileDialog::onGainFocus() {
    DialogMode::onGainFocus();
    refreshList();
}

// Finds the selected key in the current names, repairs a selection that is gone, clamps the scroll
// position and refills the rows. The number of row buttons is fixed, so scrolling only changes
// which names they show.
void SelectProfileDialog::refreshList() {
    ORV_TRACE("SelectProfileDialog::refreshList");
    List<String> lNames = getNames();
    int nCount = lNames.getLength();
    m_nSelIndex = -1;
    for (int i = 0; i < nCount; ++i) {
        if (lNames[i] == m_sSelProfile.c_str()) {
            m_nSelIndex = i;
        }
    }
    if (m_nSelIndex < 0 && m_sSelProfile != "" && nCount > 0) {
        // A selection left from a profile that is gone: the first profile instead.
        m_sSelProfile = lNames[0];
        m_nSelIndex = 0;
        m_bScrollToSelection = true;
    }
    // Reached when there are no profiles or the selection is empty. There is nothing to highlight,
    // so the rows are hidden and a create dialog without Cancel is started; the part below relies
    // on a valid m_nSelIndex.
    if (m_nSelIndex < 0) {
        for (int i = 0; i < m_lItems.getLength(); ++i) {
            m_lItems[i]->setVisible(false);
        }
        m_sSelProfile = "";
        openCreateDialog(m_pManager, false);
        return;
    }

    // With 8 profiles and 5 rows the highest top index is 3; with 5 or fewer it is 0. Clamping
    // m_nTop again matters after a deletion, which can leave it past the new end.
    m_nMaxTop = std::max(0, nCount - m_nVisibleRows);
    m_nTop = std::min(m_nMaxTop, std::max(m_nTop, 0));
    bool bScrolled = false;
    // Puts the selected profile in the first row where possible: with a highest top index of 3,
    // selection 1 gives top 1 and selection 6 gives top 3, showing it in the fourth row. The
    // request is cleared once served, or the scroll buttons would be pulled back to the selection
    // at each refresh.
    if (m_bScrollToSelection) {
        m_nTop = std::min(m_nMaxTop, std::max(m_nSelIndex, 0));
        m_bScrollToSelection = false;
        bScrolled = true;
    }
    m_pUpButton->setEnabled(m_nTop > 0);
    m_pDownButton->setEnabled(m_nTop < m_nMaxTop);
    m_pCreateButton->setEnabled(m_pManager->canCreateProfile());
    for (int nRow = 0; nRow < m_lItems.getLength(); ++nRow) {
        int nIndex = m_nTop + nRow;
        if (nIndex < nCount) {
            // A name wider than its row ends in "..." rather than running off the list.
            SmartPtr<ToggleButton> pRow = m_lItems[nRow];
            // The list holds keys, so the name as the player typed it is fetched from the profile
            // for display.
            String sName = m_pManager->getProfile(lNames[nIndex].c_str())->getName();
            pRow->setText(GameApp::get()
                              ->getTheme()
                              ->fitCaption(sName.c_str(), pRow->getStyle().c_str(), kRowMargin)
                              .c_str());
            m_lItems[nRow]->setChecked(nIndex == m_nSelIndex);
        }
    }
    // Centring shows every object of the layout; the rows without a profile are hidden after it.
    centerOnScreen(true);
    for (int nRow = 0; nRow < m_lItems.getLength(); ++nRow) {
        m_lItems[nRow]->setVisible(m_nTop + nRow < nCount);
    }
    if (bScrolled) {
        onListScrolled();
    }
}

// disableCancel has to come before the dialog's onStart, because that is where the Cancel button
// is either built or left out.
void SelectProfileDialog::openCreateDialog(ProfileManager* pManager, bool bAllowCancel) {
    CreateProfileDialog* pDialog = new CreateProfileDialog(pManager, this);
    if (!bAllowCancel) {
        pDialog->disableCancel();
    }
    GameApp::get()->startMode(pDialog);
}

// The name passed on is only for display; what gets deleted is the profile of m_sSelProfile once
// the confirmation comes back.
void SelectProfileDialog::openDeleteDialog(const char* pDisplayName) {
    GameApp::get()->startMode(new DeleteProfileDialog(this, pDisplayName));
}

// saveProfiles puts the profiles into the settings table and writeSettings writes that table to
// the file, so the order matters. The current player setting must be set before this call to be
// written with them.
void SelectProfileDialog::saveAndEnd() {
    m_pManager->saveProfiles();
    GameApp::get()->writeSettings();
    endMode();
}

// The dialog must not close with a selection that names no profile, whichever way it was ended.
void SelectProfileDialog::onEnd() {
    DialogMode::onEnd();
    assertProfile(m_pManager, m_sSelProfile);
}

int SelectProfileDialog::callback(int nId, int nData) {
    ORV_TRACE("SelectProfileDialog::callback");
    GameApp* pApp = GameApp::get();
    if (nId >= kIdFirstRow && nId < kIdFirstRow + m_lItems.getLength()) {
        int nRow = nId - kIdFirstRow;
        List<String> lNames = getNames();
        int nNow = pApp->getTicks();
        bool bDouble = false;
        // A click below the last profile changes no selection, though its time is still recorded.
        if (m_nTop + nRow < lNames.getLength()) {
            int nBefore = m_nSelIndex;
            for (int i = 0; i < m_lItems.getLength(); ++i) {
                m_lItems[i]->setChecked(i == nRow);
            }
            m_nSelIndex = m_nTop + nRow;
            m_sSelProfile = lNames[m_nSelIndex];
            // A double click needs the same profile index as the selection before this click, not
            // just the same row, so two quick clicks on different names select the second without
            // closing the dialog.
            bDouble = nBefore == m_nSelIndex && nNow - m_nLastClickTime < kDoubleClickMs;
        }
        m_nLastClickTime = nNow;
        if (bDouble) {
            callback(kIdSelect, 0);
        }
        return 0;
    }
    switch (nId) {
    case kIdSelect:
        ORV_ASSERT(m_sSelProfile != "");
        // The stored value is the key, so a player typed as "Anna" is stored as "anna"; lookups go
        // through makeKey and find the same profile.
        pApp->setSetting(ProfileManager::kCurrentPlayerKey, m_sSelProfile.c_str());
        assertProfile(m_pManager, m_sSelProfile);
        saveAndEnd();
        break;
    case kIdCancel:
        // Cancel drops the new selection as long as the setting still names a profile. If that
        // profile was deleted here, the selected one takes its place, or else the first in the
        // list. Profiles created or deleted in the meantime are not rolled back, so the manager is
        // saved on this path too.
        if (!m_pManager->hasProfile(pApp->getSetting(ProfileManager::kCurrentPlayerKey))) {
            if (!m_pManager->hasProfile(m_sSelProfile.c_str())) {
                List<String> lProfiles = getNames();
                ORV_ASSERT(!lProfiles.isEmpty());
                m_sSelProfile = lProfiles[0];
            }
            pApp->setSetting(ProfileManager::kCurrentPlayerKey, m_sSelProfile.c_str());
            assertProfile(m_pManager, m_sSelProfile);
        }
        saveAndEnd();
        break;
    case kIdUp:
    case kIdDown:
        setTopIndex(m_nTop + (nId == kIdUp ? -1 : 1));
        break;
    case kIdCreate:
        openCreateDialog(m_pManager, true);
        break;
    case kIdDelete:
        if (m_pManager->hasProfile(m_sSelProfile.c_str())) {
            openDeleteDialog(m_pManager->getProfile(m_sSelProfile.c_str())->getName().c_str());
        }
        break;
    // Sent by the delete dialog after confirmation. The index is kept so that the neighbour
    // becomes selected: of three profiles, deleting index 0 selects the one that moved up to 0,
    // and deleting index 2 selects index 1. After the last profile the selection is "" and the
    // index -1, which makes the next refreshList open the create dialog.
    case kIdDeleteConfirmed: {
        m_pManager->deleteProfile(m_sSelProfile.c_str());
        List<String> lNames = getNames();
        m_nSelIndex = std::max(0, std::min(m_nSelIndex, lNames.getLength() - 1));
        m_sSelProfile = m_nSelIndex < lNames.getLength() ? lNames[m_nSelIndex] : String();
        if (m_sSelProfile == "") {
            m_nSelIndex = -1;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// Wheel steps arrive as mouse buttons and act like the scroll buttons, one row at a time;
// setTopIndex stops them at the ends.
bool SelectProfileDialog::onMouseDown(int nButton, int nX, int nY) {
    if (nButton == kMouseWheelUp || nButton == kMouseWheelDown) {
        callback(nButton == kMouseWheelUp ? kIdUp : kIdDown, 0);
        return true;
    }
    return false;
}

// ---- CreateProfileDialog ----

CreateProfileDialog::CreateProfileDialog(ProfileManager* pManager, SelectProfileDialog* pParent)
    : DialogMode(true), m_bCancelAllowed(true), m_pParent(pParent), m_pManager(pManager) {
    // The parent may be null, as it is when the main menu opens this dialog; the manager may not.
    ORV_ASSERT(pManager != nullptr);
}

void CreateProfileDialog::onStart() {
    ORV_TRACE("CreateProfileDialog::onStart");
    CleanupTempImages cleanup;
    GameApp* pApp = GameApp::get();
    DialogMode::onStart();
    if (pApp->hasString("CPD_KeySounds")) {
        List<String> lNames = String(pApp->getString("CPD_KeySounds")).split(" ");
        for (int i = 0; i < lNames.getLength(); ++i) {
            // Two blanks in a row in the sound list give an empty piece, which must not be looked
            // up as a sample.
            if (lNames[i] != "") {
                m_lKeySounds.append(getSample(lNames[i].c_str()));
            }
        }
    }
    SmartPtr<Table> pLayout = getTable();
    addTitle(this, "CPD_CreateProfile", 2);
    pLayout->newRow();
    pLayout->newCell(2);
    SmartPtr<Label> pPrompt = addText("CPD_EnterYourName", Table::kAlignMiddle);
    if (ORV::notNULL(pPrompt)) {
        pPrompt->setTextAlign(Table::kAlignHCenter);
    }

    m_pEditBox = new EditBox(0, 0, 10, 200, true);
    // The stored names are read under the same limit.
    m_pEditBox->setMaxLength(ProfileManager::getMaxNameLength());
    m_pEditBox->setTextColor(Color(255, 255, 255, 255));
    m_pEditBox->setId(kIdTextChanged);
    if (pApp->hasString("SPD_AllowedChars")) {
        m_pEditBox->setAllowedChars(pApp->getString("SPD_AllowedChars"));
    }
    if (pApp->hasString("SPD_ForbiddenChars")) {
        m_pEditBox->setForbiddenChars(pApp->getString("SPD_ForbiddenChars"));
    }
    setEditBoxBackground();
    addControl(m_pEditBox);
    pLayout->newRow();
    pLayout->newCell(2);
    pLayout->addToCell(m_pEditBox, Table::kAlignMiddle);
    m_pEditBox->setFocus();
    addSeparator(this, 2);

    List<SmartPtr<Button>> lButtons;
    // The OK button has to exist before the callback at the end of this method, since
    // updateOkButton uses it without a null check.
    m_pOkButton = makeButton<Button>(this, "CPD_OK", kIdOk, "");
    lButtons.append(m_pOkButton);
    if (m_bCancelAllowed) {
        lButtons.append(makeButton<Button>(this, "CPD_Cancel", kIdCancel, ""));
    }
    addButtonRow(this, lButtons, 2);
    // As if the name had changed: OK starts disabled and the dialog opens with a key sound.
    callback(kIdTextChanged, 0);
}

// Needs m_pEditBox to exist already. The string "SPD_EditBoxStyle" is split at blanks: two
// numbers, then a frame style. With fewer than three pieces or a style the theme lacks, the plain
// background below is used instead.
void CreateProfileDialog::setEditBoxBackground() {
    ORV_TRACE("CreateProfileDialog::setEditBoxBackground");
    GameApp* pApp = GameApp::get();
    if (pApp->hasString("SPD_EditBoxStyle")) {
        List<String> lTokens = String(pApp->getString("SPD_EditBoxStyle")).split(" ");
        if (lTokens.getLength() >= 3 && pApp->getTheme()->hasFrameStyle(lTokens[2].c_str())) {
            int nInsX = 0;
            int nInsY = 0;
            if (lTokens.getLength() > 5) {
                nInsX = std::atoi(lTokens[3].c_str());
                nInsY = std::atoi(lTokens[4].c_str());
            }
            m_pEditBox->setFrame(std::atoi(lTokens[0].c_str()), std::atoi(lTokens[1].c_str()),
                                 lTokens[2].c_str(), nInsX, nInsY);
            return;
        }
    }
    // The image is 10 pixels taller than a text line, and the insertion point of 5 is half of
    // that: a line height of 20 gives an image 30 high. Alpha 128 makes the black about half
    // transparent.
    SmartPtr<Image> pBack = createImage(200, m_pEditBox->getFont()->getLineHeight() + 10, 1);
    pBack->fill(Color(0, 0, 0, 255));
    pBack->setInsPoint(0, 5);
    pBack->setAlpha(128);
    m_pEditBox->setBackgroundImage(pBack);
}

void CreateProfileDialog::onGainFocus() {
    DialogMode::onGainFocus();
    GameApp::get()->showCursor(true);
}

// Return and keypad Enter count as handled even while OK is disabled. Escape goes through
// callback, so m_bCancelAllowed is checked in one place and the key does nothing when the player
// has to create a profile.
bool CreateProfileDialog::onKeyDown(int nKey, int nModifiers) {
    if (nKey == kKeyReturn || nKey == kKeyKeypadEnter) {
        if (ORV::notNULL(m_pOkButton) && m_pOkButton->isEnabled()) {
            callback(kIdOk, 0);
        }
        return true;
    }
    if (nKey == kKeyEscape) {
        callback(kIdCancel, 0);
        return true;
    }
    return false;
}

// Expects a trimmed name. Without a parent the only test for emptiness is against "", so a name of
// blanks would pass if the caller had not trimmed it.
bool CreateProfileDialog::canCreate(const String& sName) {
    if (!m_pManager->canCreateProfile()) {
        return false;
    }
    if (m_pParent != nullptr) {
        return m_pParent->isValidNewName(sName.c_str());
    }
    return sName != "" && !m_pManager->hasProfile(sName.c_str());
}

void CreateProfileDialog::updateOkButton() {
    // Trims just as the kIdOk case does, so the button is enabled for the same names that OK
    // accepts.
    m_pOkButton->setEnabled(canCreate(m_pEditBox->getText().trim()));
}

int CreateProfileDialog::callback(int nId, int nData) {
    ORV_TRACE("CreateProfileDialog::callback");
    switch (nId) {
    case kIdTextChanged:
        updateOkButton();
        if (!m_lKeySounds.isEmpty()) {
            GameApp::get()->playSample(ORV::pickRandom(m_lKeySounds), false, -1);
        }
        break;
    case kIdOk: {
        String sName = m_pEditBox->getText().trim();
        // Checked again here because createProfile throws for an existing key or a full manager,
        // and callback can be reached without the button.
        if (!canCreate(sName)) {
            break;
        }
        // The profile is created before the parent is told to select it. This dialog neither saves
        // nor sets the current player: the select dialog does so when it closes, and without a
        // parent ensureCurrentPlayer picks the profile up on its next call.
        m_pManager->createProfile(sName.c_str());
        if (m_pParent != nullptr) {
            m_pParent->setSelectedProfile(sName.c_str());
        }
        endMode();
        break;
    }
    case kIdCancel:
        if (m_bCancelAllowed) {
            endMode();
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---- DeleteProfileDialog ----

DeleteProfileDialog::DeleteProfileDialog(SelectProfileDialog* pParent, const char* pDisplayName)
    : DialogMode(true), m_sName(pDisplayName != nullptr ? pDisplayName : ""), m_pParent(pParent) {}

void DeleteProfileDialog::onStart() {
    ORV_TRACE("DeleteProfileDialog::onStart");
    CleanupTempImages cleanup;
    DialogMode::onStart();
    addTitle(this, "SPD_DeleteProfile", 1);
    addSeparator(this, 1);
    getTable()->newRow();
    addText("SPD_ConfirmDelete", Table::kAlignMiddle);
    getTable()->newRow();
    // addLabel receives the player's name itself, while addText is given the key of a text.
    SmartPtr<Label> pName = addLabel(m_sName.c_str(), Table::kAlignMiddle);
    pName->setTextColor(Color(255, 0, 0, 255));
    addSeparator(this, 1);
    List<SmartPtr<Button>> lButtons;
    lButtons.append(makeButton<Button>(this, "SPD_BtnConfirmDelete", kIdConfirm, ""));
    lButtons.append(makeButton<Button>(this, "SPD_BtnCancelDelete", kIdCancel, ""));
    addButtonRow(this, lButtons, 1);
}

// The parent does the deleting, through its own callback, because it knows the selected key and
// must choose the next selection. This happens before endMode, so the selection is already settled
// when the parent gains focus. Without a parent, confirming just closes the dialog.
int DeleteProfileDialog::callback(int nId, int nData) {
    if (nId == kIdConfirm) {
        if (m_pParent != nullptr) {
            m_pParent->callback(SelectProfileDialog::kIdDeleteConfirmed, 0);
        }
        endMode();
    } else if (nId == kIdCancel) {
        endMode();
    }
    return 0;
}

// Escape is taken as Cancel; other keys are left to the base class.
bool DeleteProfileDialog::onKeyDown(int nKey, int nModifiers) {
    if (nKey == kKeyEscape) {
        callback(kIdCancel, 0);
        return true;
    }
    return DialogMode::onKeyDown(nKey, nModifiers);
}

// ---- MainMenuProfileManager ----

int MainMenuProfileManager::ensureCurrentPlayer() {
    // Returns 0 when no profile exists and the create dialog was started, 1 when the current
    // player differs from the one of the last call, and 2 when it is the same. After 0 there is no
    // current player yet; a later call finds the new profile and makes it current.
    ORV_TRACE("MainMenuProfileManager::ensureCurrentPlayer");
    GameApp* pApp = GameApp::get();
    String sCurrent = pApp->getSetting(ProfileManager::kCurrentPlayerKey);
    if (sCurrent == "") {
        if (m_pManager->getProfileCount() == 0) {
            CreateProfileDialog* pDialog = newCreateProfileDialog();
            pDialog->disableCancel();
            pApp->startMode(pDialog);
            return 0;
        }
        sCurrent = m_pManager->getProfileNames()[0];
        pApp->setSetting(ProfileManager::kCurrentPlayerKey, sCurrent.c_str());
    }
    int nResult = 2;
    // The comparison is on the exact text, so a change from "Anna" to "anna" returns 1 although
    // both name one profile. An unchanged name is not looked up again.
    if (sCurrent != m_sLastPlayer.c_str()) {
        m_sLastPlayer = sCurrent;
        if (!m_pManager->hasProfile(sCurrent.c_str())) {
            // Clearing the setting sends the second pass into the branch for an empty name. With
            // the setting "Bob", no such profile and a first profile "anna", that pass stores
            // "anna" and returns 1. It goes no deeper, because a name taken from the manager does
            // exist.
            pApp->setSetting(ProfileManager::kCurrentPlayerKey, "");
            return ensureCurrentPlayer();
        }
        nResult = 1;
    }
    // Runs for both results 1 and 2, so a default chosen above is written to the file as well.
    m_pManager->saveProfiles();
    pApp->writeSettings();
    return nResult;
}

void MainMenuProfileManager::showSelectDialog() {
    GameApp::get()->startMode(newSelectProfileDialog());
}

CreateProfileDialog* MainMenuProfileManager::newCreateProfileDialog() {
    // With a null parent the dialog checks names against the manager itself and has no selection
    // to report.
    return new CreateProfileDialog(m_pManager, nullptr);
}

SelectProfileDialog* MainMenuProfileManager::newSelectProfileDialog() {
    // The 0 leaves the names in the manager's own order instead of sorting them.
    return new SelectProfileDialog(m_pManager, 0);
}
