// Scene files: reading lines and tokens, the token counts and unknown commands, the checks of
// the whole file with file and line, and the four workplace scenes: every walk point reachable
// from every other one along routes that stay on the walk areas point by point.
#include "qox/sim/playstate.h"
#include "qox/sim/pmscene.h"
#include "qox/sim/walkmap.h"

#include "support/app_harness.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the parser alone, with none of the whole-file checks, and returns the text of the
// SceneParserException it throws. When nothing is thrown the helper gives "(no exception)", so a
// passing input can be compared like a failing one. The name "t.scene" is only a label that the
// messages quote; no such file is opened.
std::string parseError(const std::string& sText) {
    return qoxtest::thrownMessage<SceneParserException>([&] { SceneFile::parse(sText.c_str(), "t.scene"); });
}

const char* const kFloor = "charposy 150\n"
                           "charspots 190 260\n"
                           "walkarea 0 200 640 430 100\n";

// Parses the text and then checks it as a whole for a screen 640 wide, so an error from either
// stage comes back as the message. The map is new on each call because check fills it with the
// walk areas, and areas of one case must not reach the next.
std::string checkError(const std::string& sText) {
    return qoxtest::thrownMessage<SceneParserException>([&] {
        WalkMap map;
        SceneFile::check(SceneFile::parse(sText.c_str(), "t.scene"), "t.scene", 640, map);
    });
}

TEST(SceneFileTest, LinesCommentsTokensAndCase) {
    std::vector<SceneLine> v = SceneFile::parse("# only a comment\n"
                                                "\n"
                                                "   \t \r\n"
                                                "IMAGE Back_Wall  # the wall\n"
                                                "\tsprite\tBack_Wall 1  2\t3 Name\r\n"
                                                "waypoint 12px x",
                                                "t.scene");
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].nLine, 4);
    EXPECT_EQ(v[0].sCommand, "image");
    EXPECT_EQ(v[0].token(1), "Back_Wall");
    EXPECT_EQ(v[0].sText, "IMAGE Back_Wall");
    EXPECT_EQ(v[1].nLine, 5);
    // The count includes the command itself: sprite, Back_Wall, 1, 2, 3 and Name make 6, so the
    // last valid index is 5. Runs of tabs and spaces separate tokens just as a single space does.
    EXPECT_EQ(v[1].count(), 6);
    EXPECT_EQ(v[1].token(5), "Name");
    EXPECT_EQ(v[2].nLine, 6);
    EXPECT_EQ(v[2].number(1), 12); // atoi reads leading digits
    // A token without leading digits reads as 0 and raises no error, so a mistyped coordinate in a
    // scene is not caught here.
    EXPECT_EQ(v[2].number(2), 0);
}

