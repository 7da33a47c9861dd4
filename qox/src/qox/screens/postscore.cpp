/*
 * Runs a dialog that asks for a name and hands it, with a score and its proof code, to the
 * high-score page. onStart() loads the layout, looks up its items and gives them the ids that
 * callback() later switches on. Typing a name toggles the post button, and posting saves the name
 * before the page opens. The item pointers are null until onStart() has run, so callback() and
 * post() depend on it.
 */
#include "qox/screens/postscore.h"

#include "qox/app/qoxplayer.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/links.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/editbox.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uiloader.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::SmartPtr;
using ORV::String;

PostScoreMode::PostScoreMode(int nScore, const char* pProofCode, QOXPlayer* pPlayer)
    : QOXDialog(), m_nScore(nScore), m_sProofCode(pProofCode != nullptr ? pProofCode : ""),
      m_pPlayer(pPlayer) {}

PostScoreMode::~PostScoreMode() {
    GameApp::log("B: <PSM\n");
}

template <class T>
SmartPtr<T> PostScoreMode::requireItem(const char* pName) {
    SmartPtr<IVisualObject> pItem = getTable()->findItem(pName);
    // The cast gives null both for an item that was not found and for one of another type, so a
    // single test covers the two errors.
    T* pTyped = dynamic_cast<T*>(pItem.get());
    if (pTyped == nullptr) {
        ORV_THROW(
            ORV::FatalErrorException,
            String::format("%s : item '%s' is missing or of the wrong type", kLayoutFile, pName).c_str());
    }
    return SmartPtr<T>(pTyped);
}

void PostScoreMode::onStart() {
    ORV_TRACE("PostScoreMode::onStart");
    GameApp* pApp = getApp();
    GameApp::log("B: >PSM\n");
    // The picture has to be registered before loadUILayout(), since the layout may refer to it by
    // name. It stays with the application, so a later dialog finds it and skips this step.
    if (!pApp->imageExists(kEditBackImage)) {
        SmartPtr<Image> pBack = createImage(150, 28, 0);
        pBack->setInsPoint(0, 3);
        pBack->setAlpha(128);
        pApp->addImage(kEditBackImage, pBack, false);
    }
    loadUILayout(this, kLayoutFile, getTable());

    m_pNameEdit = requireItem<EditBox>("PostName");
    // Shadow and colours are changed on a copy, which leaves the font object the edit box had
    // before as it was.
    SmartPtr<Font> pFont = m_pNameEdit->getFont()->clone();
    pFont->setShadow(true);
    pFont->setColor(Color(255, 255, 255, 255));
    pFont->setShadowColor(Color(0, 0, 0, 255));
    m_pNameEdit->setFont(pFont);
    // The default goes into the player record itself, not just into the box, so it remains there
    // after Cancel; saving to disk happens in post().
    if (m_pPlayer != nullptr && m_pPlayer->m_sPostName.length() == 0) {
        m_pPlayer->m_sPostName = m_pPlayer->getName();
    }
    m_pNameEdit->setText(m_pPlayer != nullptr ? m_pPlayer->m_sPostName.c_str() : "");
    m_pNameEdit->setId(kIdNameChanged);
    m_pNameEdit->setFocus();

    m_pPostButton = requireItem<Button>("BtnPost");
    m_pPostButton->setId(kIdPost);
    // Sets the starting state directly, because callback() updates the button only when a name
    // change is reported.
    m_pPostButton->setEnabled(m_pNameEdit->getText().length() > 0);
    requireItem<Button>("BtnCancel")->setId(kIdCancel);
    m_pScoreLabel = requireItem<Label>("TotalScore");
    m_pScoreLabel->setText(String::format("$%d", m_nScore).c_str());
}

// The name "A&B" with score 120 and code "x" gives "name=A%26B&score=120&code=x". The score is
// plain decimal output and needs no encoding.
String PostScoreMode::buildQuery(const char* pName, int nScore, const char* pProofCode) {
    return String("name=") + encodeURLComponent(pName) + "&score=" + String::format("%d", nScore) +
           "&code=" + encodeURLComponent(pProofCode);
}

void PostScoreMode::post() {
    ORV_TRACE("PostScoreMode::post");
    String sName = m_pNameEdit->getText();
    // The disabled button is not the only guard: a kIdPost that arrives with an empty name leaves
    // the dialog open and saves nothing.
    if (sName.length() == 0) {
        return;
    }
    if (m_pPlayer != nullptr) {
        m_pPlayer->m_sPostName = sName;
        getProfileManager()->saveProfiles();
        getApp()->writeSettings();
    }
    openHighScorePage(buildQuery(sName.c_str(), m_nScore, m_sProofCode.c_str()).c_str());
    endMode();
}

int PostScoreMode::callback(int nId, int nData) {
    ORV_TRACE("PostScoreMode::callback");
    // An answer that arrives after the dialog has ended is dropped, so one score does not open the
    // page twice.
    if (getState() == kStateEnded) {
        return 0;
    }
    switch (nId) {
    case kIdPost:
        post();
        break;
    case kIdCancel:
        endMode();
        break;
    case kIdNameChanged:
        m_pPostButton->setEnabled(m_pNameEdit->getText().length() > 0);
        break;
    default:
        break;
    }
    return 0;
}
