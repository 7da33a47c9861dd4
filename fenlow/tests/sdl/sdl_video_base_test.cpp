// The SDL video driver bases through a driver that records what it is asked to do: the mode
// search (candidate order, passes, depths, SDL window flags), the letterbox bars, the shortcuts
// that rebuild the flag word, captions, the cursor sprite, the render-state bookkeeping and the
// frame walk over the application's modes. A second driver sets real modes on SDL's dummy
// video driver.
#include "fenlow/sdl/sdl_video_base.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/sdl/sdl_image.h"
#include "orv2/error.h"
#include "support/app_harness.h"
#include "support/fake_drivers.h"
#include "support/mem_image.h"
#include "support/sdl_stub_video.h"
#include "support/user_folders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

using ORV::List;
using ORV::SmartPtr;
using ORV::String;

namespace {

using qoxtest::FakeAudioDriver;
using qoxtest::FakePlatform;
using qoxtest::FakeVideoDriver;
using qoxtest::MemImage;
using qoxtest::readFileBytes;

// One trySetMode call.
struct Try {
    // The fields are filled by position from the braces in trySetMode. The ints all have one type,
    // so a change of order here would compile and quietly swap width with height, or one flag word
    // with the other.
    int w, h, bpp;
    bool bFullscreen;
    int nFlags, nSDLFlags;
};

// Drops both flag words, so the search tests compare only size, depth and window state. The flag
// words have a test of their own.
std::vector<std::tuple<int, int, int, bool>> sizesOf(const std::vector<Try>& tries) {
    std::vector<std::tuple<int, int, int, bool>> out;
    for (const Try& t : tries) {
        out.emplace_back(t.w, t.h, t.bpp, t.bFullscreen);
    }
    return out;
}

// A 3D driver that fakes the display (desktop, mode list, which tries succeed, the depth it
// ends up with) and records its calls and what it draws.
class RecordingDriver : public qoxtest::StubSDLVideo {
public:
    using SDLVideoDriverBase::exitForNoVideoMode;

    void init(SmartPtr<Image> pIcon) override { setIcon(pIcon); }
    void shutdown() override { m_events.push_back("shutdown"); }
    const char* getName() override { return "Recording"; }
    // Notes the flag word before the real search runs, so a request is recorded even when the
    // search then fails. This is how the shortcut test sees which words toggleFullscreen and
    // setBitsPerPixel build.
    bool setVideoMode(int nWidth, int nHeight, int nFlags) override {
        m_requests.push_back(nFlags);
        return SDL3DVideoDriverBase::setVideoMode(nWidth, nHeight, nFlags);
    }
    // A non-zero m_nBpp overrides the depth of the last successful try. That lets a test have a
    // 32-bit try succeed and still report 8 bits afterwards.
    int getBitsPerPixel() override { return m_nBpp != 0 ? m_nBpp : m_nLastBpp; }
    void clear(Color c) override {
        m_drawn.push_back(String::format("clear %d,%d,%d,%d", c.r, c.g, c.b, c.a).c_str());
    }
    void setViewOrigin(int nX, int nY) override {
        m_events.push_back(String::format("origin %d,%d", nX, nY).c_str());
    }
    // The event is noted before the base class does its work, and its text keeps the argument, so
    // a minimize can be told from an ordinary cursor update.
    void updateSystemCursor(bool bAppInactive) override {
        m_events.push_back(bAppInactive ? "cursor inactive" : "cursor");
        SDL3DVideoDriverBase::updateSystemCursor(bAppInactive);
    }
    void centerWindow() override { m_events.push_back("center"); }
    void createDevice() override { m_events.push_back("device"); }
    // Stands in for the display. Each try is recorded whether it is accepted or refused, so
    // m_tries holds the whole search in order, and m_accept alone decides when it ends.
    bool trySetMode(int nW, int nH, int nBpp, bool bFullscreen, int nFlags, int nSDLFlags) override {
        m_tries.push_back({nW, nH, nBpp, bFullscreen, nFlags, nSDLFlags});
        // The emptiness test has to come first: calling an empty std::function throws
        // std::bad_function_call.
        bool bOk = !m_accept || m_accept(nW, nH, nBpp, bFullscreen);
        if (bOk) {
            // A try at depth 0 names no depth, so 32 is remembered for it. Otherwise
            // getBitsPerPixel would report 0 after such a mode was set.
            m_nLastBpp = nBpp == 0 ? 32 : nBpp;
        }
        return bOk;
    }
    Point getDesktopSize() override { return m_desktop; }
    List<Point> listFullscreenModes() override { return m_modes; }
    void prepareSDLImage(SDLImage* pImage) override { m_prepared.push_back(pImage); }
    // "begin" is recorded before the result is known, so a refused frame still leaves one entry.
    bool beginFrame() override {
        m_drawn.push_back("begin");
        return m_bBeginOk;
    }
    void endFrame() override { m_drawn.push_back("end"); }
    // Looks the sprite up with find, since operator[] would add an entry for an unknown one. A
    // sprite no test has named is recorded as "?", which makes an unexpected draw show up in the
    // comparison.
    void drawSprite(Sprite* pSprite) override {
        auto it = m_names.find(pSprite);
        std::string sName = it != m_names.end() ? it->second : "?";
        // The cursor sprite is not made by addSprite and so has no name. It is recognised by its
        // address and recorded with its position, which lets a test check that it stands at the
        // mouse.
        if (pSprite == getCursorSprite().get()) {
            sName = String::format("cursor@%d,%d", pSprite->getX(), pSprite->getY()).c_str();
        }
        m_drawn.push_back(sName);
    }

