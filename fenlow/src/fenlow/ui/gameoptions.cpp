/*
 * Builds the options dialog out of nested tables and applies a choice as soon as its control
 * reports it. onStart fills the controls table according to the section mask, then places it and
 * the button row in the layout table. Controls report to callback, which passes the choice to the
 * application or the video driver; after a display or depth change it reads the state back and
 * shows a message if the wish was not met. refreshRadios copies the actual state into the radio
 * buttons, from callback and from update, so a change made outside the dialog shows up too. The
 * mask must be set before onStart, because the rows are built only there.
 */
#include "fenlow/ui/gameoptions.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/platform/videodriver.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::SmartPtr;
using ORV::String;

namespace {

// Indexed by nId - kId16Bits in callback and by button position in refreshRadios, so the order
// must match both the control ids and the order in which onStart adds the depth buttons.
const int kDepths[3] = {16, 24, 32};

} // namespace

// The default mask is 8 + 4 + 1 = 13, which leaves out the depth row. The controls table exists
// from here on, but the buttons table is null until onStart makes it.
GameOptionsDialog::GameOptionsDialog(ICallbackTarget* pTarget, int nContinueResult, int nExitResult)
    : DialogMode(true), m_pNotifyMode(pTarget), m_nExitResult(nExitResult),
      m_nContinueResult(nContinueResult), m_nSections(kSectionTitle | kSectionVolumes | kSectionDisplay) {
    ORV_TRACE("GameOptionsDialog::GameOptionsDialog");
    getTable()->setName("GameOptionsDialog");
    m_pControlsTable = new Table(this);
    m_pControlsTable->setName("GOD::Controls");
}

GameOptionsDialog::~GameOptionsDialog() {
    m_rgDisplay.clear();
    m_rgDepth.clear();
    m_pMusicSlider = nullptr;
    m_pSoundSlider = nullptr;
    m_pControlsTable = nullptr;
    m_pButtonsTable = nullptr;
    m_pTestSound = nullptr;
}

void GameOptionsDialog::setTestSound(SmartPtr<Sample> pSample) {
    m_pTestSound = pSample;
}

// The slider is handed over twice: addControl gives it to the dialog, addToCell gives it a place
// in the row. The caller keeps the returned pointer, since callback reads the volume from it.
SmartPtr<HSlider> GameOptionsDialog::addVolumeRow(SmartPtr<Table> pVolume, const char* pKey, int nId,
                                                  int nValue) {
    addTextTo(pVolume, pKey, Table::kAlignMiddle);
    SmartPtr<HSlider> pSlider = new HSlider(nId, 0, 255, nValue);
    addControl(pSlider);
    pVolume->newCell(1);
    pVolume->addToCell(pSlider, Table::kAlignLeft | Table::kAlignVCenter);
    return pSlider;
}

// The three arrays run in parallel and must hold nCount entries each. The group receives the
// buttons in array order, which refreshRadios relies on for the depths.
SmartPtr<Table> GameOptionsDialog::addRadioRow(const char* pName, RadioGroup& group, const char* const* pKeys,
                                               const int* pIds, const bool* pChecked, int nCount) {
    SmartPtr<Table> pRow = new Table(this);
    pRow->setName(pName);
    pRow->setCellHSpacing(5);
    for (int i = 0; i < nCount; ++i) {
        pRow->newCell(1);
        SmartPtr<RadioButton> pRadio = new RadioButton(this, pKeys[i], pIds[i]);
        pRow->addToCell(pRadio, Table::kAlignMiddle);
        group.append(pRadio);
        pRadio->setChecked(pChecked[i]);
    }
    return pRow;
}

