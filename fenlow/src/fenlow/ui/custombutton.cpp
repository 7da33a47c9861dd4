/*
 * Finds and loads the four state images of the push and toggle buttons. The constructors that take
 * names build an array of four and pass it to setImageNames, which loads each image and hands them
 * to setImages; those that take images call setImages directly. The base-name constructors first
 * probe for existing images, settling the normal name before the others because it is their
 * fallback.
 */
#include "fenlow/ui/custombutton.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"

#include <initializer_list>

using ORV::SmartPtr;
using ORV::String;

// The array is indexed by button state, and its order must match the argument order of setImages:
// normal, pushed, highlighted, disabled.
template <class ButtonBase>
void StateImageButton<ButtonBase>::setImageNames(const String lNames[4]) {
    SmartPtr<Image> images[4];
    for (int i = 0; i < 4; ++i) {
        images[i] = GameApp::get()->getImage(lNames[i].c_str());
    }
    setImages(images[0], images[1], images[2], images[3]);
}

// The template's body is in this source file, so other files can link only to the instantiations
// made here; a further button class needs its own line.
template class StateImageButton<Button>;
template class StateImageButton<ToggleButton>;

namespace {

// The first base name + suffix that names an existing image; sFallback when none does, or the
// last candidate tried when the fallback is empty.
String firstExisting(const String& sBase, std::initializer_list<const char*> suffixes,
                     const String& sFallback) {
    // Declared outside the loop so that the last name tried is still there for the return below.
    // The order of the suffixes is their priority: with both "okdn" and "okdown" present, base
    // "ok" gives "okdn".
    String sCandidate;
    for (const char* pSuffix : suffixes) {
        sCandidate = sBase + pSuffix;
        if (GameApp::get()->imageExists(sCandidate.c_str())) {
            return sCandidate;
        }
    }
    return sFallback != "" ? sFallback : sCandidate;
}

// Lets callers pass a null name, which goes on as an empty one.
String textOf(const char* pText) {
    return String(pText != nullptr ? pText : "");
}

} // namespace

// ---- CustomButton ----

CustomButton::CustomButton(int nId, SmartPtr<Image> pNormal, SmartPtr<Image> pPushed,
                           SmartPtr<Image> pHighlighted, SmartPtr<Image> pDisabled)
    : StateImageButton<Button>(nId) {
    // Called from the constructor body, when the StateImageButton part is complete, so a
    // createImage call made while rendering reaches its override.
    setImages(pNormal, pPushed, pHighlighted, pDisabled);
}

CustomButton::CustomButton(int nId, const char* pNormal, const char* pPushed, const char* pHighlighted,
                           const char* pDisabled)
    : StateImageButton<Button>(nId) {
    const String lNames[4] = {textOf(pNormal), textOf(pPushed), textOf(pHighlighted), textOf(pDisabled)};
    setImageNames(lNames);
}

CustomButton::CustomButton(int nId, const char* pBaseName) : StateImageButton<Button>(nId) {
    ORV_TRACE("CustomButton::CustomButton");
    ORV::setTraceArg(pBaseName);
    String sBase = textOf(pBaseName);
    String lNames[4];
    // The empty suffix comes first, so an image named exactly like the base wins over the "up" and
    // "normal" variants. With no fallback given, a base "ok" without any match yields "oknormal".
    lNames[kNormal] = firstExisting(sBase, {"", "up", "normal"}, "");
    lNames[kPushed] = firstExisting(sBase, {"dn", "down", "pressed", "pushed"}, lNames[kNormal]);
    lNames[kHighlighted] = firstExisting(sBase, {"o", "high", "highlight"}, lNames[kNormal]);
    lNames[kDisabled] = firstExisting(sBase, {"grey", "gray", "disabled"}, lNames[kNormal]);
    setImageNames(lNames);
}

// ---- CustomToggleButton ----

CustomToggleButton::CustomToggleButton(int nId, SmartPtr<Image> pNormal, SmartPtr<Image> pPushed,
                                       SmartPtr<Image> pHighlighted, SmartPtr<Image> pDisabled)
    : StateImageButton<ToggleButton>(nId) {
    setImages(pNormal, pPushed, pHighlighted, pDisabled);
}

CustomToggleButton::CustomToggleButton(int nId, const char* pNormal, const char* pPushed,
                                       const char* pHighlighted, const char* pDisabled)
    : StateImageButton<ToggleButton>(nId) {
    const String lNames[4] = {textOf(pNormal), textOf(pPushed), textOf(pHighlighted), textOf(pDisabled)};
    setImageNames(lNames);
}

CustomToggleButton::CustomToggleButton(int nId, const char* pBaseName) : StateImageButton<ToggleButton>(nId) {
    ORV_TRACE("CustomToggleButton::CustomToggleButton");
    ORV::setTraceArg(pBaseName);
    String sBase = textOf(pBaseName);
    String lNames[4];
    // Unlike in CustomButton, the normal name is not probed: it is taken as it is, and a missing
    // image shows up only when setImageNames loads it.
    lNames[kNormal] = sBase + "normal";
    lNames[kPushed] = firstExisting(sBase, {"pushed"}, lNames[kNormal]);
    lNames[kHighlighted] = firstExisting(sBase, {"highlight"}, lNames[kNormal]);
    lNames[kDisabled] = firstExisting(sBase, {"disabled"}, lNames[kNormal]);
    setImageNames(lNames);
}