TEST(SceneFileTest, TooFewTokensAndUnknownCommands) {
    struct Case {
        const char* pText;
        const char* pMessage;
    } cases[] = {
        {"\n\ninspos center bottom # no image\n", "PlayMode::loadScene : Command inspos in t.scene, line 3 : "
                                                  "need 4 tokens (Line = \"inspos center bottom\")"},
        {"Walkarea 1 2 3 4",
         "PlayMode::loadScene : Command walkarea in t.scene, line 1 : need 6 tokens (Line = "
         "\"Walkarea 1 2 3 4\")"},
        {"actionspot", "PlayMode::loadScene : Command actionspot in t.scene, line 1 : need 2 tokens (Line = "
                       "\"actionspot\")"},
        {"image a\ndance 1", "PlayMode::loadScene : Unknown command 'dance' in t.scene, line 2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseError(c.pText), c.pMessage);
    }
    // Every command at its minimum count is read.
    const char* apMin[] = {"background a 1",
                           "image a",
                           "soundtrack a",
                           "animation a",
                           "clone a",
                           "hflip a",
                           "sprite a 1 2 3",
                           "animsprite a 1 2 3",
                           "inspos 1 2 a",
                           "charposy 1",
                           "charspots 1 2",
                           "chardepth 1",
                           "walkarea 1 2 3 4 5",
                           "actionspot filler",
                           "preferred x 1 n 1 2 3 4",
                           "path a",
                           "waypoint 1 2",
                           "pathsprite a b 1 2 3"};
    // These lines refer to images, animations and paths that nothing has declared, such as an
    // hflip without its image. Parsing accepts them because it looks only at the command and the
    // number of tokens; the references are left to check.
    for (const char* p : apMin) {
        EXPECT_EQ(parseError(p), "(no exception)") << p;
    }
}

TEST(SceneFileTest, WholeFileChecksNameFileAndLine) {
    // A std::string copy, since the cases join it to literals with +, which two plain character
    // pointers do not allow.
    std::string sFloor = kFloor;
    struct Case {
        std::string sText;
        const char* pMessage;
    } cases[] = {
        {sFloor + "hflip wall\n", "PlayMode::loadScene : hflip in t.scene, line 4 : image wall not loaded"},
        {sFloor + "image a\nclone a b\nsprite c 1 2 3\n",
         "PlayMode::loadScene : sprite in t.scene, line 6 : image c not loaded"},
        {sFloor + "inspos 1 2 a\n", "PlayMode::loadScene : inspos in t.scene, line 4 : image a not loaded"},
        {sFloor + "animsprite tap.anim 1 2 3\n",
         "PlayMode::loadScene : animsprite in t.scene, line 4 : animation tap.anim not loaded"},
        {sFloor + "waypoint 1 2\n",
         "PlayMode::loadScene : waypoint in t.scene, line 4 : no path line before it"},
        {sFloor + "animation g.anim\npath p\npathsprite g.anim p 1 1 0\n",
         "PlayMode::loadScene : pathsprite in t.scene, line 6 : path p has no waypoints"},
        {sFloor + "actionspot glassspot 1 2 3 4 5\n",
         "PlayMode::loadScene : Command actionspot in t.scene, line 4 : need 8 tokens (Line = \"actionspot "
         "glassspot 1 2 3 4 5\")"},
        {sFloor + "actionspot filler s 0 250 40 290 10 0 0\n",
         "PlayMode::loadScene : Command actionspot in t.scene, line 4 : need 11 tokens (Line = \"actionspot "
         "filler s 0 250 40 290 10 0 0\")"},
        {sFloor + "actionspot filler s 0 250 40 290 10 0 0 beer\n",
         "PlayMode::loadScene : actionspot filler in t.scene, line 4 : needs the name of its sprite"},
        {sFloor + "actionspot washer s 0 250 40 290 tap\n",
         "PlayMode::loadScene : actionspot washer in t.scene, line 4 : sprite tap is not named by an earlier "
         "line"},
        {"walkarea 0 200 640 430 100\n", "PlayMode::loadScene : t.scene, line 1 : no charspots line"},
        // A floor the waitress can walk but where she finds nothing to use.
        {sFloor + "image back\nsprite back 0 0 0 wall\n# no action spot\n\n",
         "PlayMode::loadScene : t.scene, line 5 : no actionspot line"},
        {"charspots 190 260\nwalkarea 0 200 640 400 100\n",
         "PlayMode::loadScene : t.scene, line 2 : the start point (193, 416) is outside every walk area"},
        {sFloor + "actionspot glassspot 1 2 3 100 440 n\n",
         "PlayMode::loadScene : actionspot in t.scene, line 4 : walk point (100, 440) is outside every walk "
         "area"},
        {sFloor +
             "image back\nsprite back 0 0 0 wall\nactionspot washer e 290 250 2147483647 2147483647 wall\n",
         "PlayMode::loadScene : actionspot in t.scene, line 6 : walk point (1073741968, 1073741948) is "
         "outside "
         "every walk area"},
        {"charspots -2147483648 -2147483648\nwalkarea 0 200 640 430 100\n",
         "PlayMode::loadScene : charspots in t.scene, line 1 : walk point (45, -2147483648) is outside every "
         "walk area"},
        {"charspots 190 260\nwalkarea 0 200 580 430 100\n",
         "PlayMode::loadScene : charspots in t.scene, line 1 : walk point (591, 250) is outside every walk "
         "area"},
        // Seven spots whatever follows the rows: the last one's walk point stays at 591.
        {"charspots 190 260 8\nwalkarea 0 200 580 430 100\n",
         "PlayMode::loadScene : charspots in t.scene, line 1 : walk point (591, 250) is outside every walk "
         "area"},
        {sFloor + "walkarea 0 0 640 100 1\n",
         "PlayMode::loadScene : walkarea in t.scene, line 4 : not connected to the walk area of line 3"},
        {sFloor + "image a\nsprite a 1 2 3 tap\nactionspot washer e 100 300 20 250 tap\nactionspot glassspot "
                  "1 2 3 4 "
                  "450 n beer\nactionspot dance 1\n",
         "PlayMode::loadScene : actionspot in t.scene, line 7 : walk point (4, 450) is outside every walk "
         "area"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkError(c.sText), c.pMessage) << c.sText;
    }
    // A connected floor with a sprite-named washer passes; swapped rectangle edges are put in
    // order before the centre is taken.
    EXPECT_EQ(checkError(sFloor + "image a\nsprite a 1 2 3 tap\nactionspot washer e 100 300 20 250 tap\n"),
              "(no exception)");
}

// Every point of the segment and of the box's edges between two route points is walkable: any
// walk between them that heads straight for the waypoint on each axis stays in that box.
void expectWalkable(const WalkMap& map, Point a, Point b, const std::string& sWhat) {
    // The depth -1 means that no walk area covers the pixel. The ASSERTs leave only this function,
    // so one leg reports its first bad pixel and the caller goes on with the next leg.
    int x0 = int(a.x), y0 = int(a.y), x1 = int(b.x), y1 = int(b.y);
    // The longer axis sets the number of steps, so neither coordinate moves more than one pixel at
    // a time. From (0, 0) to (10, 4) there are 10 steps, and step 5 tests (5, 2).
    int nSteps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= nSteps; ++i) {
        // When both points are the same nSteps is 0; the test avoids dividing by it, and the
        // single point is still checked.
        int x = nSteps ? x0 + (x1 - x0) * i / nSteps : x0, y = nSteps ? y0 + (y1 - y0) * i / nSteps : y0;
        ASSERT_NE(map.getDepth(x, y), -1) << sWhat << " at " << x << "," << y;
    }
    // The two horizontal edges of the box, at the height of each end. Taking min and max lets the
    // leg run in either direction.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
        ASSERT_NE(map.getDepth(x, y0), -1) << sWhat << " at " << x << "," << y0;
        ASSERT_NE(map.getDepth(x, y1), -1) << sWhat << " at " << x << "," << y1;
    }
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
        ASSERT_NE(map.getDepth(x0, y), -1) << sWhat << " at " << x0 << "," << y;
        ASSERT_NE(map.getDepth(x1, y), -1) << sWhat << " at " << x1 << "," << y;
    }
}

