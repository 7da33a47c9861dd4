/*
 * Shows a modal message box drawn straight onto the SDL 1.2 video surface, over the running game's
 * window or in a window made to the message's size. present builds the box, opens it, paints it
 * and blocks in run until handleEvent reports that it was closed. open needs a font before layOut
 * can wrap and measure the text; the rectangles layOut stores then serve both draw and the mouse
 * tests. The object records which SDL parts it started itself, and its destructor shuts down just
 * those. A false result from present means that no message was shown.
 */
#include "fenlow/sdl/sdl_messagebox.h"

#include "fenlow/platform/termination.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Fonts tried in turn: DejaVu Sans where Debian's fonts-dejavu-core puts it, then where other
// systems do, then other common free sans faces.
const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
};
const int kPointSize = 14;
// Pixels between the box's edge and its contents, and between its parts.
const int kPadding = 16;
// Widest text line, and the narrowest box.
const int kMaxTextWidth = 480;
// Applies before the limit to the game window's width in layOut, so a window narrower than this
// still gets a box that fits.
const int kMinBoxWidth = 320;
// Free pixels kept around a box drawn over the game's window.
const int kScreenMargin = 12;
const int kMinButtonWidth = 88;
const char* const kButtonLabel = "OK";
// Milliseconds between two looks at the event queue while it is empty (SDL_WaitEvent's own).
const int kWaitStepMs = 10;

// A byte that continues a UTF-8 sequence.
bool isContinuation(unsigned char c) {
    // The top two bits of such a byte are 10: 0xA9, the second byte of an e with acute accent (C3
    // A9), gives 0x80, while the lead byte C3 gives 0xC0.
    return (c & 0xC0) == 0x80;
}

// Fills the rectangle (left, top inclusive; right, bottom exclusive) in the colour.
void fill(SDL_Surface* pScreen, const Rect& r, unsigned char red, unsigned char green, unsigned char blue) {
    SDL_Rect area = {static_cast<Sint16>(r.left), static_cast<Sint16>(r.top),
                     static_cast<Uint16>(r.getWidth()), static_cast<Uint16>(r.getHeight())};
    SDL_FillRect(pScreen, &area, SDL_MapRGB(pScreen->format, red, green, blue));
}

// A one-pixel frame inside the rectangle.
void frame(SDL_Surface* pScreen, const Rect& r, unsigned char red, unsigned char green, unsigned char blue) {
    // The right and bottom strips start at right - 1 and bottom - 1 because those edges are
    // exclusive; the frame therefore never paints outside the rectangle.
    fill(pScreen, Rect(r.left, r.top, r.right, r.top + 1), red, green, blue);
    fill(pScreen, Rect(r.left, r.bottom - 1, r.right, r.bottom), red, green, blue);
    fill(pScreen, Rect(r.left, r.top, r.left + 1, r.bottom), red, green, blue);
    fill(pScreen, Rect(r.right - 1, r.top, r.right, r.bottom), red, green, blue);
}

bool contains(const Rect& r, int nX, int nY) {
    // Same edge rule as fill, so the clickable area is exactly the painted one: with left 10 and
    // right 98, x = 97 hits and x = 98 misses.
    return nX >= r.left && nX < r.right && nY >= r.top && nY < r.bottom;
}

} // namespace

SDLMessageBox::SDLMessageBox(const char* pCaption, const char* pText)
    : m_sCaption(pCaption != nullptr ? pCaption : ""), m_sText(pText != nullptr ? pText : ""),
      m_pFont(nullptr), m_nLineSkip(0), m_bStartedVideo(false), m_bStartedTTF(false), m_bOwnWindow(false),
      m_bShaded(false), m_bButtonPressed(false), m_nCursorBefore(SDL_ENABLE) {
    // Trailing blanks and line ends are cut so that they add no empty lines above the button.
    // "Hi\n" has its last visible character at 1 and is erased from 2; a text of blanks alone
    // becomes empty.
    size_t nEnd = m_sText.find_last_not_of(" \t\r\n");
    m_sText.erase(nEnd == std::string::npos ? 0 : nEnd + 1);
}

