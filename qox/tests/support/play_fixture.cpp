#include "support/play_fixture.h"

#include "fenlow/app/gamemode.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "qox/app/helpers.h"
#include "qox/screens/weekgoals.h"
#include "support/glyph_sheet.h"
#include "support/mem_image.h"
#include "support/temp_dir.h"
#include "support/ui_theme_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace qoxtest {

namespace {

// A w x h picture of one colour with a darker one-pixel outline; with bHollow its corners
// (a quarter of each side) are transparent, so pixel hit tests have something to miss.
std::string picture(int nW, int nH, Color color, bool bHollow = false) {
    std::vector<Color> pixels;
    pixels.reserve(static_cast<size_t>(nW) * nH);
    // Halving darkens the outline, which is opaque whatever alpha the fill has: 47, 163, 154
    // becomes 23, 81, 77.
    Color edge(color.r / 2, color.g / 2, color.b / 2, 255);
    for (int y = 0; y < nH; ++y) {
        for (int x = 0; x < nW; ++x) {
            // The cut is at the two upper corners: a hollow 40 x 20 picture is clear where y is
            // below 5 and x is below 10 or from 30 on. This test comes before the outline's, so no
            // edge is drawn across the cut.
            bool bCorner = bHollow && (x < nW / 4 || x >= nW - nW / 4) && (y < nH / 4);
            if (bCorner) {
                pixels.push_back(Color(0, 0, 0, 0));
            } else if (x == 0 || y == 0 || x == nW - 1 || y == nH - 1) {
                pixels.push_back(edge);
            } else {
                pixels.push_back(color);
            }
        }
    }
    return encodeMemPicture(nW, nH, true, pixels);
}

// An animation script: one picture per frame name, sequences of frames.
struct Script {
    // The script text grows in call order, and each step returns the script itself so that calls
    // can be chained. A frame belongs after the seq call of its sequence.
    std::ostringstream s;
    explicit Script(int nFps = 10) { s << "fps " << nFps << "\n"; }
    Script& load(const std::string& sImage, int nInsX, int nInsY) {
        // One call writes two lines, as the insertion point names a picture loaded before it:
        // load("marker", 8, 4) gives "load marker" and then "inspos 8 4 marker".
        s << "load " << sImage << "\ninspos " << nInsX << " " << nInsY << " " << sImage << "\n";
        return *this;
    }
    Script& seq(const std::string& sName, bool bLoop = false) {
        s << "seq " << sName << (bLoop ? " loop" : "") << "\n";
        return *this;
    }
    Script& add(const std::string& sImage, const std::string& sProps = "") {
        // The properties are written as they are, right after the frame they belong to. The caller
        // ends each with its own newline, or the next command would run on in the same line.
        s << "add " << sImage << "\n" << sProps;
        return *this;
    }
    Script& prop(const std::string& sName, const std::string& sValue) {
        s << "prop " << sName << " " << sValue << "\n";
        return *this;
    }
    Script& line(const std::string& sLine) {
        s << sLine << "\n";
        return *this;
    }
    std::string str() const { return s.str(); }
};

// An object with a sequence named "default" and a highlight sequence (a lighter picture), and
// no declared default, as the drawn scenery has them.
void addMachine(std::map<std::string, std::string>& files, const std::string& sAnim, int nW, int nH,
                Color color) {
    // Takes off the five characters of ".anim", so the name has to end with them. The rest is the
    // stem of both picture names, with "_off" and "_on" added.
    std::string sBase = sAnim.substr(0, sAnim.size() - 5);
    // Each channel is lightened by 90 and held at 255: 110 becomes 200, while 242 would be 332 and
    // becomes 255.
    Color light(std::min(255, color.r + 90), std::min(255, color.g + 90), std::min(255, color.b + 90), 255);
    files[sBase + "_off"] = picture(nW, nH, color, true);
    files[sBase + "_on"] = picture(nW, nH, light, true);
    // Both pictures have their insertion point at the middle of the bottom edge, so the object
    // keeps its place when the highlight alternates between them.
    files[sAnim] = Script()
                       .load(sBase + "_off", nW / 2, nH)
                       .load(sBase + "_on", nW / 2, nH)
                       .seq("default")
                       .add(sBase + "_off")
                       .seq("highlight", true)
                       .add(sBase + "_on")
                       .add(sBase + "_off")
                       .str();
}

// Writes the sequences of one figure under names put together from direction, hand, load and side.
// Each direction gets 3 for the body and 11 for each hand (one idle, six for the two loads, four
// actions), which makes 25, and 100 for the four directions. A name changed here no longer matches
// the code that asks for it.
void addWaitress(std::map<std::string, std::string>& files, const std::string& sName) {
    const char* apH[] = {"n", "e", "s", "w"};
    const char* apHand[] = {"left", "right"};
    const char* apLoad[] = {"empty", "full"};
    files[sName + "_body"] = picture(36, 92, Color(47, 163, 154, 255));
    files[sName + "_arm"] = picture(8, 34, Color(255, 217, 184, 255));
    Script s(12);
    s.prop("mugx", "18").prop("mugy", "50");
    // The arm is 34 high but its insertion point is at 92, the same as the body's. A sprite's top
    // is its position minus that value, so at one position both pictures start at the same height
    // and the arm covers the upper part of the body.
    s.load(sName + "_body", 18, 92).load(sName + "_arm", 4, 92);
    for (const char* h : apH) {
        s.seq(std::string("stand_") + h + "_main").add(sName + "_body");
        s.seq(std::string("walk_") + h + "_main_right").add(sName + "_body").add(sName + "_body");
        s.seq(std::string("walk_") + h + "_main_left").add(sName + "_body").add(sName + "_body");
        for (const char* hand : apHand) {
            s.seq(std::string("stand_") + h + "_arm_idle_" + hand, true).add(sName + "_arm");
            for (const char* load : apLoad) {
                s.seq(std::string("stand_") + h + "_arm_" + load + "_" + hand).add(sName + "_arm");
                for (const char* side : {"front", "back"}) {
                    s.seq(std::string("walk_") + h + "_arm_" + load + "_" + hand + "_" + side)
                        .add(sName + "_arm")
                        .add(sName + "_arm");
                }
            }
            // Each action has three frames, and the middle one carries the doaction property, so a
            // frame passes before it and another follows.
            for (const char* action : {"serve", "fill", "take", "wash"}) {
                s.seq(std::string(action) + "_" + h + "_" + hand)
                    .add(sName + "_arm")
                    .add(sName + "_arm", "prop doaction 1\n")
                    .add(sName + "_arm");
            }
        }
    }
    files[sName + ".anim"] = s.str();
}

// Makes the pictures and sequences of one drinking vessel in five states. The order of apWords
// matters: the colours, the drink sequences and the icon frames below all go by its index.
void addMug(std::map<std::string, std::string>& files, const std::string& sAnim, const std::string& sBase,
            int nW, int nH, int nIcons) {
    const char* apWords[] = {"vacio", "medio", "lleno", "espuma", "limpio"};
    const Color aColors[] = {Color(200, 200, 210, 255), Color(242, 179, 61, 255), Color(242, 179, 61, 255),
                             Color(255, 248, 232, 255), Color(221, 239, 245, 255)};
    Script s;
    for (int i = 0; i < 5; ++i) {
        std::string sImage = sBase + "_" + apWords[i];
        // For "cafe" the states 1 to 3 are brown instead of amber or foam; states 0 and 4 keep the
        // colours of the table.
        files[sImage] =
            picture(nW, nH, sBase == "cafe" && i > 0 && i < 4 ? Color(107, 62, 34, 255) : aColors[i]);
        s.load(sImage, nW / 2, nH);
    }
    for (int i = 0; i < 5; ++i) {
        std::string sImage = sBase + "_" + apWords[i];
        s.seq(std::string("stand_") + apWords[i]);
        for (int f = 0; f < 4; ++f) {
            s.add(sImage);
        }
        // The last state, "limpio", gets a stand sequence but no drink sequence.
        if (i < 4) {
            s.seq(std::string("drink_") + apWords[i]);
            for (int f = 0; f < 4; ++f) {
                s.add(sImage);
            }
        }
    }
    s.seq("canonical");
    for (int i = 0; i < nIcons; ++i) {
        // Frame 0 shows state 4, and each later frame i shows state i - 1, held at 3. With five
        // icons the states are 4, 0, 1, 2, 3; with three they are 4, 0, 1.
        s.add(sBase + "_" + apWords[i == 0 ? 4 : std::min(3, i - 1)]);
    }
    files[sAnim] = s.str();
}

// Stand-ins for the week card's pictures (a story day opens with it): the row titles, the
// separator, the day lengths and the difficulties.
std::map<std::string, std::string> weekCardFiles() {
    std::map<std::string, std::string> files;
    for (const char* pName : {"text_week", "text_workplace", "text_salesgoal", "text_time", "text_difficulty",
                              "text_3min", "text_5min", "text_10min", "text_15min", "text_easy",
                              "text_medium", "text_hard", "text_impossible"}) {
        files[pName] = picture(90, 20, Color(40, 40, 40, 255));
    }
    files["bubble_separator"] = picture(200, 6, Color(120, 120, 120, 255));
    return files;
}

} // namespace

