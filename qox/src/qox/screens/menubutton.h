// QOXMenuSelection: the large picture button of the main menu's workplace and day-length
// choices. A layout table whose one cell holds a big button (the images "bigbutton_active",
// "bigbutton_pushed" and "bigbutton_highlight") and, as a second layer centred over it, a content
// table that the menu fills with a title and a picture. A click anywhere on the button raises its
// id through the button's callback, to the owner mode.
//
// The button is a control of the owner mode; the content table's objects are the owner's sprites.
// Main thread only.
#pragma once

#include "fenlow/ui/uitable.h"

class CustomButton;

class QOXMenuSelection : public Table {
public:
    // The button (id nId) is added to the owner as a control and laid in this table's cell,
    // middle-aligned; the empty content table goes over it, middle-aligned. Without images the
    // button has none (the menu always asks for them).
    QOXMenuSelection(GameMode* pOwner, int nId, bool bWithImages);
    ~QOXMenuSelection() override;

    // The table laid over the button, for the caller to fill.
    ORV::SmartPtr<Table> getContentTable() const { return m_pContent; }
    ORV::SmartPtr<CustomButton> getButton() const { return m_pButton; }

private:
    ORV::SmartPtr<Table> m_pContent;       // over the button, centred on it
    ORV::SmartPtr<CustomButton> m_pButton; // the big button
};