void GameOptionsDialog::onStart() {
    ORV_TRACE("GameOptionsDialog::onStart");
    GameApp* pApp = GameApp::get();
    DialogMode::onStart();
    pApp->showCursor(true);
    SmartPtr<Table> pLayout = getTable();
    SmartPtr<Image> pShortSeparator = pApp->getTheme()->getShortSeparator();

    if ((m_nSections & kSectionTitle) != 0) {
        pLayout->newRow();
        SmartPtr<Label> pTitle = addText("GOD_GameOptions", Table::kAlignMiddle);
        if (ORV::notNULL(pTitle)) {
            pTitle->setFont(pApp->getTheme()->getFont("Theme::DialogTitle"));
        }
        pLayout->newRow();
        addImage(pApp->getTheme()->getLongSeparator(), Table::kAlignMiddle);
    }
    if ((m_nSections & kSectionVolumes) != 0) {
        SmartPtr<Table> pVolume = new Table(this);
        pVolume->setName("GOD::Volume");
        m_pSoundSlider = addVolumeRow(pVolume, "GOD_SoundVolume", kIdSound, pApp->getSoundVolume());
        pVolume->newRow();
        m_pMusicSlider = addVolumeRow(pVolume, "GOD_MusicVolume", kIdMusic, pApp->getMusicVolume());
        m_pControlsTable->newRow();
        m_pControlsTable->addToCell(pVolume, Table::kAlignMiddle);
        m_pControlsTable->newRow();
        addImageTo(m_pControlsTable, pShortSeparator, Table::kAlignMiddle);
    }
    if ((m_nSections & kSectionDisplay) != 0) {
        m_pControlsTable->newRow();
        const char* const aKeys[2] = {"GOD_FullScreen", "GOD_Windowed"};
        const int aIds[2] = {kIdFullscreen, kIdWindowed};
        const bool aChecked[2] = {pApp->isFullscreen(), !pApp->isFullscreen()};
        m_pControlsTable->addToCell(addRadioRow("GOD::Fullscreen", m_rgDisplay, aKeys, aIds, aChecked, 2),
                                    Table::kAlignMiddle);
    }
    if ((m_nSections & kSectionDepth) != 0) {
        m_pControlsTable->newRow();
        int nDepth = pApp->getVideoDriver()->getBitsPerPixel();
        const char* const aKeys[3] = {"GOD_16BPP", "GOD_24BPP", "GOD_32BPP"};
        const int aIds[3] = {kId16Bits, kId24Bits, kId32Bits};
        // At a depth other than these three, such as 8, no button starts checked.
        const bool aChecked[3] = {nDepth == 16, nDepth == 24, nDepth == 32};
        m_pControlsTable->addToCell(addRadioRow("GOD::BPP", m_rgDepth, aKeys, aIds, aChecked, 3),
                                    Table::kAlignMiddle);
    }
    if ((m_nSections & (kSectionDisplay | kSectionDepth)) != 0) {
        m_pControlsTable->newRow();
        addImageTo(m_pControlsTable, pShortSeparator, Table::kAlignMiddle);
    }
    pLayout->newRow();
    pLayout->newCell(1);
    pLayout->addToCell(m_pControlsTable, Table::kAlignMiddle);

    pLayout->newRow();
    m_pButtonsTable = new Table(this);
    m_pButtonsTable->setName("GOD::Buttons");
    // Only a dialog with a target gets an exit button, because callback asserts a target for
    // kIdExit. The single OK button reuses the continue id, which works without one.
    if (m_pNotifyMode != nullptr) {
        const char* const aKeys[2] = {"GOD_BtnContinue", "GOD_BtnExit"};
        for (int i = 0; i < 2; ++i) {
            SmartPtr<Button> pButton = new Button(aKeys[i], i == 0 ? kIdContinue : kIdExit);
            addControl(pButton);
            m_pButtonsTable->newCell(1);
            m_pButtonsTable->addToCell(pButton, Table::kAlignMiddle);
        }
    } else {
        SmartPtr<Button> pButton = new Button("GOD_BtnOK", kIdContinue);
        addControl(pButton);
        m_pButtonsTable->setCellFlags(Table::kCellNoStretch);
        m_pButtonsTable->addToCell(pButton, Table::kAlignMiddle);
    }
    pLayout->newCell(1);
    pLayout->addToCell(m_pButtonsTable, Table::kAlignMiddle);
    centerOnScreen(true);
}

void GameOptionsDialog::update(float fDt) {
    GameApp::get()->updatePreloading();
    refreshRadios();
}

void GameOptionsDialog::refreshRadios() {
    GameApp* pApp = GameApp::get();
    if (!m_rgDepth.isEmpty()) {
        int nDepth = pApp->getVideoDriver()->getBitsPerPixel();
        // The bound of 3 keeps the index inside kDepths if a subclass appends more buttons to the
        // group.
        for (int i = 0; i < m_rgDepth.getLength() && i < 3; ++i) {
            m_rgDepth[i]->setChecked(nDepth == kDepths[i]);
        }
    }
    m_rgDisplay.select(pApp->isFullscreen() ? kIdFullscreen : kIdWindowed);
}

void GameOptionsDialog::showRefusal() {
    GameApp* pApp = GameApp::get();
    // The -1 matches no case in callback, so a result arriving under that id changes nothing.
    pApp->startMode(new DlgMessage(this, pApp->getString("GOD_CantToggle"), -1));
}

int GameOptionsDialog::callback(int nId, int nData) {
    ORV_TRACE("GameOptionsDialog::callback");
    GameApp* pApp = GameApp::get();
    switch (nId) {
    case kIdContinue:
        // The target is read and called after endMode(), so the dialog object has to outlive that
        // call.
        endMode();
        if (m_pNotifyMode != nullptr) {
            m_pNotifyMode->callback(m_nContinueResult, 0);
        }
        break;
    case kIdExit:
        ORV_ASSERT(m_pNotifyMode);
        endMode();
        m_pNotifyMode->callback(m_nExitResult, 0);
        break;
    case kIdMusic:
        // The slider pointer is set only when the volumes section was built, so this id must not
        // arrive without that section.
        pApp->setMusicVolume(m_pMusicSlider->getValue());
        break;
    case kIdSound:
        // The volume is set before the test sound plays, so that the sound is heard at the new
        // level.
        pApp->setSoundVolume(m_pSoundSlider->getValue());
        if (ORV::notNULL(m_pTestSound)) {
            pApp->playSample(m_pTestSound, false, -1);
        }
        break;
    case kId16Bits:
    case kId24Bits:
    case kId32Bits: {
        // The ids are consecutive: kId24Bits gives 10 - 9 = 1, which picks 24.
        int nDepth = kDepths[nId - kId16Bits];
        pApp->getVideoDriver()->setBitsPerPixel(nDepth);
        // Refreshed before the outcome is checked, so a refused choice has already jumped back to
        // the actual depth when the message opens.
        refreshRadios();
        if (pApp->getVideoDriver()->getBitsPerPixel() == nDepth) {
            // Written only once the driver reports the wished depth, so a refused one does not
            // replace the stored setting.
            pApp->setSetting("BPP", String::format("%d", nDepth).c_str());
        } else {
            showRefusal();
        }
        break;
    }
    case kIdFullscreen:
    case kIdWindowed: {
        bool bWish = nId == kIdFullscreen;
        pApp->setFullscreen(bWish);
        refreshRadios();
        // Success is judged by the state read back, as with the depth.
        if (pApp->isFullscreen() != bWish) {
            showRefusal();
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