    // Display
    Point m_desktop{1280.0f, 800.0f};
    List<Point> m_modes;
    std::function<bool(int, int, int, bool)> m_accept; // empty: every try succeeds
    int m_nBpp = 0;                                    // depth reported; 0: the depth that was set
    bool m_bBeginOk = true;
    // Records
    int m_nLastBpp = 0;
    // The records are kept in separate lists, so each test checks the order within one kind of
    // call. How a try falls between two events, for example, cannot be read from them.
    std::vector<Try> m_tries;
    std::vector<int> m_requests;
    std::vector<std::string> m_events;
    std::vector<std::string> m_drawn;
    std::vector<SDLImage*> m_prepared;
    // The keys are plain addresses used only for lookup; an entry does not keep its sprite alive.
    std::map<Sprite*, std::string> m_names;
};

// An application whose mode stack the tests fill directly.
class StackApp : public GameApp {
public:
    // Pushes the mode at the bottom of the stack (the stack is built top first).
    GameMode* addBelow(GameMode* pMode) {
        getModeStack().append(pMode);
        return pMode;
    }
};

// The frame tests rely on four bits: without 0x1 a mode is not active, without 0x2 it is not
// visible, without 0x4 nothing below it is drawn, and with 0x20 it clears the screen before its
// own sprites.
GameMode* makeMode(int nFlags) {
    GameMode* pMode = new GameMode();
    pMode->setFlags(nFlags);
    return pMode;
}

class SDLVideoBaseTest : public ::testing::Test {
protected:
    // SDL reads SDL_VIDEODRIVER when its video subsystem starts, so the variable is set before
    // anything here can start it. Set later, it would leave the tests on whatever display the
    // machine has.
    void SetUp() override {
        m_folders.setEnv("SDL_VIDEODRIVER", "dummy");
        GameApp::openLog(logPath().c_str());
        m_pApp = new StackApp();
        m_pPlatform = new FakePlatform(new FakeVideoDriver(), new FakeAudioDriver());
        m_pApp->setPlatform(m_pPlatform);
        m_pDriver = new RecordingDriver();
    }
    // Takes things down in the reverse of the order in SetUp: the driver before the application,
    // and the log after both. Stopping SDL's video at the end keeps a mode or cursor set by one
    // test from reaching the next.
    void TearDown() override {
        delete m_pDriver;
        delete m_pApp;
        GameApp::closeLog();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::string logPath() const { return m_folders.path("test.log"); }
    // Replaces the whole argument list, so a call with an empty vector clears what an earlier case
    // passed.
    void setArgs(const std::vector<const char*>& args) {
        List<String> l;
        for (const char* p : args) {
            l.append(String(p));
        }
        m_pApp->setArguments(l);
    }
    // A visible sprite with a 4 x 4 image, named for the draw record.
    SmartPtr<Sprite> addSprite(GameMode* pMode, const char* pName, int nZ) {
        // The sprite stands at (10, 10) and has a real image, so it is drawn unless a test changes
        // something. It is returned so that the caller can hide it or clip it after it has been
        // added.
        SmartPtr<Sprite> pSprite(
            new Sprite(SmartPtr<Image>(new MemImage(4, 4, true, Color(1, 2, 3, 255))), 10, 10, nZ));
        pMode->addSprite(pSprite);
        m_pDriver->m_names[pSprite.get()] = pName;
        return pSprite;
    }

    qoxtest::UserFolders m_folders;
    StackApp* m_pApp = nullptr;
    FakePlatform* m_pPlatform = nullptr;
    RecordingDriver* m_pDriver = nullptr;
};

// ---- Flag words ----

TEST(ModeFlagsTest, DepthBitsAndBitsPerPixelConvert) {
    EXPECT_EQ(16, modeFlagsToBpp(0x4));
    EXPECT_EQ(24, modeFlagsToBpp(0x8));
    EXPECT_EQ(32, modeFlagsToBpp(0xC));
    EXPECT_EQ(0, modeFlagsToBpp(0x0));
    EXPECT_EQ(32, modeFlagsToBpp(0x1 | 0xC | 0x10 | 0x20)); // other bits are ignored
    // The two conversions are not exact inverses: 15 and 16 share the bits 0x4, so 15 comes back
    // as 16. Depths without bits of their own, such as 8 or -1, give 0, the word for no depth
    // asked.
    const std::vector<std::pair<int, int>> cases = {{15, 4}, {16, 4}, {24, 8}, {32, 12},
                                                    {8, 0},  {0, 0},  {-1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, bppToModeFlags(c.first)) << c.first;
    }
}

// ---- Mode search ----

TEST_F(SDLVideoBaseTest, WideDesktopTriesModesByAspectThenHeightAndLetterboxes) {
    m_pDriver->m_desktop = Point(1280.0f, 800.0f);
    for (auto m : std::vector<std::pair<int, int>>{{1920, 1200},
                                                   {1680, 1050},
                                                   {1280, 1024},
                                                   {1280, 800},
                                                   {1024, 768},
                                                   {800, 600},
                                                   {640, 480},
                                                   {320, 240}}) {
        m_pDriver->m_modes.append(Point(float(m.first), float(m.second)));
    }
    // Only 1280 x 1024 fails at every depth; the search must visit the candidates in order.
    std::vector<std::pair<int, int>> visited;
    // Only the last entry is compared, so the four depths tried for one size collapse into one
    // entry. The two 640 x 480 candidates stand side by side and collapse too, while the windowed
    // 640 x 480 at the end comes after another size and gets its own entry.
    m_pDriver->m_accept = [&](int w, int h, int bpp, bool bFull) {
        if (visited.empty() || visited.back() != std::make_pair(w, h)) {
            visited.emplace_back(w, h);
        }
        return false;
    };
    EXPECT_FALSE(m_pDriver->setVideoMode(640, 480, 0x1 | 0xC));
    // Aspect 1.6 first (by height), then the 4:3 sizes (the requested size twice: listed and
    // appended), then 5:4; 320 x 240 is lower than the request. Then the windowed pass.
    std::vector<std::pair<int, int>> expected = {{1280, 800}, {1680, 1050}, {1920, 1200}, {640, 480},
                                                 {800, 600},  {1024, 768},  {1280, 1024}, {640, 480}};
    EXPECT_EQ(expected, visited);
    // Seven of the eight listed sizes are high enough, the requested size is appended to them and
    // the windowed pass adds one more: 9 candidates at 4 depths each, 36 tries. The visited list
    // has only 8 entries because it merges the doubled 640 x 480.
    ASSERT_EQ(size_t(9 * 4), m_pDriver->m_tries.size());
    EXPECT_FALSE(m_pDriver->m_tries.back().bFullscreen);

    m_pDriver->m_tries.clear();
    m_pDriver->m_accept = [](int w, int h, int, bool) { return w == 1280 && h == 800; };
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x1 | 0xC));
    // 1280 x 800 is the first candidate and 32 bits the first depth, so the search must stop after
    // a single try.
    ASSERT_EQ(1u, m_pDriver->m_tries.size());
    EXPECT_EQ(32, m_pDriver->m_tries[0].bpp);
    EXPECT_TRUE(m_pDriver->isFullscreen());
    EXPECT_EQ(0xD, m_pDriver->getModeFlags());
    // Width and height stay the logical size asked for, although the display now runs at 1280 x
    // 800.
    EXPECT_EQ(640, m_pDriver->getWidth());
    EXPECT_EQ(480, m_pDriver->getHeight());
    // The 800 physical rows show 480 logical ones, so 1280 columns are 1280 * 480 / 800 = 768
    // logical. The request uses 640 of them, and the other 128 are split into two bars of 64.
    EXPECT_EQ(768, m_pDriver->getScreenLogicalWidth());
    EXPECT_EQ(64, m_pDriver->getBarWidth());
    const List<Rect*>& bars = m_pDriver->getBarRects();
    ASSERT_EQ(2, bars.getLength());
    // Bars are in logical coordinates, with the picture starting at column 0. The left one
    // therefore has negative columns, and the right one runs from 639 to 640 + 64 = 704.
    EXPECT_EQ(Rect(-64, 0, 0, 480), *bars[0]);
    EXPECT_EQ(Rect(639, 0, 704, 480), *bars[1]);

