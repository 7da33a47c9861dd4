// DialogMode, CommonDialog, DlgYesNo and DlgMessage: the modal dialogs of the interface.
//
// A DialogMode is a mode that lies over the modes below it (drawn, and either frozen or still
// ticked), dims them with a half-transparent shade when it starts, and arranges its content in
// one layout Table, framed by the theme and centred on the screen whenever the dialog becomes
// the topmost mode. Its "add" operations put an image, a label or a string-table text into a
// cell of a table (the layout table or one nested in it); the caller starts the rows and cells.
// The dialog owns its tables; the sprites, labels and buttons it creates belong to the mode's
// layers and are referenced by the table cells.
//
// A CommonDialog is a message box: a content table (first row of the layout table) and a
// button table (second row), four results (yes, no, ok, cancel; -1 for one the dialog does not
// offer) that its buttons (ids 1 ok, 2 yes, 3 cancel, 4 no) and the Enter and Escape keys map
// to, and a borrowed target that is told the chosen result after the dialog has ended. The
// target must outlive the dialog's last callback; it may start a new mode from that callback.
//
// DlgYesNo asks a question with "yes" and "no"; DlgMessage shows a message with "ok". Button
// captions are string-table keys (the theme's button renderer looks them up).
//
// Dialogs are made with new and handed to GameApp::startMode, which owns them from then on.
// Main thread only; needs the application and its theme.
#pragma once

#include "fenlow/app/gamemode.h"
#include "fenlow/ui/label.h"
#include "orv2/refcount.h"
#include "orv2/str.h"

class Button;
class Font;
class Image;
class Table;

class DialogMode : public GameMode {
public:
    // Labels wider than this are wrapped to it unless setMaxLabelWidth says otherwise.
    static constexpr int kDefaultMaxLabelWidth = 500;

    // With bStopBelow the modes below are drawn but not ticked (draw-below), else drawn and
    // ticked (draw-below and update-below). A new framed 1 x 1 layout table owned by this mode.
    explicit DialogMode(bool bStopBelow);
    // Releases the label font and the layout table; the mode's sprites go with the mode.
    ~DialogMode() override;

    // The 0.5 background shade; dialogs call it before or after building their content.
    void onStart() override;
    // Hides the layout table (the sprites stay until the mode is deleted).
    void onEnd() override;
    // Shows the mouse cursor, then centerOnScreen.
    void onGainFocus() override;

    // The layout table.
    virtual ORV::SmartPtr<Table> getTable();
    // Lays out the layout table, places it in the middle of the screen (the odd pixel dropped
    // toward the top left), shows it and places its children again. The flag is not used.
    virtual void centerOnScreen(bool bUnused);
    // A new sprite of the image, added to the mode and to the table's current cell.
    virtual void addImageTo(ORV::SmartPtr<Table> pTable, ORV::SmartPtr<Image> pImage, int nAlign);
    // The application's image of that name, as addImageTo; an unknown name fails as
    // GameApp::getImage does.
    virtual void addNamedImageTo(ORV::SmartPtr<Table> pTable, const char* pImageName, int nAlign);
    // addImageTo / addNamedImageTo on the layout table.
    virtual void addImage(ORV::SmartPtr<Image> pImage, int nAlign);
    virtual void addNamedImage(const char* pImageName, int nAlign);
    // A new label of the text (in the label font when one is set), wrapped to the maximum
    // label width when strictly wider, added to the mode and to the table's current cell.
    virtual ORV::SmartPtr<Label> addLabelTo(ORV::SmartPtr<Table> pTable, const char* pText, int nAlign);
    // addLabelTo on the layout table.
    virtual ORV::SmartPtr<Label> addLabel(const char* pText, int nAlign);
    // A key that names an image puts that image in the cell and gives a null label; else a
    // label of the key's string-table text (the key itself when the table lacks it).
    virtual ORV::SmartPtr<Label> addTextTo(ORV::SmartPtr<Table> pTable, const char* pKey, int nAlign);
    // addTextTo on the layout table.
    virtual ORV::SmartPtr<Label> addText(const char* pKey, int nAlign);