SDLMessageBox::~SDLMessageBox() {
    // The font must be closed while SDL_ttf is still running, so this comes before TTF_Quit.
    if (m_pFont != nullptr) {
        TTF_CloseFont(m_pFont);
    }
    if (m_bStartedTTF) {
        TTF_Quit();
    }
    // The cursor state is put back only where the video subsystem was already running before the
    // box; one started for the box is shut down below, and its cursor goes with it.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && !m_bStartedVideo) {
        SDL_ShowCursor(m_nCursorBefore);
    }
    if (m_bStartedVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // SDL as a whole is quit only when no other subsystem, such as audio, is still in use.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
    }
}

bool SDLMessageBox::present(const char* pCaption, const char* pText) {
    SDLMessageBox box(pCaption, pText);
    // Video is started here rather than left to open because the driver's name can be asked only
    // once video is up. open then finds it running and leaves the flag alone.
    bool bStarted = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (bStarted && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        return false;
    }
    // Set only after the start succeeded; from here on every return lets the box's destructor undo
    // it.
    box.m_bStartedVideo = bStarted;
    // SDL's dummy driver draws where nobody looks, and nobody would ever close the box.
    char aDriver[32] = {0};
    if (SDL_VideoDriverName(aDriver, sizeof(aDriver)) == nullptr || std::strcmp(aDriver, "dummy") == 0) {
        return false;
    }
    if (!box.open()) {
        return false;
    }
    // The game's sound stops while the player reads.
    bool bPausedAudio = SDL_WasInit(SDL_INIT_AUDIO) != 0 && SDL_GetAudioStatus() == SDL_AUDIO_PLAYING;
    // Sound that was already paused, or never opened, is left as it was: only what is paused here
    // is resumed after run.
    if (bPausedAudio) {
        SDL_PauseAudio(1);
    }
    box.draw();
    box.run();
    if (bPausedAudio) {
        SDL_PauseAudio(0);
    }
    return true;
}

// Returns the first listed file that can be opened for reading, or an empty string when none can,
// which makes open fail.
std::string SDLMessageBox::findFontFile() {
    for (const char* pPath : kFontFiles) {
        FILE* pFile = std::fopen(pPath, "rb");
        if (pFile != nullptr) {
            std::fclose(pFile);
            return pPath;
        }
    }
    return std::string();
}