    std::string sLog = readFileBytes(logPath());
    // The "Set" line gives the mode asked for and the "Got" line the physical mode reached, so the
    // two differ whenever another size was chosen.
    EXPECT_NE(std::string::npos, sLog.find("D: Set 640x480 Full, 32 BPP [log 640x480]\n"));
    EXPECT_NE(std::string::npos, sLog.find("D: Got 1280x800 Full, 32 BPP\n"));

    // A mode without bars empties the list.
    m_pDriver->m_accept = nullptr;
    // At 4:3 the listed sizes are not considered and 640 x 480 itself is set. Its 640 columns are
    // exactly the logical width, so nothing is left for bars and the two from the mode before must
    // go.
    m_pDriver->m_desktop = Point(1024.0f, 768.0f);
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x1));
    EXPECT_EQ(0, m_pDriver->getBarWidth());
    EXPECT_EQ(640, m_pDriver->getScreenLogicalWidth());
    EXPECT_EQ(0, m_pDriver->getBarRects().getLength());
}

TEST_F(SDLVideoBaseTest, PassesFollowTheRequestAndTheDesktop) {
    m_pDriver->m_modes.append(Point(1280.0f, 800.0f));
    m_pDriver->m_modes.append(Point(800.0f, 600.0f));
    // Refusing every try makes the search run to its end, so each case sees the full order of
    // passes and depths.
    m_pDriver->m_accept = [](int, int, int, bool) { return false; };
    struct Case {
        const char* pName;
        Point desktop;
        int nFlags;
        std::vector<std::tuple<int, int, int, bool>> tries;
    };
    // Builds the tries of one size at the given depths. Despite the lambda's name, bFull decides
    // whether they are fullscreen or windowed ones.
    auto full = [](int w, int h, bool bFull, std::vector<int> depths) {
        std::vector<std::tuple<int, int, int, bool>> out;
        for (int d : depths) {
            out.emplace_back(w, h, d, bFull);
        }
        return out;
    };
    // Takes its first list by value so that it can extend and return it, which lets the calls
    // below be nested.
    auto join = [](std::vector<std::tuple<int, int, int, bool>> a,
                   const std::vector<std::tuple<int, int, int, bool>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The shape of the desktop decides whether the listed modes are used. In "desktop as high",
    // 1024 / 480 is about 2.13, wider than 4:3, so 1280 x 800 with its 1.6 comes first and the 4:3
    // sizes follow by height. In "desktop as wide", 640 / 768 is below 4:3, so only the requested
    // size is tried.
    const std::vector<Case> cases = {
        // 4:3 desktop: only the requested size, fullscreen first, then windowed.
        {"4:3 fullscreen", Point(1024, 768), 0x1 | 0xC,
         join(full(640, 480, true, {32, 24, 16, 0}), full(640, 480, false, {32, 24, 16, 0}))},
        // Windowed first; the 16-bit request tries 16, 24, 32, then the desktop's depth.
        {"4:3 windowed 16", Point(1024, 768), 0x4,
         join(full(640, 480, false, {16, 24, 32, 0}), full(640, 480, true, {16, 24, 32, 0}))},
        {"24 bits", Point(1024, 768), 0x8,
         join(full(640, 480, false, {24, 32, 16, 0}), full(640, 480, true, {24, 32, 16, 0}))},
        // A desktop no larger than the window skips the windowed pass.
        {"desktop = window", Point(640, 480), 0x0, full(640, 480, true, {32, 24, 16, 0})},
        {"desktop as wide", Point(640, 768), 0x0, full(640, 480, true, {32, 24, 16, 0})},
        {"desktop as high", Point(1024, 480), 0x0,
         join(full(1280, 800, true, {32, 24, 16, 0}),
              join(full(640, 480, true, {32, 24, 16, 0}), full(800, 600, true, {32, 24, 16, 0})))},
        // Unknown desktop: twice the logical size (1280 x 960, 4:3, larger than the window).
        {"desktop 0", Point(0, 768), 0x0,
         join(full(640, 480, false, {32, 24, 16, 0}), full(640, 480, true, {32, 24, 16, 0}))},
        // Wide desktop: the windowed pass still tries the requested size alone.
        {"wide windowed", Point(1280, 800), 0x0,
         join(full(640, 480, false, {32, 24, 16, 0}),
              join(full(1280, 800, true, {32, 24, 16, 0}),
                   join(full(640, 480, true, {32, 24, 16, 0}), full(800, 600, true, {32, 24, 16, 0}))))},
    };
    for (const Case& c : cases) {
        m_pDriver->m_tries.clear();
        m_pDriver->m_desktop = c.desktop;
        EXPECT_FALSE(m_pDriver->setVideoMode(640, 480, c.nFlags)) << c.pName;
        EXPECT_EQ(c.tries, sizesOf(m_pDriver->m_tries)) << c.pName;
    }
}

TEST_F(SDLVideoBaseTest, FallbackPassDecidesTheFullscreenBit) {
    m_pDriver->m_desktop = Point(1024.0f, 768.0f);
    // The request is windowed at 32 bits, so the windowed pass fails at all four depths and the
    // fullscreen pass succeeds on its third, 16. The flag word gains 0x1 but keeps the requested
    // depth bits 0xC; the depth reached is not written into it.
    m_pDriver->m_accept = [](int, int, int bpp, bool bFull) { return bFull && bpp == 16; };
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x10 | 0xC));
    EXPECT_TRUE(m_pDriver->isFullscreen());
    EXPECT_EQ(0x10 | 0xC | 0x1, m_pDriver->getModeFlags());

    // The opposite case: the fullscreen pass fails, a window is set, and 0x1 is dropped from the
    // word while 0x20 stays.
    m_pDriver->m_accept = [](int, int, int, bool bFull) { return !bFull; };
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x1 | 0x20));
    EXPECT_FALSE(m_pDriver->isFullscreen());
    EXPECT_EQ(0x20, m_pDriver->getModeFlags());
}

