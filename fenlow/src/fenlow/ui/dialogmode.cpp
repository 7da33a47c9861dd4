/*
 * Builds modal dialogs from nested layout tables and turns a button or key into a result for the
 * target. The add operations make a sprite or label, add it to the mode and put it in a table
 * cell; centerOnScreen then measures the layout table and places everything. In CommonDialog the
 * Enter and Escape keys go through callback just as button ids do, which calls onYes, onNo, onOk
 * or onCancel, and these pass their stored result to answer. DlgYesNo fills its tables in the
 * constructor, DlgMessage in onStart.
 */
#include "fenlow/ui/dialogmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "fenlow/ui/uitable.h"
#include "orv2/error.h"

using ORV::SmartPtr;

// ---- DialogMode ----

DialogMode::DialogMode(bool bStopBelow) : m_nMaxLabelWidth(kDefaultMaxLabelWidth) {
    // The | binds tighter than the ?:, so the second choice is both flags together.
    addFlags(bStopBelow ? kDrawBelow : kDrawBelow | kUpdateBelow);
    m_pTable = new Table(this);
    m_pTable->setDrawFrame(true);
    m_pTable->setSize(1, 1);
}

DialogMode::~DialogMode() {
    m_pLabelFont = nullptr;
    m_pTable = nullptr;
}

void DialogMode::onStart() {
    addBackgroundShade(0.5f);
}

void DialogMode::onEnd() {
    m_pTable->setVisible(false);
}

void DialogMode::onGainFocus() {
    getApp()->showCursor(true);
    centerOnScreen(true);
}

SmartPtr<Table> DialogMode::getTable() {
    return m_pTable;
}

void DialogMode::centerOnScreen(bool) {
    ORV_TRACE("DialogMode::centerOnScreen");
    // The size read below is up to date only after a layout, so content added since the last one
    // must be laid out first.
    m_pTable->updateLayout();
    int nW = 0;
    int nH = 0;
    m_pTable->getSize(nW, nH);
    // A table 301 wide on an 800-wide screen goes to x = 499 / 2 = 249.
    m_pTable->setPosition((getApp()->getScreenWidth() - nW) / 2, (getApp()->getScreenHeight() - nH) / 2);
    m_pTable->setVisible(true);
    m_pTable->updateLayout();
}

void DialogMode::addImageTo(SmartPtr<Table> pTable, SmartPtr<Image> pImage, int nAlign) {
    SmartPtr<Sprite> pSprite(new Sprite(pImage, 0, 0, 0));
    addSprite(pSprite);
    pTable->addToCell(pSprite, nAlign);
}

void DialogMode::addNamedImageTo(SmartPtr<Table> pTable, const char* pImageName, int nAlign) {
    ORV_TRACE("DialogMode::addNamedImageTo");
    ORV::setTraceArg(pImageName);
    addImageTo(pTable, getApp()->getImage(pImageName), nAlign);
}

void DialogMode::addImage(SmartPtr<Image> pImage, int nAlign) {
    addImageTo(m_pTable, pImage, nAlign);
}

void DialogMode::addNamedImage(const char* pImageName, int nAlign) {
    addNamedImageTo(m_pTable, pImageName, nAlign);
}

SmartPtr<Label> DialogMode::addLabelTo(SmartPtr<Table> pTable, const char* pText, int nAlign) {
    ORV_TRACE("DialogMode::addLabelTo");
    SmartPtr<Label> pLabel(new Label(pText));
    // The font has to be set before the label is measured, since the wrap decision depends on the
    // width in that font.
    if (ORV::notNULL(m_pLabelFont)) {
        pLabel->setFont(m_pLabelFont);
    }
    Rect rect = pLabel->getScreenRect();
    // With the default maximum of 500, a label 500 wide keeps its own width and one of 501 is
    // wrapped.
    if (rect.right - rect.left > m_nMaxLabelWidth) {
        pLabel->setWidth(m_nMaxLabelWidth, true);
    }
    addSprite(pLabel);
    pTable->addToCell(pLabel, nAlign);
    return pLabel;
}

SmartPtr<Label> DialogMode::addLabel(const char* pText, int nAlign) {
    return addLabelTo(m_pTable, pText, nAlign);
}

SmartPtr<Label> DialogMode::addTextTo(SmartPtr<Table> pTable, const char* pKey, int nAlign) {
    ORV_TRACE("DialogMode::addTextTo");
    ORV::setTraceArg(pKey);
    GameApp* pApp = getApp();
    // Images are tried before strings, so a key that names both gives the image. Callers must then
    // be ready for the null label.
    if (pApp->imageExists(pKey)) {
        addNamedImageTo(pTable, pKey, nAlign);
        return nullptr;
    }
    const char* pText = pApp->hasString(pKey) ? pApp->getString(pKey) : pKey;
    return addLabelTo(pTable, pText, nAlign);
}

SmartPtr<Label> DialogMode::addText(const char* pKey, int nAlign) {
    return addTextTo(m_pTable, pKey, nAlign);
}

void DialogMode::setLabelFont(SmartPtr<Font> pFont) {
    m_pLabelFont = pFont;
}

void DialogMode::setFrameStyle(const char* pStyle) {
    m_pTable->setFrameStyle(pStyle);
}

// ---- CommonDialog ----