// Greedy wrapping, one paragraph per '\n', with fnWidth as the measure. With one unit per
// character and a limit of 5, "ab cd efgh" gives "ab cd" and "efgh". Blanks between words on one
// line are kept; those at a break or at a paragraph's start are dropped.
std::vector<std::string> SDLMessageBox::wrapText(const std::string& sText, int nMaxWidth,
                                                 const std::function<int(const std::string&)>& fnWidth) {
    std::vector<std::string> aLines;
    if (sText.empty()) {
        return aLines;
    }
    size_t nStart = 0;
    // The test includes nStart == size, so a text ending in '\n' yields a last empty line; substr
    // accepts that position and returns an empty string.
    while (nStart <= sText.size()) {
        size_t nEnd = sText.find('\n', nStart);
        std::string sPara =
            sText.substr(nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart);
        if (!sPara.empty() && sPara.back() == '\r') {
            sPara.pop_back();
        }
        std::string sLine;
        size_t i = 0;
        bool bAny = false;
        while (i < sPara.size()) {
            // The next word and the blanks before it.
            size_t nWordStart = sPara.find_first_not_of(' ', i);
            if (nWordStart == std::string::npos) {
                break;
            }
            size_t nWordEnd = sPara.find(' ', nWordStart);
            if (nWordEnd == std::string::npos) {
                nWordEnd = sPara.size();
            }
            std::string sWord = sPara.substr(nWordStart, nWordEnd - nWordStart);
            std::string sJoined = sLine.empty() ? sWord : sLine + sPara.substr(i, nWordStart - i) + sWord;
            if (fnWidth(sJoined) <= nMaxWidth) {
                sLine = sJoined;
            } else {
                if (!sLine.empty()) {
                    aLines.push_back(sLine);
                    bAny = true;
                }
                // A word wider than a whole line is broken between characters.
                sLine.clear();
                size_t nChar = 0;
                while (nChar < sWord.size()) {
                    // A step takes a lead byte with all its continuation bytes, so a break never
                    // splits a UTF-8 character.
                    size_t nNext = nChar + 1;
                    while (nNext < sWord.size() && isContinuation(static_cast<unsigned char>(sWord[nNext]))) {
                        ++nNext;
                    }
                    std::string sTry = sLine + sWord.substr(nChar, nNext - nChar);
                    // A character wider than the limit by itself still gets a line, without an
                    // empty line before it. With a limit of 5, "abcdefg" gives "abcde" and leaves
                    // "fg" open for the next word to join.
                    if (!sLine.empty() && fnWidth(sTry) > nMaxWidth) {
                        aLines.push_back(sLine);
                        bAny = true;
                        sLine = sWord.substr(nChar, nNext - nChar);
                    } else {
                        sLine = sTry;
                    }
                    nChar = nNext;
                }
            }
            i = nWordEnd;
        }
        // A paragraph without words adds one empty line, which keeps blank lines in the message
        // visible.
        if (!sLine.empty() || !bAny) {
            aLines.push_back(sLine);
        }
        if (nEnd == std::string::npos) {
            break;
        }
        nStart = nEnd + 1;
    }
    return aLines;
}

// Measures in the font's current style, so a caller that draws in bold has to set bold first.
// Empty text and a failed measurement count as 0.
int SDLMessageBox::textWidth(const std::string& sText) const {
    int nW = 0;
    int nH = 0;
    if (sText.empty() || TTF_SizeUTF8(m_pFont, sText.c_str(), &nW, &nH) != 0) {
        return 0;
    }
    return nW;
}

bool SDLMessageBox::open() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
            return false;
        }
        m_bStartedVideo = true;
    }
    if (!TTF_WasInit()) {
        if (TTF_Init() < 0) {
            return false;
        }
        m_bStartedTTF = true;
    }
    std::string sFont = findFontFile();
    m_pFont = sFont.empty() ? nullptr : TTF_OpenFont(sFont.c_str(), kPointSize);
    if (m_pFont == nullptr) {
        return false;
    }
    m_nLineSkip = TTF_FontLineSkip(m_pFont);

    // Before a window of its own is made, so that it is born with its name.
    SDL_WM_SetCaption(m_sCaption.c_str(), m_sCaption.c_str());
    SDL_Surface* pScreen = SDL_GetVideoSurface();
    if (pScreen == nullptr) {
        // No window yet: one of the message's size.
        layOut(0, 0, true);
        if (SDL_SetVideoMode(m_boxRect.getWidth(), m_boxRect.getHeight(), 32, SDL_SWSURFACE) == nullptr) {
            return false;
        }
        m_bOwnWindow = true;
    } else {
        layOut(pScreen->w, pScreen->h, false);
    }
    // Asked before the cursor is switched on, so that the destructor can restore the earlier
    // state.
    m_nCursorBefore = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_WM_GrabInput(SDL_GRAB_OFF);
    SDL_Event event;
    // Events queued before the box was up are thrown away; otherwise a Return pressed during play
    // could close the message before it is read.
    while (SDL_PollEvent(&event) > 0) {
    }
    return true;
}