TEST_F(SDLVideoBaseTest, WindowFlagsCentringAndTheStepsAroundTheTries) {
    struct Case {
        const char* pName;
        std::vector<const char*> args;
        int nFlags;
        int nSDLFlags;
        bool bCentered;
    };
    // Three separate reasons lead to SDL_NOFRAME: the bit 0x10, fullscreen, and the argument
    // --hidden. Only the last one also skips the centring. The argument may stand anywhere in the
    // list, but must match as a whole, which "--hidden=1" and "-hidden" do not.
    const std::vector<Case> cases = {
        {"window", {}, 0x0, 0, true},
        {"frameless", {}, 0x10, SDL_NOFRAME, true},
        {"fullscreen", {}, 0x1, SDL_NOFRAME, true},
        {"hidden", {"-x", "--hidden"}, 0x0, SDL_NOFRAME, false},
        {"not quite hidden", {"--hidden=1", "-hidden"}, 0x0, 0, true},
    };
    // This desktop is 4:3 and larger than the window, so either kind of request succeeds on its
    // first try and each case has just one set of flags to check.
    m_pDriver->m_desktop = Point(1024.0f, 768.0f);
    for (const Case& c : cases) {
        setArgs(c.args);
        m_pDriver->m_tries.clear();
        m_pDriver->m_events.clear();
        ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, c.nFlags)) << c.pName;
        ASSERT_EQ(1u, m_pDriver->m_tries.size()) << c.pName;
        EXPECT_EQ(c.nSDLFlags, m_pDriver->m_tries[0].nSDLFlags) << c.pName;
        EXPECT_EQ(c.nFlags, m_pDriver->m_tries[0].nFlags) << c.pName;
        // The old mode is shut down before the new device is created, and the cursor and view
        // origin are set up last. Centring, when it happens, falls between the two groups.
        std::vector<std::string> expected = {"shutdown", "device"};
        if (c.bCentered) {
            expected.push_back("center");
        }
        expected.insert(expected.end(), {"cursor", "origin 0,0"});
        EXPECT_EQ(expected, m_pDriver->m_events) << c.pName;
    }
}

