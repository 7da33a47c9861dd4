/*
 * Shows a small framed table with a turning clock, a caption picture and, if there is one, a tip,
 * while other work goes on. onStart builds and centres the table, and update advances the clock by
 * swapping the picture of one sprite. finish only sets a flag; the mode ends itself in a later
 * update.
 */
#include "qox/screens/loadingdialog.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/theme.h"
#include "qox/app/qoxdialog.h"

namespace {
// Active, drawing and ticking the modes below (visible is added by QOXMode).
constexpr int kLoadingFlags = 13;
constexpr int kZ = 10000;
} // namespace

LoadingDialog::LoadingDialog(const char* pTextImage)
    : QOXMode(kLoadingFlags), m_sTextImage(pTextImage != nullptr ? pTextImage : "text_loading") {}

LoadingDialog::~LoadingDialog() {
    m_pClockHand = nullptr;
    m_pTable = nullptr;
}

ORV::SmartPtr<Image> LoadingDialog::copyOf(const char* pName) {
    // The insertion point is changed on a clone, so the loaded picture keeps its own. At 0, 0 the
    // picture lies by its top left corner, and every clock frame lands on the same spot.
    ORV::SmartPtr<Image> pImage = getImage(pName)->clone();
    pImage->setInsPoint(0, 0);
    return pImage;
}

void LoadingDialog::onStart() {
    GameApp* pApp = getApp();
    addBackgroundShade(0.5f);
    pApp->showCursor(false);
    m_pTable = new Table(this);
    m_pTable->setDrawFrame(true);
    m_pTable->newCell(1);
    m_pClockHand = addSprite(new Sprite(copyOf("clock_0"), 0, 0, 0));
    m_pTable->addToCell(m_pClockHand, Table::kAlignRight | Table::kAlignVCenter);
    // Goes into the same cell with the same alignment as the hand, so the two pictures lie on top
    // of each other.
    m_pTable->addToCell(addSprite(new Sprite(copyOf("clock"), 0, 0, 0)),
                        Table::kAlignRight | Table::kAlignVCenter);
    m_pTable->newCell(1);
    m_pTable->addToCell(addSprite(new Sprite(m_sTextImage.c_str(), 0, 0, 0)), Table::kAlignMiddle);
    // Without a theme (tools and tests) there is no font for the tip line.
    if (m_sTip.length() > 0 && pApp->getTheme()) {
        m_pTable->newRow();
        m_pTable->newCell(2);
        ORV::SmartPtr<Label> pLabel(new Label(m_sTip.c_str(), 0, 0, 0, 300, true));
        pLabel->setLines(3);
        ORV::SmartPtr<Font> pFont = pLabel->getFont()->clone();
        pFont->setColor(QOXDialog::kTextColor);
        pFont->setShadow(true);
        pFont->setShadowColor(QOXDialog::kShadowColor);
        pLabel->setFont(pFont);
        addSprite(pLabel);
        m_pTable->addToCell(pLabel, Table::kAlignMiddle);
    }
    // The size is known only after a layout, and the position depends on the size: a table 300
    // wide on a 640 screen goes to x 170. The second layout below places the contents at the new
    // position.
    m_pTable->updateLayout();
    int nW = 0, nH = 0;
    m_pTable->getSize(nW, nH);
    m_pTable->setPosition((pApp->getScreenWidth() - nW) / 2, (pApp->getScreenHeight() - nH) / 2);
    m_pTable->setZ(kZ);
    m_pTable->setVisible(true);
    m_pTable->updateLayout();
    m_fClockTime = 0.0f;
}

void LoadingDialog::finish() {
    m_bDone = true;
    getApp()->showCursor(true);
}

void LoadingDialog::update(float fDt) {
    // The flag stays set, so a finish that comes before the mode is running takes effect on the
    // first update that finds it running.
    if (m_bDone && getState() == kStateRunning) {
        endMode();
    }
    getApp()->showCursor(false);
    m_fClockTime -= fDt;
    if (m_fClockTime < 0.0f) {
        // The timer restarts at 0.1 s without carrying over the excess, so a long frame of 0.5 s
        // still moves the clock by one picture.
        m_fClockTime = 0.1f;
        // The pictures run from clock_0 to clock_20; after 20 the remainder leads back to 0.
        m_nClockFrame = (m_nClockFrame + 1) % 21;
        m_pClockHand->setImage(copyOf(ORV::String::format("clock_%d", m_nClockFrame).c_str()));
    }
}