// Reads a real content file from the source tree, whose root the build supplies as QOX_SOURCE_DIR.
// The result depends on the checked-out content, not on packed archives.
std::string contentFile(const std::string& sArchive, const std::string& sName) {
    return readFileBytes(std::string(QOX_SOURCE_DIR) + "/qox/content/data/" + sArchive + "/" + sName);
}

// Pictures are entered under bare names and scripts under names ending in ".anim". A script's load
// lines repeat the picture names exactly, so renaming a picture means changing its script as well.
std::map<std::string, std::string> playCommonFiles() {
    std::map<std::string, std::string> files;
    files["burbuja_2"] = picture(90, 70, Color(124, 198, 232, 255));
    files["burbuja_3"] = picture(70, 60, Color(124, 198, 232, 255));
    files["burbuja_4"] = picture(150, 60, Color(124, 198, 232, 255));
    files["clock"] = picture(60, 60, Color(255, 244, 220, 255));
    for (const char* p :
         {"text_sales", "text_freeplay1", "text_left", "text_right", "text_closing", "text_cleanup"}) {
        files[p] = picture(60, 14, Color(74, 44, 26, 255));
    }
    // The money display, the loading dialog and the day statistics.
    files["cash_digits"] = picture(100, 16, Color(255, 255, 255, 255));
    // The bound is inclusive: 21 pictures, clock_0 to clock_20. The hand's script below has the
    // same number of frames.
    for (int i = 0; i <= 20; ++i) {
        files["clock_" + std::to_string(i)] = picture(60, 60, Color(255, 212, 92, 255));
    }
    for (const char* p : {"text_loading", "text_beercharged", "text_salesgoal", "text_cleanglass",
                          "text_cleanbonus", "text_timeplayed", "text_totalearning", "text_thisdays"}) {
        files[p] = picture(90, 16, Color(74, 44, 26, 255));
    }
    files["bubble_separator"] = picture(200, 6, Color(45, 106, 142, 255));
    files["empty"] = picture(1, 1, Color(0, 0, 0, 0));
    files["queued_1"] = picture(12, 12, Color(255, 212, 92, 255));
    files["queued_extra"] = picture(12, 12, Color(226, 85, 63, 255));
    files["hand_arrow"] = picture(4, 22, Color(74, 44, 26, 255));
    Script clock;
    // The insertion point (2, 22) is the bottom middle of the 4 x 22 hand, the end it would turn
    // about.
    clock.load("hand_arrow", 2, 22).seq("default");
    for (int i = 0; i <= 20; ++i) {
        clock.add("hand_arrow");
    }
    files["clock.anim"] = clock.str();
    files["marker"] = picture(16, 8, Color(255, 212, 92, 255));
    files["walk_marker.anim"] =
        Script().load("marker", 8, 4).seq("default", true).add("marker").add("marker").str();
    files["spark"] = picture(4, 4, Color(255, 255, 255, 255));
    files["blink.anim"] =
        Script().load("spark", 2, 2).seq("default").add("spark").add("spark").add("spark").str();
    files["glow"] = picture(26, 30, Color(255, 212, 92, 255));
    files["jarro_brillo.anim"] = Script().load("glow", 13, 30).seq("default", true).add("glow").str();
    for (int i = 0; i < 2; ++i) {
        std::string sName = "coaster" + std::to_string(i);
        files[sName] = picture(28, 8, Color(139, 90, 43, 255));
        files[sName + "_hi"] = picture(28, 8, Color(255, 212, 92, 255));
        // Unlike the scenery from addMachine, this script closes with a "default default" line,
        // which declares its default sequence.
        files["posavasos" + std::to_string(i) + ".anim"] = Script()
                                                               .load(sName, 14, 8)
                                                               .load(sName + "_hi", 14, 8)
                                                               .seq("default")
                                                               .add(sName)
                                                               .seq("highlight", true)
                                                               .add(sName + "_hi")
                                                               .add(sName)
                                                               .line("default default")
                                                               .str();
    }
    addMug(files, "jarro.anim", "jarro", 22, 28, 5);
    addMug(files, "cafe.anim", "cafe", 22, 24, 3);
    for (const char* p : {"b_rovia", "d_rovia", "r_rovia", "p_rovia"}) {
        addWaitress(files, p);
    }
    return files;
}