TEST_F(SDLVideoBaseTest, ScaleMakesThePhysicalSize) {
    // The physical size is the logical one times the scale: 640 * 1.5 = 960 and 480 * 1.5 = 720.
    m_pDriver->setScale(1.5f);
    m_pDriver->m_desktop = Point(1920.0f, 1080.0f);
    m_pDriver->m_modes.append(Point(1920.0f, 1080.0f));
    m_pDriver->m_accept = [](int, int, int, bool) { return false; };
    EXPECT_FALSE(m_pDriver->setVideoMode(640, 480, 0x0));
    EXPECT_EQ(std::make_tuple(960, 720, 32, false), sizesOf(m_pDriver->m_tries).front());
    // The log gives the depth as requested. With no depth bits in the word that is 0, although the
    // first try was made at 32.
    EXPECT_NE(std::string::npos, readFileBytes(logPath()).find("D: Set 960x720 Wnd, 0 BPP [log 640x480]\n"));

    m_pDriver->m_accept = [](int w, int h, int, bool bFull) { return bFull && w == 1920 && h == 1080; };
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x1));
    // 1080 rows show 480 logical ones: 1920 columns are 853 logical, bars of 106.
    EXPECT_EQ(853, m_pDriver->getScreenLogicalWidth());
    // The 853 logical columns leave 853 - 640 = 213 for the bars. Half of that is 106.5, cut to
    // 106.
    EXPECT_EQ(106, m_pDriver->getBarWidth());
    ASSERT_EQ(2, m_pDriver->getBarRects().getLength());
    // The right bar ends at 640 + 106 = 746.
    EXPECT_EQ(Rect(639, 0, 746, 480), *m_pDriver->getBarRects()[1]);
}

TEST_F(SDLVideoBaseTest, IndirectColourDepthIsFatal) {
    m_pDriver->m_desktop = Point(1024.0f, 768.0f);
    // The tries themselves still succeed; only the depth reported afterwards is 8. The failure
    // therefore comes from the check after the search and not from the search.
    m_pDriver->m_nBpp = 8;
    try {
        m_pDriver->setVideoMode(640, 480, 0);
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ("Couldn't get a direct color video mode [actual BPP = 8]", e.getMessage());
    }
    // The "Got" line is written before the exception is thrown, so the log still tells which mode
    // was reached.
    EXPECT_NE(std::string::npos, readFileBytes(logPath()).find("D: Got 640x480 Wnd, 8 BPP\n"));
}

TEST_F(SDLVideoBaseTest, ShortcutsRebuildTheFlagWord) {
    m_pDriver->m_desktop = Point(1024.0f, 768.0f);
    ASSERT_TRUE(m_pDriver->setVideoMode(640, 480, 0x1 | 0x4 | 0x20));
    m_pDriver->m_requests.clear();

    // Each call starts from the word the one before left behind, here 0x25. The toggle drops 0x1
    // and leaves 0x24, 15 bits map to 0x4 and keep 0x24, 8 bits have no depth bits and leave 0x20,
    // and 24 bits give 0x28. The bit 0x20 is carried through all of them.
    m_pDriver->toggleFullscreen();
    m_pDriver->setBitsPerPixel(15);
    m_pDriver->setBitsPerPixel(8);
    m_pDriver->setBitsPerPixel(24);
    EXPECT_EQ((std::vector<int>{0x4 | 0x20, 0x4 | 0x20, 0x20, 0x8 | 0x20}), m_pDriver->m_requests);
    // The shortcuts ask again for the size already in use and change only the flag word.
    EXPECT_EQ(640, m_pDriver->m_tries.back().w);

    // setFullscreen sets a mode only when the state changes; the system cursor is hidden again
    // either way.
    m_pDriver->m_requests.clear();
    m_pDriver->m_events.clear();
    m_pDriver->setFullscreen(false);
    EXPECT_TRUE(m_pDriver->m_requests.empty());
    EXPECT_EQ(std::vector<std::string>{"cursor"}, m_pDriver->m_events);
    // Fullscreen is added to the word left by the last shortcut, 0x28, which gives 0x29.
    m_pDriver->setFullscreen(true);
    EXPECT_EQ(std::vector<int>{0x1 | 0x8 | 0x20}, m_pDriver->m_requests);
    EXPECT_TRUE(m_pDriver->isFullscreen());

    m_pDriver->m_events.clear();
    // Minimizing is seen here only as a cursor update for an inactive application.
    m_pDriver->minimize();
    EXPECT_EQ(std::vector<std::string>{"cursor inactive"}, m_pDriver->m_events);
    m_pDriver->m_events.clear();
    m_pDriver->setCursorVisible(false);
    EXPECT_FALSE(m_pDriver->isCursorVisible());
    EXPECT_EQ(std::vector<std::string>{"cursor"}, m_pDriver->m_events);
}

TEST_F(SDLVideoBaseTest, ThreeDModeSetResetsFormatsEpochAndRenderStates) {
    // The epoch is static and shared by all drivers. Setting it to 12 first proves that the -1
    // seen below comes from constructing a new driver.
    SDLVideoDriverBase::setTextureEpoch(12);
    RecordingDriver fresh;
    EXPECT_EQ(-1, SDLVideoDriverBase::getTextureEpoch());
    EXPECT_TRUE(fresh.getMaskTest());
    // Blend mode and draw flags start at -1, so the first real value given to their setters counts
    // as a change, even 0.
    EXPECT_EQ(-1, fresh.getBlendMode());
    EXPECT_EQ(-1, fresh.getDrawFlags());

    fresh.m_desktop = Point(1024.0f, 768.0f);
    // Set to true beforehand so that the false found after the mode change shows a reset and not
    // just the initial value.
    fresh.setMaskWritten(true);
    ASSERT_TRUE(fresh.setVideoMode(640, 480, 0));
    // The two formats share the masks 0xFF, 0xFF00 and 0xFF0000. They differ in the depth and in
    // the mask 0xFF000000, which only the 32-bit one has.
    EXPECT_EQ(PixelFormat(24, 0, 0xFF, 0xFF00, 0xFF0000), fresh.getOpaquePixelFormat());
    EXPECT_EQ(PixelFormat(32, 0xFF000000u, 0xFF, 0xFF00, 0xFF0000), fresh.getAlphaPixelFormat());
    EXPECT_EQ(m_pApp->getFrameCounter(), SDLVideoDriverBase::getTextureEpoch());
    EXPECT_TRUE(fresh.areRenderStatesChanged());
    EXPECT_FALSE(fresh.isMaskWritten());

    // A failed search changes none of it.
    fresh.applyRenderStates();
    // Mask and epoch are given values that a successful mode set would replace, and the changed
    // mark has just been cleared. Any step of the reset that ran after a failed search would show
    // in the checks below.
    fresh.setMaskWritten(true);
    SDLVideoDriverBase::setTextureEpoch(5);
    fresh.m_accept = [](int, int, int, bool) { return false; };
    EXPECT_FALSE(fresh.setVideoMode(640, 480, 0));
    EXPECT_FALSE(fresh.areRenderStatesChanged());
    EXPECT_TRUE(fresh.isMaskWritten());
    EXPECT_EQ(5, SDLVideoDriverBase::getTextureEpoch());
}