void SDLMessageBox::layOut(int nScreenW, int nScreenH, bool bOwnWindow) {
    int nMaxText = kMaxTextWidth;
    if (!bOwnWindow) {
        // Leaves room for margin and padding on both sides: a window 320 wide gives 320 - 2 * (12
        // + 16) = 264, one 640 wide stays at 480. The floor of 40 keeps the limit positive in tiny
        // windows.
        nMaxText = std::max(40, std::min(nMaxText, nScreenW - 2 * (kScreenMargin + kPadding)));
    }
    TTF_SetFontStyle(m_pFont, TTF_STYLE_NORMAL);
    m_aLines = wrapText(m_sText, nMaxText, [this](const std::string& s) { return textWidth(s); });
    TTF_SetFontStyle(m_pFont, TTF_STYLE_BOLD);
    int nCaptionW = textWidth(m_sCaption);
    int nButtonW = std::max(kMinButtonWidth, textWidth(kButtonLabel) + 2 * kPadding);
    TTF_SetFontStyle(m_pFont, TTF_STYLE_NORMAL);
    int nTitleH = m_nLineSkip + 12;
    int nButtonH = m_nLineSkip + 12;
    // The three paddings lie above the text, between text and button, and below the button. With a
    // line skip of 17 this is 29 + 48 + 29 = 106, so a window 240 high has room for (240 - 24 -
    // 106) / 17 = 6 lines.
    int nChrome = nTitleH + 3 * kPadding + nButtonH;
    if (!bOwnWindow) {
        // Lines that cannot fit the window are cut, the last one shown marked so.
        int nRoom = std::max(1, (nScreenH - 2 * kScreenMargin - nChrome) / std::max(1, m_nLineSkip));
        if (static_cast<int>(m_aLines.size()) > nRoom) {
            m_aLines.resize(static_cast<size_t>(nRoom));
            m_aLines.back() += " ...";
        }
    }
    // Measured after the cut, so the added dots count towards the box's width.
    int nTextW = 0;
    for (const std::string& sLine : m_aLines) {
        nTextW = std::max(nTextW, textWidth(sLine));
    }
    int nTextH = static_cast<int>(m_aLines.size()) * m_nLineSkip;
    int nBoxW =
        std::max({kMinBoxWidth, nTextW + 2 * kPadding, nCaptionW + 2 * kPadding, nButtonW + 2 * kPadding});
    int nBoxH = nChrome + nTextH;
    if (!bOwnWindow) {
        nBoxW = std::min(nBoxW, nScreenW);
    }
    int nLeft = bOwnWindow ? 0 : (nScreenW - nBoxW) / 2;
    // A box taller than the window starts at the top edge, which keeps its title visible.
    int nTop = bOwnWindow ? 0 : std::max(0, (nScreenH - nBoxH) / 2);
    m_boxRect = Rect(nLeft, nTop, nLeft + nBoxW, nTop + nBoxH);
    m_titleRect = Rect(nLeft, nTop, nLeft + nBoxW, nTop + nTitleH);
    int nTextTop = nTop + nTitleH + kPadding;
    m_textRect = Rect(nLeft + kPadding, nTextTop, nLeft + kPadding + nTextW, nTextTop + nTextH);
    int nButtonLeft = nLeft + (nBoxW - nButtonW) / 2;
    int nButtonTop = m_textRect.bottom + kPadding;
    m_buttonRect = Rect(nButtonLeft, nButtonTop, nButtonLeft + nButtonW, nButtonTop + nButtonH);
}