// The balloons, signs, coins, power-ups and bonuses are made whatever vTypes holds; the types add
// a body, an arm and a script each. An empty list therefore still gives the shared files, and a
// repeated type just writes the same entries again.
std::map<std::string, std::string> customerFiles(const std::vector<std::string>& vTypes) {
    std::map<std::string, std::string> files;
    files["balloon"] = picture(40, 30, Color(255, 255, 255, 255));
    files["balloon2"] = picture(40, 30, Color(255, 212, 92, 255));
    files["balloon3"] = picture(40, 30, Color(226, 85, 63, 255));
    // The insertion point (20, 0) is the middle of the top edge, so a balloon hangs below its
    // position. The three colours are frames of one sequence and are told apart by frame number.
    files["globos.anim"] = Script()
                               .load("balloon", 20, 0)
                               .load("balloon2", 20, 0)
                               .load("balloon3", 20, 0)
                               .seq("default")
                               .add("balloon")
                               .add("balloon2")
                               .add("balloon3")
                               .str();
    files["drunk_sign"] = picture(16, 16, Color(120, 220, 90, 255));
    files["drunk.anim"] =
        Script().load("drunk_sign", 8, 8).seq("default", true).add("drunk_sign").add("drunk_sign").str();
    files["coins"] = picture(18, 8, Color(250, 210, 60, 255));
    files["cash.anim"] = Script().load("coins", 9, 8).seq("default").add("coins").add("coins").str();
    // Each code gives three entries; "ts" gives powerup_ts_item, powerup_ts.anim and
    // text_powerup_ts.
    for (const char* p : {"ts", "hh", "sh", "cp"}) {
        std::string sName = std::string("powerup_") + p;
        files[sName + "_item"] = picture(20, 20, Color(90, 200, 250, 255));
        files[sName + ".anim"] =
            Script().load(sName + "_item", 10, 20).seq("default").add(sName + "_item").str();
        files["text_powerup_" + std::string(p)] = picture(60, 14, Color(74, 44, 26, 255));
    }
    for (const char* p : {"money", "gold", "silver", "bubble"}) {
        std::string sName = std::string("bonus_") + p;
        files[sName + "_star"] = picture(16, 16, Color(255, 230, 80, 255));
        files[sName + ".anim"] =
            Script().load(sName + "_star", 8, 8).seq("default", true).add(sName + "_star").str();
    }
    for (const char* p : {"text_bonus_bt", "text_bonus_fs", "text_bonus_cc"}) {
        files[p] = picture(40, 12, Color(74, 44, 26, 255));
    }
    for (const std::string& sType : vTypes) {
        std::string sBody = "ch_" + sType + "_body", sArm = "ch_" + sType + "_arm";
        files[sBody] = picture(40, 100, Color(180, 120, 200, 255));
        files[sArm] = picture(10, 40, Color(255, 217, 184, 255));
        Script s(10);
        s.prop("mugx", "20").prop("mugy", "60");
        // As with the waitresses, body and arm share the vertical insertion value, 100 here, so
        // the 40 high arm starts level with the top of the body.
        s.load(sBody, 20, 100).load(sArm, 5, 100);
        for (const char* pWord : {"entering", "stand", "call", "drunk", "exiting"}) {
            s.seq(std::string("body_") + pWord, true).add(sBody);
            s.seq(std::string("arm_") + pWord).add(sArm).add(sArm);
        }
        s.seq("body_drink", true).add(sBody);
        // A sip: the mug rises (drinking frame 1), is drunk from at the middle frame, comes down.
        s.seq("arm_drink")
            .add(sArm, "prop mug 1\n")
            .add(sArm, "prop mug 2\nprop dodrink 1\n")
            .add(sArm, "prop mug 0\n");
        files["ch_" + sType + ".anim"] = s.str();
    }
    return files;
}

