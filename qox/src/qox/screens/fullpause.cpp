/*
 * Holds the game paused until the player chooses to resume. Gaining focus silences the audio,
 * notes the screen mode and starts a wait during which the OK button is hidden; update counts the
 * wait down and then shows the button. Button and keys both resume through callback, which
 * restores the screen mode and the audio before ending the dialog.
 */
#include "qox/screens/fullpause.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/platform/audiodriver.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::SmartPtr;

namespace {

const int kKeyEnter = 13;
const int kModAlt = 0x300; // either Alt key

// Pauses or resumes all audio; nothing without an audio driver.
void pauseAudio(GameApp* pApp, bool bPaused) {
    IAudioDriver* pAudio = pApp->getAudioDriver();
    if (pAudio != nullptr) {
        pAudio->setPaused(bPaused);
    }
}

} // namespace

// A negative m_fWaitLeft means that no wait is running.
FullPauseDialog::FullPauseDialog() : QOXDialog(true), m_bWasFullscreen(false), m_fWaitLeft(-1.0f) {}

FullPauseDialog::~FullPauseDialog() {}

void FullPauseDialog::onStart() {
    ORV_TRACE("FullPauseDialog::onStart");
    QOXDialog::onStart();
    SmartPtr<Table> pLayout = getTable();
    pLayout->newRow();
    pLayout->newCell(1);
    const char* pText = getString("WaitForURL");
    m_pLabel = SmartPtr<Label>(new Label(pText, 0, 0, 1, kTextWidth, true));
    addSprite(SmartPtr<Sprite>(m_pLabel.get()));
    applyLabelStyle(*m_pLabel);
    m_pLabel->fitLines();
    pLayout->addToCell(SmartPtr<IVisualObject>(m_pLabel.get()), Table::kAlignLeft | Table::kAlignTop);

    pLayout->newRow();
    pLayout->newCell(1);
    m_pButton = SmartPtr<Button>(new Button("OK", kIdResume));
    addControl(SmartPtr<Control>(m_pButton.get()));
    pLayout->addToCell(SmartPtr<IVisualObject>(m_pButton.get()), Table::kAlignHCenter);

    centerOnScreen(true);
}

void FullPauseDialog::onGainFocus() {
    ORV_TRACE("FullPauseDialog::onGainFocus");
    GameApp* pApp = getApp();
    // Read on each focus gain, because callback returns to whichever mode was in use at that
    // moment.
    m_bWasFullscreen = pApp->isFullscreen();
    pauseAudio(pApp, true);
    m_fWaitLeft = kWaitSeconds;
    m_pButton->setVisible(false);
    pApp->showCursor(true);
}

void FullPauseDialog::update(float fDt) {
    if (m_fWaitLeft < 0.0f) {
        return;
    }
    m_fWaitLeft -= fDt;
    // With 0.01 s left and a step of 0.02 s the rest is -0.01, so the wait ends; a rest of exactly
    // 0 waits for the next update.
    if (m_fWaitLeft < 0.0f) {
        m_fWaitLeft = -1.0f;
        m_pButton->setVisible(true);
        m_pLabel->setText(getString("ToUnpause"));
    }
}

bool FullPauseDialog::onKeyDown(int nKey, int nModifiers) {
    // Enter without Alt takes the normal dialog path. Any other key, Alt+Enter included, resumes
    // at once, even while the button is still hidden.
    if (nKey == kKeyEnter && (nModifiers & kModAlt) == 0) {
        return QOXDialog::onKeyDown(nKey, nModifiers);
    }
    callback(kIdResume, 0);
    return true;
}

int FullPauseDialog::callback(int nId, int nData) {
    ORV_TRACE("FullPauseDialog::callback");
    // Once the dialog has ended, a further resume request must not switch the screen mode or the
    // audio again.
    if (nId != kIdResume || getState() == kStateEnded) {
        return 0;
    }
    GameApp* pApp = getApp();
    pApp->setFullscreen(m_bWasFullscreen);
    pauseAudio(pApp, false);
    endMode();
    return 0;
}