TEST_F(SDLVideoBaseTest, RenderStateSettersMarkOnlyChanges) {
    m_pDriver->setBlendMode(1);
    m_pDriver->setDrawFlags(1);
    EXPECT_TRUE(m_pDriver->areRenderStatesChanged());
    // Applying the states clears the changed mark. Without this the repeated values below could
    // not be told from new ones.
    m_pDriver->applyRenderStates();
    m_pDriver->setBlendMode(1);
    m_pDriver->setDrawFlags(1);
    // True is the value a new driver starts with, so this is no change either.
    m_pDriver->setMaskTest(true);
    EXPECT_FALSE(m_pDriver->areRenderStatesChanged());
    m_pDriver->setMaskTest(false);
    EXPECT_TRUE(m_pDriver->areRenderStatesChanged());
    m_pDriver->applyRenderStates();
    // The new flags replace the old ones: 1 followed by 6 gives 6, where combining them would give
    // 7.
    m_pDriver->setDrawFlags(6);
    EXPECT_TRUE(m_pDriver->areRenderStatesChanged());
    EXPECT_EQ(6, m_pDriver->getDrawFlags());
}

// ---- Caption ----

TEST(CaptionTitleTest, MalformedBytesAndLength) {
    const std::string kFFFD = "\xEF\xBF\xBD";
    // The number of replacements depends on where a sequence stops being possible. E2 82 is a
    // proper start that lacks its last byte, so both bytes become one U+FFFD. In ED A0 80 the
    // second byte can never follow ED, so each of the three bytes is replaced alone, and F4 90 80
    // 80 gives four in the same way.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Rovia's Bar", "Rovia's Bar"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xBA", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8D\xBA"},
        {"a\xFFz", "a" + kFFFD + "z"},
        {"\xE2\x82"
         "A",
         kFFFD + "A"},                                       // cut sequence: one replacement
        {"\xC0\xAF", kFFFD + kFFFD},                         // overlong form
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},             // surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD}, // above U+10FFFF
        {"\xE2\x82", kFFFD},                                 // cut by the end
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.second, SDLVideoDriverBase::captionToWindowTitle(c.first.c_str()).c_str()) << c.first;
    }
    EXPECT_STREQ("", SDLVideoDriverBase::captionToWindowTitle(nullptr).c_str());

    // 1000 UTF-16 units fit, 1001 do not; a character outside the BMP takes two.
    std::string s1000(1000, 'x');
    EXPECT_EQ(s1000, SDLVideoDriverBase::captionToWindowTitle(s1000.c_str()).c_str());
    // A caption over the limit is not shortened; it gives an empty title.
    EXPECT_STREQ("", SDLVideoDriverBase::captionToWindowTitle((s1000 + "x").c_str()).c_str());
    std::string sBeer;
    // Each character takes four bytes in UTF-8 but two UTF-16 units, so 500 of them make 2000
    // bytes and exactly 1000 units. That they are accepted shows the limit is counted in units and
    // not in bytes.
    for (int i = 0; i < 500; ++i) {
        sBeer += "\xF0\x9F\x8D\xBA";
    }
    EXPECT_EQ(sBeer, SDLVideoDriverBase::captionToWindowTitle(sBeer.c_str()).c_str());
    // The added character is two bytes but one unit, which makes 1001.
    EXPECT_STREQ("", SDLVideoDriverBase::captionToWindowTitle((sBeer + "\xC3\xA9").c_str()).c_str());
}

// ---- Cursor image ----

TEST_F(SDLVideoBaseTest, CursorSpriteFollowsSDLImagesOnly) {
    EXPECT_TRUE(isNULL(m_pDriver->getCursorSprite()));
    SmartPtr<Image> pCursor(new SDLImage(8, 8, true, true));
    m_pDriver->setCursorImage(pCursor);
    SmartPtr<Sprite> pSprite = m_pDriver->getCursorSprite();
    ASSERT_TRUE(notNULL(pSprite));
    EXPECT_EQ(pCursor.get(), pSprite->getImage().get());
    EXPECT_EQ(pCursor.get(), static_cast<Image*>(m_pDriver->getCursorImage().get()));

    // Another kind of image is not kept, and the sprite stays as it was.
    m_pDriver->setCursorImage(SmartPtr<Image>(new MemImage(4, 4, true, Color())));
    // The driver now holds no cursor image, yet the sprite keeps the last SDL image. Code that
    // wants to know what is drawn has to look at the sprite, since the two can differ.
    EXPECT_TRUE(isNULL(m_pDriver->getCursorImage()));
    EXPECT_EQ(pSprite.get(), m_pDriver->getCursorSprite().get());
    m_pDriver->setCursorImage(nullptr);
    EXPECT_EQ(pSprite.get(), m_pDriver->getCursorSprite().get());

    // prepareImage passes SDL images on and ignores the others.
    MemImage mem(2, 2, false, Color());
    // The image is an ordinary local object passed by plain pointer. RecordingDriver would store
    // any SDLImage it was given, so the single entry below shows that this one was filtered out.
    m_pDriver->prepareImage(&mem);
    m_pDriver->prepareImage(pCursor.get());
    ASSERT_EQ(1u, m_pDriver->m_prepared.size());
    EXPECT_EQ(pCursor.get(), static_cast<Image*>(m_pDriver->m_prepared[0]));
}