CommonDialog::CommonDialog(ICallbackTarget* pTarget)
    : DialogMode(true), m_nYesResult(-1), m_nNoResult(-1), m_nOkResult(-1), m_nCancelResult(-1),
      m_pTarget(pTarget) {
    SmartPtr<Table> pLayout = getTable();
    m_pContentTable = new Table(this);
    pLayout->newRow();
    pLayout->newCell(1);
    pLayout->addToCell(m_pContentTable, Table::kAlignLeft);
    m_pButtonTable = new Table(this);
    pLayout->newRow();
    pLayout->newCell(1);
    pLayout->addToCell(m_pButtonTable, Table::kAlignMiddle);
}

CommonDialog::~CommonDialog() {
    m_pButtonTable = nullptr;
    m_pContentTable = nullptr;
}

// The handlers are virtual, so a subclass that overrides one of them catches both the button and
// the key that stands for it.
int CommonDialog::callback(int nId, int) {
    switch (nId) {
    case kIdYes:
        onYes();
        break;
    case kIdNo:
        onNo();
        break;
    case kIdOk:
        onOk();
        break;
    case kIdCancel:
        onCancel();
        break;
    default:
        break;
    }
    return 0;
}

// A result of -1 counts as not offered. In a DlgYesNo with real results, Enter therefore answers
// yes, and Escape, finding no cancel result, answers no. Enter and Escape are not passed to
// DialogMode even when nothing is offered for them.
bool CommonDialog::onKeyDown(int nKey, int nModifiers) {
    if (nKey == kKeyEnter) {
        if (m_nYesResult != -1) {
            callback(kIdYes, 0);
            return true;
        }
        if (m_nOkResult != -1) {
            callback(kIdOk, 0);
            return true;
        }
        return false;
    }
    if (nKey == kKeyEscape) {
        if (m_nCancelResult != -1) {
            callback(kIdCancel, 0);
            return true;
        }
        if (m_nNoResult != -1) {
            callback(kIdNo, 0);
            return true;
        }
        return false;
    }
    return DialogMode::onKeyDown(nKey, nModifiers);
}

void CommonDialog::addNamedImage(const char* pImageName, int nAlign) {
    m_pContentTable->newRow();
    addNamedImageTo(m_pContentTable, pImageName, nAlign);
}

// Overridden so that labels go to the content table, each in a row of its own. addImage and
// addText are not overridden and still work on the layout table.
SmartPtr<Label> CommonDialog::addLabel(const char* pText, int nAlign) {
    m_pContentTable->newRow();
    return DialogMode::addLabelTo(m_pContentTable, pText, nAlign);
}

void CommonDialog::answer(int nResult) {
    // The dialog leaves the stack first, so that the target may start a mode of its own.
    endMode();
    // m_pTarget is read after endMode, so the dialog object must still exist when endMode returns.
    // A result of -1 closes the dialog without telling the target.
    if (nResult != -1 && m_pTarget != nullptr) {
        m_pTarget->callback(nResult, 0);
    }
}

void CommonDialog::onYes() {
    answer(m_nYesResult);
}

void CommonDialog::onNo() {
    answer(m_nNoResult);
}

void CommonDialog::onOk() {
    answer(m_nOkResult);
}

void CommonDialog::onCancel() {
    answer(m_nCancelResult);
}

SmartPtr<Table> CommonDialog::getContentTable() {
    return m_pContentTable;
}

SmartPtr<Table> CommonDialog::getButtonTable() {
    return m_pButtonTable;
}

void CommonDialog::addButton(SmartPtr<Button> pButton) {
    // DlgYesNo and DlgMessage have already called addControl for their buttons; the test keeps
    // such a button from being added twice.
    if (!isSpriteAdded(pButton)) {
        addControl(pButton);
    }
    m_pButtonTable->newCell(1);
    m_pButtonTable->addToCell(pButton, Table::kAlignMiddle);
}

// ---- DlgYesNo ----

DlgYesNo::DlgYesNo(ICallbackTarget* pTarget, const char* pText, int nYesResult, int nNoResult)
    : CommonDialog(pTarget) {
    m_nYesResult = nYesResult;
    m_nNoResult = nNoResult;
    if (pText != nullptr && pText[0] != '\0') {
        // The label is made during construction, so a later setLabelFont or setMaxLabelWidth does
        // not affect it, and it wraps at the default 500.
        addLabelTo(getContentTable(), pText, Table::kAlignLeft);
    }
    SmartPtr<Button> pYes(new Button("yes", kIdYes));
    addControl(pYes);
    addButton(pYes);
    SmartPtr<Button> pNo(new Button("no", kIdNo));
    addControl(pNo);
    addButton(pNo);
    centerOnScreen(true);
}

// ---- DlgMessage ----

DlgMessage::DlgMessage(ICallbackTarget* pTarget, const char* pText, int nOkResult) : CommonDialog(pTarget) {
    m_nOkResult = nOkResult;
    if (pText != nullptr && pText[0] != '\0') {
        m_sText = pText;
    }
}

void DlgMessage::onStart() {
    ORV_TRACE("DlgMessage::onStart");
    if (m_sText.length() > 0) {
        SmartPtr<Label> pLabel = addLabelTo(getContentTable(), m_sText.c_str(), Table::kAlignLeft);
        // Replaces the width addLabelTo may have set, so even a short message takes 600 pixels. It
        // must come before centerOnScreen, which sizes the dialog from it.
        pLabel->setWidth(kMessageWidth, true);
    }
    SmartPtr<Button> pOk(new Button("ok", kIdOk));
    addControl(pOk);
    addButton(pOk);
    centerOnScreen(true);
    // The base version adds the shade; an override that left out this call would show the dialog
    // without dimming the modes below.
    DialogMode::onStart();
}
