// The message box on SDL's dummy video driver: drawn in a window of its own when none is open and
// over the game's window when one is (the pictures are written to the test output folder), the
// text wrapped, and closed only by what a player does to close it, or by SIGTERM or SIGINT.
// present() refuses the dummy driver, which nobody sees, so that a headless run never waits for
// a click.
#include "fenlow/sdl/sdl_messagebox.h"

#include "fenlow/platform/termination.h"
#include "support/file_watch.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

Rgb pixelAt(SDL_Surface* pSurface, int nX, int nY) {
    SDL_LockSurface(pSurface);
    const Uint8* p = static_cast<const Uint8*>(pSurface->pixels) + nY * pSurface->pitch +
                     nX * pSurface->format->BytesPerPixel;
    Uint32 nPixel = 0;
    switch (pSurface->format->BytesPerPixel) {
    case 1:
        nPixel = *p;
        break;
    case 2:
        nPixel = *reinterpret_cast<const Uint16*>(p);
        break;
    case 3:
        nPixel = static_cast<Uint32>(p[0]) | static_cast<Uint32>(p[1]) << 8 | static_cast<Uint32>(p[2]) << 16;
        break;
    default:
        nPixel = *reinterpret_cast<const Uint32*>(p);
        break;
    }
    SDL_UnlockSurface(pSurface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(nPixel, pSurface->format, &r, &g, &b);
    return Rgb{r, g, b};
}

// Pixels of the rectangle that differ from the colour.
int countOther(SDL_Surface* pSurface, const Rect& rect, Rgb colour) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            n += pixelAt(pSurface, x, y) == colour ? 0 : 1;
        }
    }
    return n;
}

SDL_Event keyDown(SDLKey nKey) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = nKey;
    return event;
}

SDL_Event button(Uint8 nType, Uint8 nButton, int nX, int nY) {
    SDL_Event event{};
    event.type = nType;
    event.button.type = nType;
    event.button.button = nButton;
    event.button.state = nType == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(nX);
    event.button.y = static_cast<Uint16>(nY);
    return event;
}

const char* const kText = "Error : Resource file cutscene0.dat is damaged : ResourceFile::ResourceFile : "
                          "index is corrupt [BadStreamFormatException : ZStream::read : damaged data "
                          "(incorrect data check)] [gameapp_resources.cpp:51]\n";
// The body's colour where nothing is drawn on it.
const Rgb kBody = {242, 240, 236};
const Rgb kButtonFace = {222, 222, 222};

class SDLMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_WasInit(SDL_INIT_VIDEO)) << "each test starts without video";
        ASSERT_FALSE(SDLMessageBox::findFontFile().empty()) << "install fonts-dejavu-core (scripts/deps.sh)";
    }
    void TearDown() override {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
    static void save(const char* pName) {
        SDL_SaveBMP(SDL_GetVideoSurface(), (std::string(QOX_TEST_OUT_DIR) + "/" + pName + ".bmp").c_str());
    }
};

TEST_F(SDLMessageBoxTest, WithoutAWindowItOpensOneOfItsOwnAndGivesItBack) {
    {
        SDLMessageBox box("QOX", kText);
        ASSERT_TRUE(box.open());
        EXPECT_TRUE(box.hasOwnWindow());
        SDL_Surface* pScreen = SDL_GetVideoSurface();
        ASSERT_NE(pScreen, nullptr);
        // The window is the box; the long text is wrapped to several lines inside it.
        EXPECT_EQ(pScreen->w, box.getBoxRect().getWidth());
        EXPECT_EQ(pScreen->h, box.getBoxRect().getHeight());
        EXPECT_GE(box.getLines().size(), 3u);
        EXPECT_LE(box.getTextRect().right, box.getBoxRect().right);
        EXPECT_LT(box.getTextRect().bottom, box.getButtonRect().top);
        box.draw();
        save("messagebox_own_window");
        // Text is drawn where the text goes, on the body's colour around it.
        EXPECT_GT(countOther(pScreen, box.getTextRect(), kBody), box.getTextRect().getWidth());
        EXPECT_EQ(pixelAt(pScreen, box.getBoxRect().left + 4, box.getTextRect().top - 3), kBody);
        // The button: a dark frame round a lighter face, with its label on it.
        const Rect& b = box.getButtonRect();
        EXPECT_EQ(pixelAt(pScreen, b.left + 2, b.top + 2), kButtonFace);
        Rgb frame = pixelAt(pScreen, b.left, (b.top + b.bottom) / 2);
        EXPECT_LT(frame.r + frame.g + frame.b, 200);
        EXPECT_GT(countOther(pScreen, Rect(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1), kButtonFace),
                  20);
        // Nothing is left of it afterwards.
    }
    EXPECT_EQ(0, SDL_WasInit(SDL_INIT_VIDEO));
}