// ---- Frame walk ----

TEST_F(SDLVideoBaseTest, ModeStackQueries) {
    EXPECT_EQ(-1, m_pApp->getLowestDrawnModeIndex());
    // This mode has 0x4 and lets the ones below it show. It is also the last one in the stack, so
    // the walk ends at index 0 anyway.
    GameMode* pTop = m_pApp->addBelow(makeMode(0x7));
    EXPECT_EQ(0, m_pApp->getLowestDrawnModeIndex());
    m_pApp->addBelow(makeMode(0x7));
    // Without 0x4 this mode hides everything under it. The walk from the top passes indexes 0 and
    // 1 and stops here at 2, so the mode at 3 is not reached.
    GameMode* pOpaque = m_pApp->addBelow(makeMode(0x3));
    m_pApp->addBelow(makeMode(0x7));
    EXPECT_EQ(2, m_pApp->getLowestDrawnModeIndex());
    EXPECT_EQ(pTop, m_pApp->getMode(0));
    EXPECT_EQ(pOpaque, m_pApp->getMode(2));
    // With the bit added nothing in the stack hides the rest, and the answer becomes the bottom
    // index, 3.
    pOpaque->addFlags(0x4);
    EXPECT_EQ(3, m_pApp->getLowestDrawnModeIndex());
    pTop->removeFlags(0x4);
    EXPECT_EQ(0, m_pApp->getLowestDrawnModeIndex());
    try {
        // With four modes the valid indexes are 0 to 3. The message is the list's own, so getMode
        // passes the index straight to it.
        m_pApp->getMode(4);
        FAIL() << "no exception";
    } catch (const ORV::FatalErrorException& e) {
        EXPECT_STREQ("List index out of range : 4 (have 4)", e.getMessage());
    }
    EXPECT_THROW(m_pApp->getMode(-1), ORV::FatalErrorException);
}

TEST_F(SDLVideoBaseTest, FrameDrawsModesBottomUpLayersInOrderThenTheCursor) {
    // Top: a dialog over the play screen that clears first; below them a mode nobody sees.
    GameMode* pDialog = m_pApp->addBelow(makeMode(0x1 | 0x2 | 0x4 | 0x20));
    GameMode* pHidden = m_pApp->addBelow(makeMode(0x1 | 0x4));   // not visible
    GameMode* pInactive = m_pApp->addBelow(makeMode(0x2 | 0x4)); // not active
    // The play mode lacks 0x4 and is therefore the lowest one drawn. The mode under it is active
    // and visible and is still left out.
    GameMode* pPlay = m_pApp->addBelow(makeMode(0x1 | 0x2 | 0x20));
    GameMode* pUnder = m_pApp->addBelow(makeMode(0x1 | 0x2));
    addSprite(pDialog, "dialog", 0);
    addSprite(pHidden, "hidden-mode", 0);
    addSprite(pInactive, "inactive-mode", 0);
    addSprite(pUnder, "under", 0);
    // Layers are drawn by rising z, so -5 comes first and 9 last, whatever the order of adding.
    addSprite(pPlay, "back", -5);
    addSprite(pPlay, "first-at-3", 3);
    addSprite(pPlay, "second-at-3", 3); // added later: in front of its layer's list
    addSprite(pPlay, "front", 9);
    addSprite(pPlay, "invisible", 4)->setVisible(false);
    SmartPtr<Sprite> pClipped = addSprite(pPlay, "clipped-away", 4);
    // The sprite covers 4 x 4 pixels from (10, 10), so nothing of it lies inside this clip
    // rectangle and it must be skipped.
    pClipped->setClipRect(Rect(500, 500, 510, 510));
    // A sprite without an image. It has no name either, so if it were drawn the record would show
    // "?".
    SmartPtr<Sprite> pEmpty(new Sprite(10, 10, 4));
    pPlay->addSprite(pEmpty);

    m_pDriver->setCursorImage(SmartPtr<Image>(new SDLImage(8, 8, true, true)));
    // renderFrame takes the mouse position from the platform and places the cursor sprite there,
    // so these numbers must come back in the cursor's entry.
    m_pPlatform->m_nMouseX = 123;
    m_pPlatform->m_nMouseY = 45;

    m_pDriver->renderFrame();
    // Drawing runs from the play mode up to the dialog. Each of the two has 0x20 and clears
    // directly before its own sprites, which is why the second clear stands between "front" and
    // "dialog". The cursor follows after the last mode.
    std::vector<std::string> expected = {"begin", "clear 0,0,0,255", "back",   "second-at-3",   "first-at-3",
                                         "front", "clear 0,0,0,255", "dialog", "cursor@123,45", "end"};
    EXPECT_EQ(expected, m_pDriver->m_drawn);
}

TEST_F(SDLVideoBaseTest, RefusedFrameDrawsNothingAndHiddenCursorIsSkipped) {
    GameMode* pMode = m_pApp->addBelow(makeMode(0x3));
    addSprite(pMode, "s", 0);
    m_pDriver->setCursorImage(SmartPtr<Image>(new SDLImage(8, 8, true, true)));

    // When beginFrame refuses, endFrame must not be called either; the single entry checks both
    // that and the missing sprites.
    m_pDriver->m_bBeginOk = false;
    m_pDriver->renderFrame();
    EXPECT_EQ(std::vector<std::string>{"begin"}, m_pDriver->m_drawn);

    m_pDriver->m_bBeginOk = true;
    m_pDriver->m_drawn.clear();
    // The cursor sprite still exists, but hiding the cursor keeps it out of the frame. No clear is
    // recorded because this mode has no 0x20.
    m_pDriver->setCursorVisible(false);
    m_pDriver->renderFrame();
    EXPECT_EQ((std::vector<std::string>{"begin", "s", "end"}), m_pDriver->m_drawn);
}