std::map<std::string, std::string> sceneFiles(const std::string& sScene) {
    static const std::map<std::string, std::string> archives = {
        {"bar", "scene0"}, {"disco", "scene1"}, {"restaurant", "scene2"}, {"playa", "scene3"}};
    std::map<std::string, std::string> files;
    // A scene that is not in the table makes at() throw std::out_of_range.
    std::string sArchive = archives.at(sScene);
    std::string sText = contentFile(sArchive, sScene + ".scene");
    files[sScene + ".scene"] = sText;
    std::istringstream in(sText);
    std::string sLine;
    while (std::getline(in, sLine)) {
        // Drops a comment from the '#' on; without one, find gives npos and the whole line stays.
        // An empty line leaves the command empty, which matches no branch below.
        std::istringstream tokens(sLine.substr(0, sLine.find('#')));
        std::string sCommand, sName;
        tokens >> sCommand >> sName;
        if (sCommand == "image") {
            // The kind is told from a part of the name, and the first match wins. For a cabinet
            // the digits after the eight characters of "_cabinet" are the width, so a name ending
            // in "_cabinet120" gives a picture 120 wide.
            if (sName.find("_back") != std::string::npos) {
                files[sName] = picture(640, sScene == "disco" ? 200 : 480, Color(94, 58, 26, 255));
            } else if (sName.find("_counter") != std::string::npos) {
                files[sName] = picture(640, 66, Color(168, 110, 58, 255));
            } else if (sName.find("_cabinet") != std::string::npos) {
                // "<scene>_cabinet<width>": a cabinet of the service row, 70 px high.
                files[sName] = picture(std::atoi(sName.substr(sName.find("_cabinet") + 8).c_str()), 70,
                                       Color(139, 90, 43, 255));
            } else {
                files[sName] = picture(115, 88, Color(139, 90, 43, 255));
            }
        } else if (sCommand == "animation") {
            // Machines are sized by name in the same way. Their pictures have clear upper corners,
            // so a click inside the rectangle can still miss the machine.
            if (sName.find("_tap") != std::string::npos) {
                addMachine(files, sName, 36, 42, Color(242, 169, 59, 255));
            } else if (sName.find("_coffee") != std::string::npos) {
                addMachine(files, sName, 46, 44, Color(110, 110, 120, 255));
            } else if (sName.find("_washer") != std::string::npos) {
                addMachine(files, sName, 60, 36, Color(57, 160, 230, 255));
            } else {
                addMachine(files, sName, 20, 10, Color(255, 255, 255, 255));
            }
        } else if (sCommand == "background") {
            // A background command names a stem: two pictures are made, with "1" and "2" added to
            // it.
            files[sName + "1"] = picture(32, 32, Color(75, 42, 123, 255));
            files[sName + "2"] = picture(32, 32, Color(224, 74, 184, 255));
        }
    }
    return files;
}