void SDLMessageBox::drawText(const std::string& sText, int nX, int nY, unsigned char r, unsigned char g,
                             unsigned char b, bool bBold) {
    if (sText.empty()) {
        return;
    }
    TTF_SetFontStyle(m_pFont, bBold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    SDL_Color color = {r, g, b, 0};
    SDL_Surface* pText = TTF_RenderUTF8_Blended(m_pFont, sText.c_str(), color);
    // Normal style is the resting state between calls, since textWidth measures in whatever style
    // is set.
    TTF_SetFontStyle(m_pFont, TTF_STYLE_NORMAL);
    if (pText == nullptr) {
        return;
    }
    SDL_Rect at = {static_cast<Sint16>(nX), static_cast<Sint16>(nY), 0, 0};
    SDL_BlitSurface(pText, nullptr, SDL_GetVideoSurface(), &at);
    SDL_FreeSurface(pText);
}

void SDLMessageBox::draw() {
    SDL_Surface* pScreen = SDL_GetVideoSurface();
    if (pScreen == nullptr || m_pFont == nullptr) {
        return;
    }
    // The shade is laid once per box, because draw runs again on every repaint and each further
    // layer would darken the picture more. Black at alpha 140 leaves about 45 percent: a channel
    // of 200 becomes about 90.
    if (!m_bOwnWindow && !m_bShaded) {
        // The game's last picture stays visible, dimmed, behind the message.
        SDL_Surface* pShade = SDL_CreateRGBSurface(SDL_SWSURFACE, pScreen->w, pScreen->h, 32, 0, 0, 0, 0);
        if (pShade != nullptr) {
            SDL_FillRect(pShade, nullptr, SDL_MapRGB(pShade->format, 0, 0, 0));
            SDL_SetAlpha(pShade, SDL_SRCALPHA, 140);
            SDL_BlitSurface(pShade, nullptr, pScreen, nullptr);
            SDL_FreeSurface(pShade);
        }
        m_bShaded = true;
    }
    fill(pScreen, m_boxRect, 242, 240, 236);
    fill(pScreen, m_titleRect, 52, 70, 104);
    frame(pScreen, m_boxRect, 40, 40, 48);
    drawText(m_sCaption, m_titleRect.left + kPadding, m_titleRect.top + 6, 255, 255, 255, true);
    for (size_t i = 0; i < m_aLines.size(); ++i) {
        drawText(m_aLines[i], m_textRect.left, m_textRect.top + static_cast<int>(i) * m_nLineSkip, 24, 24, 28,
                 false);
    }
    unsigned char nFace = m_bButtonPressed ? 196 : 222;
    fill(pScreen, m_buttonRect, nFace, nFace, nFace);
    frame(pScreen, m_buttonRect, 40, 40, 48);
    // The label is drawn in bold, so it must be measured in bold to sit in the middle of the
    // button.
    TTF_SetFontStyle(m_pFont, TTF_STYLE_BOLD);
    int nLabelW = textWidth(kButtonLabel);
    TTF_SetFontStyle(m_pFont, TTF_STYLE_NORMAL);
    drawText(kButtonLabel, m_buttonRect.left + (m_buttonRect.getWidth() - nLabelW) / 2, m_buttonRect.top + 6,
             24, 24, 28, true);
    SDL_Flip(pScreen);
}

// Returns true when the event closes the box. A click counts only when the left button goes down
// and comes up over the OK button; releasing elsewhere cancels it and repaints the button
// unpressed.
bool SDLMessageBox::handleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        return true;
    case SDL_KEYDOWN:
        return event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER ||
               event.key.keysym.sym == SDLK_ESCAPE;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT &&
            contains(m_buttonRect, event.button.x, event.button.y)) {
            m_bButtonPressed = true;
            draw();
        }
        return false;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && m_bButtonPressed) {
            m_bButtonPressed = false;
            if (contains(m_buttonRect, event.button.x, event.button.y)) {
                return true;
            }
            draw();
        }
        return false;
    case SDL_VIDEOEXPOSE:
    case SDL_ACTIVEEVENT:
        draw();
        return false;
    default:
        return false;
    }
}

void SDLMessageBox::run() {
    // As SDL_WaitEvent waits, which nothing but an event ends: the queue is looked at in short
    // steps, and so is the termination request between them.
    SDL_Event event;
    while (!isTerminationRequested()) {
        // SDL_PeepEvents only reads the queue, so new input has to be pumped into it first.
        SDL_PumpEvents();
        int nGot = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS);
        if (nGot < 0) {
            return;
        }
        if (nGot == 0) {
            SDL_Delay(kWaitStepMs);
        } else if (handleEvent(event)) {
            return;
        }
    }
}