// The scenes are read from the source tree, not from the packed archives. Each must first pass
// check, whose exception would fail the test, and check also fills the map that the routes are
// then asked of.
TEST(SceneFileTest, WorkplaceScenesRouteBetweenEveryPairOfSpots) {
    const char* apScenes[] = {"scene0/bar.scene", "scene1/disco.scene", "scene2/restaurant.scene",
                              "scene3/playa.scene"};
    for (const char* pScene : apScenes) {
        std::string sText =
            qoxtest::readFileBytes(std::string(QOX_SOURCE_DIR) + "/qox/content/data/" + pScene);
        ASSERT_FALSE(sText.empty()) << pScene;
        std::vector<SceneLine> aLines = SceneFile::parse(sText.c_str(), pScene);
        WalkMap map;
        SceneFile::check(aLines, pScene, 640, map);
        // The walk points: the start, the customer spots, the taps, machines, washer and coasters.
        std::vector<Point> aPoints = {Point(SceneFile::kStartX, SceneFile::kStartY)};
        // These counts make sure that a scene has the spots a day uses, and that the route loop
        // below is not run on a nearly empty list.
        int nFillers = 0, nWashers = 0, nBeer = 0, nCoffee = 0;
        for (const SceneLine& line : aLines) {
            if (line.sCommand == "charspots") {
                for (int i = 0; i < PlayState::kSpotCount; ++i) {
                    int x, y;
                    // The walk points come from the same function for any scene, given the two
                    // numbers of the charspots line and the screen width, so the test holds no
                    // positions of its own.
                    SceneFile::spotWalkPoint(i, line.number(1), line.number(2), 640, x, y);
                    aPoints.push_back(Point(x, y));
                }
            } else if (line.sCommand == "actionspot" && line.token(1) == "glassspot") {
                // A glassspot names its walk point outright in tokens 5 and 6, unlike the other
                // action spots, whose point is the middle of their rectangle.
                aPoints.push_back(Point(line.number(5), line.number(6)));
                // The mug type is optional, so the count is tested before token 8 is read; the
                // comparison then adds 0 or 1.
                nBeer += line.count() > 8 && line.token(8) == "beer";
                nCoffee += line.count() > 8 && line.token(8) == "coffee";
            } else if (line.sCommand == "actionspot") {
                // The last argument has the rectangle's edges put in order. The centre must be
                // taken as check takes it, or the routes would lead to points other than the ones
                // it has checked.
                Rect r(line.number(3), line.number(4), line.number(5), line.number(6), true);
                aPoints.push_back(Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
                nFillers += line.token(1) == "filler";
                nWashers += line.token(1) == "washer";
            }
        }
        EXPECT_GE(nFillers, 2) << pScene;
        EXPECT_GE(nWashers, 1) << pScene;
        EXPECT_GE(nBeer, 1) << pScene;
        EXPECT_GE(nCoffee, 1) << pScene;
        // Ordered pairs, so each route is tried in both directions, and a point is also paired
        // with itself, where the route must still not be empty.
        for (const Point& from : aPoints) {
            for (const Point& to : aPoints) {
                std::vector<Point> vRoute = map.route(int(from.x), int(from.y), int(to.x), int(to.y));
                std::string sWhat = std::string(pScene) + " " + std::to_string(int(from.x)) + "," +
                                    std::to_string(int(from.y)) + " -> " + std::to_string(int(to.x)) + "," +
                                    std::to_string(int(to.y));
                ASSERT_FALSE(vRoute.empty()) << sWhat;
                Point at = from;
                for (const Point& p : vRoute) {
                    // The first leg starts at the spot itself and each later one at the previous
                    // waypoint, so no gap between waypoints goes untested.
                    expectWalkable(map, at, p, sWhat);
                    at = p;
                }
                // After the loop this is the last waypoint, which must be the exact target and not
                // merely a point near it.
                EXPECT_EQ(at.x, to.x);
                EXPECT_EQ(at.y, to.y);
            }
        }
    }
}

} // namespace
