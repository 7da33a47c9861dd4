// QOXDialog: the base of the game's dialogs (day statistics, week goal, tutorial, power-up
// information, ...). It is a DialogMode whose labels added through addLabel wear the game's text
// style: black text with an orange shadow, in a copy of the dialog's label font. Labels added
// with addLabelTo directly, titles and buttons keep the plain style. Adds no fields.
#pragma once

#include "fenlow/ui/dialogmode.h"

class QOXDialog : public DialogMode {
public:
    // The text colour and the shadow colour of the game's dialog labels.
    static const Color kTextColor;
    static const Color kShadowColor;

    // DialogMode with bStopBelow (the modes below are drawn but not ticked).
    explicit QOXDialog(bool bStopBelow);
    // DialogMode with true.
    QOXDialog();
    ~QOXDialog() override;

    // The one application, GameApp::get.
    GameApp* getApp() override;
    // DialogMode::addLabelTo unchanged.
    ORV::SmartPtr<Label> addLabelTo(ORV::SmartPtr<Table> pTable, const char* pText, int nAlign) override;
    // DialogMode::addLabel, then the label gets a copy of its font with a shadow, black text and
    // the orange shadow colour.
    ORV::SmartPtr<Label> addLabel(const char* pText, int nAlign) override;

    // The label gets a copy of its font in the game's dialog style (see addLabel).
    static void applyLabelStyle(Label& label);
    // Enter, Space and keypad Enter: the keys that answer OK in the game's dialogs.
    static bool isOkKey(int nKey);

protected:
    // Ends the dialog when the dialog inactivity timer reports expiry (it never does in this
    // game); the dialogs that wait for the player call it every update.
    void endOnInactivity(float fDt);
    // An OK key (isOkKey) answers the dialog as its OK button does: callback with the button's
    // id nOkId. Every key then goes to DialogMode, whose answer is returned. The dialogs those
    // keys close call it from onKeyDown.
    bool answerOkKeys(int nKey, int nModifiers, int nOkId);
};