TEST_F(SDLMessageBoxTest, OverTheGamesWindowTheBoxIsCentredOnTheShadedPicture) {
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    SDL_Surface* pScreen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    ASSERT_NE(pScreen, nullptr);
    SDL_FillRect(pScreen, nullptr, SDL_MapRGB(pScreen->format, 200, 160, 40));
    {
        SDLMessageBox box("QOX", kText);
        ASSERT_TRUE(box.open());
        EXPECT_FALSE(box.hasOwnWindow());
        EXPECT_EQ(SDL_GetVideoSurface(), pScreen);
        const Rect& r = box.getBoxRect();
        EXPECT_NEAR(r.left + r.right, 640, 1);
        EXPECT_NEAR(r.top + r.bottom, 480, 1);
        box.draw();
        box.draw(); // a redraw does not shade twice
        save("messagebox_over_the_game");
        // The game's picture shows through, darker; the box is on top of it.
        Rgb shaded = pixelAt(pScreen, 5, 5);
        EXPECT_LT(shaded.r, 200);
        EXPECT_GT(shaded.r, 40);
        EXPECT_GT(shaded.r, shaded.b);
        EXPECT_EQ(pixelAt(pScreen, 5, 5), pixelAt(pScreen, 635, 475));
        EXPECT_GT(countOther(pScreen, box.getTextRect(), kBody), box.getTextRect().getWidth());
    }
    // The video and the window were the game's: they stay.
    EXPECT_NE(0, SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_EQ(SDL_GetVideoSurface(), pScreen);
}

TEST_F(SDLMessageBoxTest, ClosedByTheButtonReturnEnterEscapeAndTheCloseBoxOnly) {
    SDLMessageBox box("QOX", "Short message.");
    ASSERT_TRUE(box.open());
    box.draw();
    const Rect& b = box.getButtonRect();
    int nX = (b.left + b.right) / 2, nY = (b.top + b.bottom) / 2;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    struct Case {
        const char* pLabel;
        std::vector<SDL_Event> events; // the last one is judged
        bool bCloses;
    } cases[] = {
        {"Return", {keyDown(SDLK_RETURN)}, true},
        {"keypad Enter", {keyDown(SDLK_KP_ENTER)}, true},
        {"Escape", {keyDown(SDLK_ESCAPE)}, true},
        {"a letter", {keyDown(SDLK_a)}, false},
        {"space", {keyDown(SDLK_SPACE)}, false},
        {"the close box", {quit}, true},
        {"click on the button",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, nX, nY),
          button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, nX, nY)},
         true},
        {"a release alone", {button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, nX, nY)}, false},
        {"pressed on the button, released beside it",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, nX, nY),
          button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, b.right + 2, nY)},
         false},
        {"pressed beside the button, released on it",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, b.left - 2, nY),
          button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, nX, nY)},
         false},
        {"a right click on the button",
         {button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, nX, nY),
          button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, nX, nY)},
         false},
    };
    for (const Case& c : cases) {
        bool bClosed = false;
        for (size_t i = 0; i < c.events.size(); ++i) {
            bool bNow = box.handleEvent(c.events[i]);
            if (i + 1 < c.events.size()) {
                EXPECT_FALSE(bNow) << c.pLabel << ", event " << i;
            }
            bClosed = bNow;
        }
        EXPECT_EQ(bClosed, c.bCloses) << c.pLabel;
    }
    // The loop waits through what does not close the box, and ends at what does.
    SDL_Event a = keyDown(SDLK_a), escape = keyDown(SDLK_ESCAPE);
    ASSERT_EQ(0, SDL_PushEvent(&a));
    ASSERT_EQ(0, SDL_PushEvent(&escape));
    box.run();
    SDL_Event left;
    EXPECT_EQ(0, SDL_PollEvent(&left));
}

