// GameOptionsDialog: the engine's options dialog. Sliders for the sound-effect and music
// volumes, a choice between fullscreen and a window, a choice of colour depth (16, 24 or 32 bits
// per pixel), and either "continue" and "exit" buttons (opened as a pause menu by a mode that
// wants the answer) or a single "OK" button. Every change takes effect at once; a display change
// the video driver refuses is answered with a message, and the radio buttons always show the
// driver's actual state. A section mask chooses the parts shown (title, volumes, display,
// depth). The game derives its own options dialog from it and adds rows and buttons to the
// tables it exposes.
//
// Texts are string-table keys ("GOD_GameOptions", "GOD_SoundVolume", "GOD_MusicVolume",
// "GOD_FullScreen", "GOD_Windowed", "GOD_16BPP", "GOD_24BPP", "GOD_32BPP", "GOD_BtnContinue",
// "GOD_BtnExit", "GOD_BtnOK", "GOD_CantToggle"). A depth the driver takes is written to the
// setting "BPP"; volumes go to the application, which stores them when it ends.
//
// The dialog is the callback target of all its controls. It owns its tables, sliders, radio
// groups and test sound; the notify target is borrowed. Main thread only.
#pragma once

#include "fenlow/ui/dialogmode.h"
#include "fenlow/ui/radiobutton.h"
#include "fenlow/ui/slider.h"

class Sample;

class GameOptionsDialog : public DialogMode {
public:
    // Section mask bits.
    enum Section { kSectionDisplay = 1, kSectionDepth = 2, kSectionVolumes = 4, kSectionTitle = 8 };
    // Ids of the controls, which are also the ids of the dialog's callback.
    enum ControlId {
        kIdContinue = 0,   // "GOD_BtnContinue", or "GOD_BtnOK" without a target
        kIdExit = 1,       // "GOD_BtnExit", only with a target
        kIdSound = 2,      // sound-effect volume slider, 0..255
        kIdMusic = 3,      // music volume slider, 0..255
        kIdFullscreen = 7, // "GOD_FullScreen" radio button
        kIdWindowed = 8,   // "GOD_Windowed"
        kId16Bits = 9,     // "GOD_16BPP"
        kId24Bits = 10,    // "GOD_24BPP"
        kId32Bits = 11     // "GOD_32BPP"
    };

    // Stops the modes below. The target (may be null) hears nContinueResult for continue and
    // nExitResult for exit. Sections title, volumes and display (13). The layout table is named
    // "GameOptionsDialog", the controls table "GOD::Controls".
    GameOptionsDialog(ICallbackTarget* pTarget, int nContinueResult, int nExitResult);
    ~GameOptionsDialog() override;

    // Section mask; before the dialog starts.
    void setSections(int nMask) { m_nSections = nMask; }
    int getSections() const { return m_nSections; }
    // Played whenever the sound volume changes; null for none.
    void setTestSound(ORV::SmartPtr<Sample> pSample);
    // For subclasses, which add rows and buttons after the content is built.
    ORV::SmartPtr<Table> getControlsTable() const { return m_pControlsTable; }
    ORV::SmartPtr<Table> getButtonsTable() const { return m_pButtonsTable; }
    ORV::SmartPtr<HSlider> getSoundSlider() const { return m_pSoundSlider; }
    ORV::SmartPtr<HSlider> getMusicSlider() const { return m_pMusicSlider; }
    RadioGroup& getDisplayGroup() { return m_rgDisplay; }
    RadioGroup& getDepthGroup() { return m_rgDepth; }
    // The radio buttons follow the video driver: the depth buttons the bits per pixel, the
    // display buttons the fullscreen state.
    void refreshRadios();

    // Continue and exit end the dialog and tell the target (exit needs one: "Assertion failed :
    // m_pNotifyMode"); the sliders set the volumes (the sound one plays the test sound); the
    // radio buttons ask the video driver for their display or depth, answered with the
    // "GOD_CantToggle" message when the driver stays as it was. Other ids do nothing (for
    // subclasses). Returns 0.
    int callback(int nId, int nData) override;
    // Builds the content of the sections (see the section mask), centred.
    void onStart() override;
    // Leaves the layout table as it is: the sprites go when the application deletes the dialog.
    void onEnd() override {}
    // Background loading goes on; the radio buttons follow the driver.
    void update(float fDt) override;

private:
    // A row of the volumes table: the caption and a 0..255 slider of the id at the value.
    ORV::SmartPtr<HSlider> addVolumeRow(ORV::SmartPtr<Table> pVolume, const char* pKey, int nId, int nValue);
    // A table of radio buttons side by side, each appended to the group and checked as given.
    ORV::SmartPtr<Table> addRadioRow(const char* pName, RadioGroup& group, const char* const* pKeys,
                                     const int* pIds, const bool* pChecked, int nCount);
    // The "GOD_CantToggle" message over the dialog.
    void showRefusal();

    ICallbackTarget* m_pNotifyMode;        // hears continue and exit; borrowed; may be null
    int m_nExitResult;                     // sent for exit
    int m_nContinueResult;                 // sent for continue
    ORV::SmartPtr<Table> m_pControlsTable; // every control; "GOD::Controls"
    ORV::SmartPtr<Table> m_pButtonsTable;  // the buttons; "GOD::Buttons"; made with the content
    ORV::SmartPtr<HSlider> m_pMusicSlider; // id 3
    ORV::SmartPtr<HSlider> m_pSoundSlider; // id 2
    ORV::SmartPtr<Sample> m_pTestSound;    // played on sound volume changes; may be null
    RadioGroup m_rgDisplay;                // fullscreen (7), windowed (8)
    RadioGroup m_rgDepth;                  // 16 (9), 24 (10), 32 (11) bits per pixel
    int m_nSections;                       // Section bits
};