// The order counts: the random source is seeded and the files, font and theme are in place before
// the mode is created and started, so that it finds its content and each run draws the same random
// numbers.
ReadyPlay::ReadyPlay(const std::string& sScene, int nPlayMode,
                     const std::map<std::string, std::string>& extra, int nDifficulty) {
    setGameSeed(7);
    m_harness.mount(playCommonFiles());
    m_harness.mount(sceneFiles(sScene));
    if (!extra.empty()) {
        m_harness.mount(extra, true);
    }
    // The loading dialog's tip line, the tutorial's hint line and the day statistics are labels: they need a
    // theme.
    mountSystemFont(m_harness);
    installThemeFixture(m_harness.app());
    if (nPlayMode == 0) {
        m_harness.mount(weekCardFiles());
    }
    m_pMode = new PlayMode(sScene.c_str(), nPlayMode, nDifficulty, nullptr, 5);
    GameApp& app = m_harness.app();
    app.startMode(m_pMode);
    // Ready, and the loading dialog over it gone; a story day's week card is closed with Enter,
    // as a player starts the day.
    bool bCardClosed = false;
    // Both conditions are needed, as the mode can be ready while a dialog still lies over it. The
    // loop gives up after 100 updates, about 1.7 seconds of game time, without reporting it, so a
    // test that depends on readiness checks it.
    for (int i = 0; i < 100 && (!m_pMode->isReady() || app.getTopMode() != m_pMode); ++i) {
        // The card is recognised by its type and gets Enter once. The flag keeps the key from
        // being sent again if the card is still on top at later updates.
        if (!bCardClosed && dynamic_cast<WeekGoalDialog*>(app.getTopMode()) != nullptr) {
            app.onKeyDown(WeekGoalDialog::kKeyEnter, 0);
            app.onKeyUp(WeekGoalDialog::kKeyEnter, 0);
            bCardClosed = true;
        }
        app.update(1.0f / 60.0f);
    }
}