    // The wrap width of labels added from now on.
    void setMaxLabelWidth(int nWidth) { m_nMaxLabelWidth = nWidth; }
    int getMaxLabelWidth() const { return m_nMaxLabelWidth; }
    // The font of labels added from now on; null leaves them the label's default font.
    void setLabelFont(ORV::SmartPtr<Font> pFont);
    // The theme frame style of the layout table.
    void setFrameStyle(const char* pStyle);

private:
    ORV::SmartPtr<Table> m_pTable;    // the layout table; owned
    int m_nMaxLabelWidth;             // wrap width of added labels, pixels
    ORV::SmartPtr<Font> m_pLabelFont; // font of added labels; null the label's default
};

class CommonDialog : public DialogMode {
public:
    // Button ids, which are also the ids of the dialog's own callback.
    enum ButtonId { kIdOk = 1, kIdYes = 2, kIdCancel = 3, kIdNo = 4 };
    // Keys the dialog maps (SDL key symbols).
    enum Key { kKeyEnter = 13, kKeyEscape = 27 };

    // Stops the modes below; every result -1; the content table and the button table (centred)
    // as the two rows of the layout table. The target may be null.
    explicit CommonDialog(ICallbackTarget* pTarget);
    ~CommonDialog() override;

    // 2 yes, 4 no, 1 ok, 3 cancel; other ids are ignored. Returns 0.
    int callback(int nId, int nData) override;
    // Enter answers yes when offered, else ok; Escape cancel when offered, else no; true when
    // answered. Everything else is not handled (false).
    bool onKeyDown(int nKey, int nModifiers) override;
    // A new row of the content table, then the image there.
    void addNamedImage(const char* pImageName, int nAlign) override;
    // A new row of the content table, then DialogMode's label there.
    ORV::SmartPtr<Label> addLabel(const char* pText, int nAlign) override;

    // Each ends the dialog, then, when its result is not -1 and there is a target, sends the
    // target callback(result, 0). Ending a dialog that is not the topmost mode throws
    // FatalErrorException (GameMode::endMode).
    virtual void onYes();
    virtual void onNo();
    virtual void onOk();
    virtual void onCancel();
    virtual ORV::SmartPtr<Table> getContentTable();
    virtual ORV::SmartPtr<Table> getButtonTable();
    // Adds the button to the mode's controls unless it is already a sprite of the mode, then
    // into a new cell of the button table (buttons stand side by side in the order added).
    virtual void addButton(ORV::SmartPtr<Button> pButton);

    void setYesResult(int nResult) { m_nYesResult = nResult; }
    void setNoResult(int nResult) { m_nNoResult = nResult; }
    void setOkResult(int nResult) { m_nOkResult = nResult; }
    void setCancelResult(int nResult) { m_nCancelResult = nResult; }
    int getYesResult() const { return m_nYesResult; }
    int getNoResult() const { return m_nNoResult; }
    int getOkResult() const { return m_nOkResult; }
    int getCancelResult() const { return m_nCancelResult; }
    ICallbackTarget* getTarget() const { return m_pTarget; }

protected:
    // endMode, then the target hears the result unless it is -1 or there is no target.
    void answer(int nResult);

    int m_nYesResult;                     // sent for yes; -1 none
    int m_nNoResult;                      // sent for no; -1 none
    int m_nOkResult;                      // sent for ok; -1 none
    int m_nCancelResult;                  // sent for cancel; -1 none
    ICallbackTarget* m_pTarget;           // receives the result; borrowed; may be null
    ORV::SmartPtr<Table> m_pContentTable; // texts and images; first row of the layout table
    ORV::SmartPtr<Table> m_pButtonTable;  // one cell per button; second row
};

class DlgYesNo : public CommonDialog {
public:
    // The text (none when null or empty) above a "yes" and a "no" button, laid out at once.
    DlgYesNo(ICallbackTarget* pTarget, const char* pText, int nYesResult, int nNoResult);
    ~DlgYesNo() override {}
};

class DlgMessage : public CommonDialog {
public:
    // Keeps a copy of the text (none when null or empty); the content is built at the start.
    DlgMessage(ICallbackTarget* pTarget, const char* pText, int nOkResult);
    ~DlgMessage() override {}

    // The message wrapped at a fixed 600 pixels, an "ok" button, centred; then the shade.
    void onStart() override;

    // Width of the message, whatever its length.
    static constexpr int kMessageWidth = 600;

private:
    ORV::String m_sText; // the message; empty for none
};
