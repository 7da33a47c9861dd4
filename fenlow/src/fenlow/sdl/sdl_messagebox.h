// SDLMessageBox: a message for the player, drawn with SDL and SDL_ttf: the caption in a title
// bar, the text wrapped to the box and an OK button. It draws over the window that is open (the
// game's own, after a failure during play, shaded behind the box) or, when none is, opens a small
// window of its own sized to the message. The player closes it with the button, Return, keypad
// Enter, Escape or the window's close box; SIGINT and SIGTERM close it too (the termination
// request, fenlow/platform/termination.h, which stays raised for what follows). Its font is a
// TrueType file of the system (DejaVu Sans from Debian's fonts-dejavu-core, or another common
// sans face), so that it works when the game's own data is what failed.
//
// Owns its font and whatever it had to start: SDL's video subsystem (with its window) and
// SDL_ttf; the destructor stops exactly those. Main thread only.
#pragma once

#include "fenlow/core/rect.h"

#include <functional>
#include <string>
#include <vector>

union SDL_Event;
typedef struct _TTF_Font TTF_Font;

class SDLMessageBox {
public:
    // Nothing is opened yet. Trailing blanks and line ends of the text are dropped.
    SDLMessageBox(const char* pCaption, const char* pText);
    // Closes the font; stops SDL_ttf and the video subsystem when this box started them (its own
    // window goes with the subsystem).
    ~SDLMessageBox();
    SDLMessageBox(const SDLMessageBox&) = delete;
    SDLMessageBox& operator=(const SDLMessageBox&) = delete;

    // Shows the message and returns when the player has closed it (or the termination request
    // has, see run); SDL's audio is paused meanwhile when it was playing. False, with nothing
    // shown, when there is no display a person can see (no video driver starts, or only SDL's
    // dummy driver), no window can be opened or no font is found. Fits
    // GameApp::setMessageBoxPresenter.
    static bool present(const char* pCaption, const char* pText);

    // Makes ready to draw: starts the video subsystem when needed, takes the open window or
    // opens one of its own, opens the font and lays the box out; drops the events queued so
    // far, so that nothing sent before the box appeared closes it. False when any of it fails.
    bool open();
    // Draws the box (the first time over an open window, the window is shaded first) and shows
    // it. Needs a successful open.
    void draw();
    // Handles one event; true when it closes the box: a key press of Return, keypad Enter or
    // Escape, a left button released on the OK button after it was pressed there, or the
    // window's close box. Pressing the button or an exposed window redraws.
    bool handleEvent(const SDL_Event& event);
    // Waits for events until one closes the box, or until the termination request is raised
    // (at once when it is already); the request is left raised.
    void run();

    // Where the box, its text and its button lie on the window's surface, in its pixels (after
    // open).
    const Rect& getBoxRect() const { return m_boxRect; }
    const Rect& getTextRect() const { return m_textRect; }
    const Rect& getButtonRect() const { return m_buttonRect; }
    // The lines of the text as they are drawn (after open).
    const std::vector<std::string>& getLines() const { return m_aLines; }
    // The box opened a window of its own (no window was open).
    bool hasOwnWindow() const { return m_bOwnWindow; }

    // Splits the text into lines no wider than nMaxWidth as fnWidth measures them: at line
    // feeds, then between words (blanks that begin a paragraph or fall between two wrapped
    // lines are dropped); a word wider
    // than a line is broken between characters, never inside a UTF-8 sequence. An empty text
    // gives no line.
    static std::vector<std::string> wrapText(const std::string& sText, int nMaxWidth,
                                             const std::function<int(const std::string&)>& fnWidth);
    // The first TrueType file of the candidate fonts that can be read; "" when none can.
    static std::string findFontFile();

private:
    // Width in pixels of the text in the current font style.
    int textWidth(const std::string& sText) const;
    // Computes the lines and the three rectangles for a surface of that size.
    void layOut(int nScreenW, int nScreenH, bool bOwnWindow);
    // Blits the text (UTF-8) in the colour at (x, y); bBold for the caption and the button.
    void drawText(const std::string& sText, int nX, int nY, unsigned char r, unsigned char g, unsigned char b,
                  bool bBold);

    std::string m_sCaption;            // shown in the title bar and as the window's caption
    std::string m_sText;               // the message
    std::vector<std::string> m_aLines; // the message wrapped to the box
    TTF_Font* m_pFont;                 // the system font; owned, null until open
    int m_nLineSkip;                   // pixels from one line to the next
    Rect m_boxRect;                    // the whole box on the surface
    Rect m_titleRect;                  // its title bar
    Rect m_textRect;                   // the area of the wrapped text
    Rect m_buttonRect;                 // the OK button
    bool m_bStartedVideo;              // this box started SDL's video subsystem
    bool m_bStartedTTF;                // this box started SDL_ttf
    bool m_bOwnWindow;                 // the window is this box's own
    bool m_bShaded;                    // the game's window was shaded behind the box already
    bool m_bButtonPressed;             // the left button went down on the OK button
    int m_nCursorBefore;               // SDL_ShowCursor's state before the box, restored after
};