GlassFiller* ReadyPlay::filler(int nType) {
    for (GlassFiller* p : targets<GlassFiller>()) {
        if (p->getType() == nType) {
            return p;
        }
    }
    return nullptr;
}

// Updates the application directly in fixed steps of a sixtieth of a second, so 60 frames are one
// second of game time however long the test takes.
void ReadyPlay::frames(int n) {
    for (int i = 0; i < n; ++i) {
        m_harness.app().update(1.0f / 60.0f);
    }
}

// Counts exact matches in the audio's list of played names, so a name that was not played gives 0.
// To test one action, compare the counts before and after it.
size_t ReadyPlay::timesPlayed(const std::string& sName) {
    const std::vector<std::string>& v = m_harness.audio()->m_played;
    return static_cast<size_t>(std::count(v.begin(), v.end(), sName));
}

// Finds what a click at the point would reach: the listener with the greatest hit depth, or null
// when nothing is hit. At equal depth the earlier target stays: of depths 3, 7 and 7 the second is
// returned.
IClickListener* hitAt(PlayMode& mode, int nX, int nY) {
    IClickListener* pBest = nullptr;
    int nBest = -1;
    for (auto* p = mode.getTargets().getHeadNode(); p; p = p->next) {
        IClickListener* pListener = dynamic_cast<IClickListener*>(p->value.get());
        // A target that takes no clicks is treated like a miss, which is depth -1.
        int nDepth = pListener ? pListener->getHitDepth(nX, nY) : -1;
        if (nDepth != -1 && (pBest == nullptr || nDepth > nBest)) {
            pBest = pListener;
            nBest = nDepth;
        }
    }
    return pBest;
}

// Looks for a point inside the area where the wanted target is the one hit, not something lying
// over it. When there is none, the answer is false and nX and nY keep their values.
bool pointFor(PlayMode& mode, IActionTarget* pTarget, const Rect& area, int& nX, int& nY) {
    IClickListener* pWanted = dynamic_cast<IClickListener*>(pTarget);
    int nCx = (area.left + area.right) / 2, nCy = (area.top + area.bottom) / 2;
    // Tries growing squares around the middle on a grid of 3 pixels: r = 0 is the middle itself, r
    // = 3 adds its eight neighbours, and the last is r = 57. Points near the middle are therefore
    // preferred, and a free spot smaller than the grid can be passed over.
    for (int r = 0; r < 60; r += 3) {
        for (int dy = -r; dy <= r; dy += 3) {
            for (int dx = -r; dx <= r; dx += 3) {
                int x = nCx + dx, y = nCy + dy;
                if (area.contains(x, y) && hitAt(mode, x, y) == pWanted) {
                    nX = x;
                    nY = y;
                    return true;
                }
            }
        }
    }
    return false;
}

// The rectangle of the whole picture on the screen, clear margins included. A 22 x 28 mug with
// insertion point (11, 28) at position (100, 200) covers 89 to 111 across and 172 to 200 down. A
// sprite without a picture gives a default Rect.
Rect canvasOf(Sprite* pSprite) {
    ORV::SmartPtr<Image> pImage = pSprite->getImage();
    if (!pImage) {
        return Rect();
    }
    int nLeft = pSprite->getX() - pImage->getInsPointX(), nTop = pSprite->getY() - pImage->getInsPointY();
    return Rect(nLeft, nTop, nLeft + pImage->getWidth(), nTop + pImage->getHeight());
}