extern "C" void raiseTerminationRequest(int) {
    requestTermination();
}

// The box waits for the player in a child process, over the game's window and in a window of
// its own; the signal arrives while it waits (the program's handler raises the termination
// request) and closes it, leaving the request raised for what follows the box.
TEST_F(SDLMessageBoxTest, SIGTERMAndSIGINTCloseTheBoxWhileItWaits) {
    struct Case {
        const char* pLabel;
        bool bGameWindow;
        int nSignal;
    } cases[] = {{"own window, SIGTERM", false, SIGTERM},
                 {"own window, SIGINT", false, SIGINT},
                 {"over the game's window, SIGTERM", true, SIGTERM}};
    for (const Case& c : cases) {
        int aReady[2];
        ASSERT_EQ(0, pipe(aReady));
        pid_t nChild = fork();
        ASSERT_GE(nChild, 0);
        if (nChild == 0) {
            close(aReady[0]);
            struct sigaction action = {};
            action.sa_handler = raiseTerminationRequest;
            sigemptyset(&action.sa_mask);
            sigaction(c.nSignal, &action, nullptr);
            if (c.bGameWindow && (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 ||
                                  SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE) == nullptr)) {
                _exit(10);
            }
            SDLMessageBox box("QOX", kText);
            if (!box.open() || box.hasOwnWindow() == c.bGameWindow) {
                _exit(11);
            }
            box.draw();
            // Waiting now (a signal that comes before the first look closes it all the same).
            if (write(aReady[1], "r", 1) != 1) {
                _exit(12);
            }
            box.run();
            _exit(isTerminationRequested() ? 0 : 13);
        }
        close(aReady[1]);
        char cReady = 0;
        bool bReady = read(aReady[0], &cReady, 1) == 1;
        close(aReady[0]);
        EXPECT_TRUE(bReady) << c.pLabel;
        if (bReady) {
            kill(nChild, c.nSignal);
        }
        EXPECT_EQ(0, qoxtest::waitForExit(nChild)) << c.pLabel;
    }
}

TEST_F(SDLMessageBoxTest, EventsQueuedBeforeTheBoxOpenedAreDropped) {
    ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO));
    ASSERT_NE(nullptr, SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE));
    SDL_Event enter = keyDown(SDLK_RETURN);
    ASSERT_EQ(0, SDL_PushEvent(&enter));
    SDLMessageBox box("QOX", "Queued.");
    ASSERT_TRUE(box.open());
    SDL_Event event;
    EXPECT_EQ(0, SDL_PollEvent(&event));
}

TEST_F(SDLMessageBoxTest, NobodySeesTheDummyDriverSoPresentShowsNothing) {
    EXPECT_FALSE(SDLMessageBox::present("QOX", "Nobody would close this."));
    EXPECT_EQ(0, SDL_WasInit(SDL_INIT_VIDEO));
}

// Widths from a stand-in measure: 10 pixels a character, a UTF-8 sequence counting once.
int measure(const std::string& s) {
    int n = 0;
    for (unsigned char c : s) {
        n += (c & 0xC0) == 0x80 ? 0 : 10;
    }
    return n;
}

TEST(SDLMessageBoxWrapTest, LinesBreakAtLineFeedsThenBetweenWordsThenBetweenCharacters) {
    struct Case {
        const char* pText;
        int nWidth;
        std::vector<std::string> lines;
    } cases[] = {
        {"", 100, {}},
        {"one two three", 70, {"one two", "three"}},
        {"one  two", 80, {"one  two"}},
        {"one  two", 40, {"one", "two"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"first\r\nsecond", 100, {"first", "second"}},
        {"  lead", 100, {"lead"}},
        {"abcdefghij", 30, {"abc", "def", "ghi", "j"}},
        {"go /a/very/long/path", 60, {"go", "/a/ver", "y/long", "/path"}},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 20, {"\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
        {"xyz", 5, {"x", "y", "z"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SDLMessageBox::wrapText(c.pText, c.nWidth, measure), c.lines)
            << c.pText << " / " << c.nWidth;
    }
}

} // namespace