TEST_F(SDLVideoBaseTest, EmptyStackStillEndsTheFrame) {
    m_pDriver->setCursorImage(SmartPtr<Image>(new SDLImage(8, 8, true, true)));
    // With no modes there is nothing to clear or draw, but the frame is still opened and closed
    // and the cursor drawn, at the fake platform's initial mouse position.
    m_pDriver->renderFrame();
    EXPECT_EQ((std::vector<std::string>{"begin", "cursor@0,0", "end"}), m_pDriver->m_drawn);
}

// ---- The "Initialization error" report ----

TEST_F(SDLVideoBaseTest, NoVideoModeReportsAndExitsWithCodeOne) {
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run, and
    // matches the pattern against what the child wrote to stderr.
    EXPECT_EXIT(RecordingDriver::exitForNoVideoMode(), ::testing::ExitedWithCode(1),
                "Initialization error.*Can't set your video mode to the appropriate resolution");
    // The child wrote the same report into the log before it ended.
    EXPECT_NE(std::string::npos, readFileBytes(logPath()).find(
                                     "D: Initialization error : Can't set your video mode to the appropriate "
                                     "resolution.\r\nPlease update your video drivers and/or video card.\n"));
}

// ---- Real modes on SDL's dummy video driver ----

TEST_F(SDLVideoBaseTest, RealModeOnTheDummyDriver) {
    // The variable is removed first, so the "1" found later can only have been set by the driver.
    m_folders.setEnv("SDL_VIDEO_CENTERED", nullptr);
    {
        // The inner block ends the driver's life before the last check, which needs SDL's video
        // without it.
        qoxtest::DummySDLVideo driver;
        driver.init(SmartPtr<Image>(new SDLImage(16, 16, true, true)));
        ASSERT_TRUE(notNULL(driver.getIcon()));
        // The caption is set while there is no window yet, so the driver has to keep it and apply
        // it when the mode is set.
        driver.setCaption("Rovia \xE2\x80\x93 Bar");
        ASSERT_TRUE(driver.setVideoMode(320, 240, 0x4));
        SDL_Surface* pScreen = SDL_GetVideoSurface();
        ASSERT_NE(nullptr, pScreen);
        EXPECT_EQ(320, pScreen->w);
        EXPECT_EQ(240, pScreen->h);
        EXPECT_EQ(16, pScreen->format->BitsPerPixel);
        EXPECT_FALSE(driver.isFullscreen());
        EXPECT_EQ(0, driver.getBarRects().getLength());

        char* pTitle = nullptr;
        char* pIconName = nullptr;
        // SDL hands out pointers to its own strings, so they are not freed here.
        SDL_WM_GetCaption(&pTitle, &pIconName);
        ASSERT_NE(nullptr, pTitle);
        EXPECT_STREQ("Rovia \xE2\x80\x93 Bar", pTitle);
        // SDL_QUERY only reads the state; the cursor has to be hidden already.
        EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
        SDL_Cursor* pCursor = SDL_GetCursor();
        ASSERT_NE(nullptr, pCursor);
        // A height of one row shows that the driver has put its own tiny cursor in place of SDL's
        // default one.
        EXPECT_EQ(1, pCursor->area.h);
        int nDelay = 0;
        int nInterval = 0;
        SDL_GetKeyRepeat(&nDelay, &nInterval);
        // The driver turns key repeat on: the first repeat comes after 500 ms, then one every 30
        // ms.
        EXPECT_EQ(500, nDelay);
        EXPECT_EQ(30, nInterval);
        // The argument -1 asks for the current setting without changing it.
        EXPECT_EQ(1, SDL_EnableUNICODE(-1));
        const char* pCentered = std::getenv("SDL_VIDEO_CENTERED");
        ASSERT_NE(nullptr, pCentered);
        EXPECT_STREQ("1", pCentered);

        // A second mode keeps the caption and reuses the hidden cursor.
        ASSERT_TRUE(driver.setVideoMode(640, 480, 0xC));
        EXPECT_EQ(32, SDL_GetVideoSurface()->format->BitsPerPixel);
        // The same address means the cursor was not created again for the second mode.
        EXPECT_EQ(pCursor, SDL_GetCursor());
        SDL_WM_GetCaption(&pTitle, &pIconName);
        EXPECT_STREQ("Rovia \xE2\x80\x93 Bar", pTitle);

        // Running hidden takes back the centring this process asked for.
        setArgs({"--hidden"});
        ASSERT_TRUE(driver.setVideoMode(640, 480, 0xC));
        EXPECT_EQ(nullptr, std::getenv("SDL_VIDEO_CENTERED"));

        // A restarted video subsystem gets a new hidden cursor.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Stopping the subsystem ended the life of the cursor that pCursor points to, so the
        // driver must not reuse it. The checks below therefore look at the new cursor's height and
        // do not compare it with the old address.
        driver.init(nullptr);
        ASSERT_TRUE(driver.setVideoMode(640, 480, 0));
        EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
        ASSERT_NE(nullptr, SDL_GetCursor());
        EXPECT_EQ(1, SDL_GetCursor()->area.h);
    }
    // The driver is gone; SDL's video still works with its own cursor.
    EXPECT_NE(nullptr, SDL_GetCursor());
}

} // namespace