bool writeFrame(GameMode& mode, const std::string& sPath, int nWidth, int nHeight) {
    // Three floats for each pixel, black to begin with. Blending in floats avoids rounding at
    // every layer; the values become bytes only when the rows are written.
    std::vector<float> rgb(static_cast<size_t>(nWidth) * nHeight * 3, 0.0f);
    ORV::List<ORV::SmartPtr<Sprite>> lSprites = mode.getAllSprites();
    // Drawing order: layers in ascending z; within a layer the list runs front first, and the
    // front is drawn over the rest, so a layer is painted from its back.
    std::vector<Sprite*> vOrder;
    for (auto* pNode = lSprites.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        vOrder.push_back(pNode->value.get());
    }
    // The sort has to be stable: sprites of equal z must keep their list order, because the
    // reversal below relies on it.
    std::stable_sort(vOrder.begin(), vOrder.end(),
                     [](Sprite* a, Sprite* b) { return a->getZ() < b->getZ(); });
    // Reverses each run of equal z in place, with i at its start and j just past its end. Sprites
    // A and B at z 0 and C at z 1 come out as B, A, C, so A is painted over B and C over both.
    for (size_t i = 0; i < vOrder.size();) {
        size_t j = i;
        while (j < vOrder.size() && vOrder[j]->getZ() == vOrder[i]->getZ()) {
            ++j;
        }
        std::reverse(vOrder.begin() + static_cast<long>(i), vOrder.begin() + static_cast<long>(j));
        i = j;
    }
    for (Sprite* pSprite : vOrder) {
        ORV::SmartPtr<Image> pImage = pSprite->getImage();
        if (!pSprite->isVisible() || !pImage) {
            continue;
        }
        // Only the stored pixels are drawn: the rest of a trimmed picture's canvas is clear
        // (getPixel answers opaque black there).
        int nLeft = pSprite->getX() - pImage->getInsPointX(), nTop = pSprite->getY() - pImage->getInsPointY();
        int nOffX = 0, nOffY = 0;
        pImage->getPixelOffset(nOffX, nOffY);
        for (int y = nOffY; y < nOffY + pImage->getPixelHeight(); ++y) {
            for (int x = nOffX; x < nOffX + pImage->getPixelWidth(); ++x) {
                int sx = nLeft + x, sy = nTop + y;
                // Sprites may lie partly outside the frame; without this test the index below
                // would leave the buffer or land in a neighbouring row.
                if (sx < 0 || sy < 0 || sx >= nWidth || sy >= nHeight) {
                    continue;
                }
                Color c = pImage->getPixel(x, y);
                // The pixel's alpha is scaled by the sprite's own. An opaque pixel on a sprite of
                // alpha 0.5 gives a = 0.5, so red 200 over red 100 becomes 150.
                float a = c.a / 255.0f * pSprite->getAlpha();
                float* p = &rgb[(static_cast<size_t>(sy) * nWidth + sx) * 3];
                p[0] = p[0] * (1 - a) + c.r * a;
                p[1] = p[1] * (1 - a) + c.g * a;
                p[2] = p[2] * (1 - a) + c.b * a;
            }
        }
    }
    FILE* pFile = std::fopen(sPath.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    // Bitmap rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and takes
    // 32, while 640 needs 1920 and takes no padding.
    int nRow = (nWidth * 3 + 3) & ~3;
    int nSize = 54 + nRow * nHeight;
    unsigned char header[54] = {'B', 'M'};
    // Writes a value with its lowest byte first, as the format wants, whatever the machine's own
    // byte order: 640 becomes the bytes 128, 2, 0, 0.
    auto put32 = [&](int nAt, int nValue) {
        for (int k = 0; k < 4; ++k) {
            header[nAt + k] = static_cast<unsigned char>((nValue >> (8 * k)) & 0xFF);
        }
    };
    // The fields go to fixed places: the file size, the start of the pixels after the 54 header
    // bytes, the 40-byte info header, then width and height, one plane and 24 bits a pixel. Fields
    // not set stay 0, which for the compression means none.
    put32(2, nSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, nWidth);
    put32(22, nHeight);
    header[26] = 1;
    header[28] = 24;
    put32(34, nRow * nHeight);
    std::fwrite(header, 1, 54, pFile);
    std::vector<unsigned char> row(static_cast<size_t>(nRow), 0);
    // A positive height in the header means that rows are stored from the bottom up, so the last
    // row is written first.
    for (int y = nHeight - 1; y >= 0; --y) {
        for (int x = 0; x < nWidth; ++x) {
            const float* p = &rgb[(static_cast<size_t>(y) * nWidth + x) * 3];
            // The format stores blue, green, red, the reverse of the buffer's order. The padding
            // at the end of the row is not touched here and stays 0.
            row[x * 3 + 0] = static_cast<unsigned char>(p[2]);
            row[x * 3 + 1] = static_cast<unsigned char>(p[1]);
            row[x * 3 + 2] = static_cast<unsigned char>(p[0]);
        }
        std::fwrite(row.data(), 1, row.size(), pFile);
    }
    return std::fclose(pFile) == 0;
}

} // namespace qoxtest
