// Alignment specs resolved on images of known geometry, and the clock log's lines on the
// standard output and in the log.
#include "fenlow/app/helpers.h"
#include "support/app_harness.h"
#include "support/mem_image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <regex>
#include <string>

using ORV::SmartPtr;
using qoxtest::AppHarness;
using qoxtest::MemImage;

namespace {

// Must stay the first test of the file: nothing has reset the clock yet in this process.
TEST(ClockLogTest, FirstCheckpointWithoutResetCountsFromProcessStartTwice) {
    AppHarness harness;
    // Late enough that a count from anything but the process start shows.
    while (clockNowMs() < 60) {
    }
    testing::internal::CaptureStdout();
    clockCheckpoint("boot");
    std::string sOut = testing::internal::GetCapturedStdout();
    double fNow = static_cast<double>(clockNowMs()) / 1000.0;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(
        sOut, match, std::regex(R"(CLOCK : boot : ( *[0-9]+\.[0-9]{2}) \[acc ( *[0-9]+\.[0-9]{2})\]\n)")))
        << sOut;
    EXPECT_EQ(match[1].str(), match[2].str());
    EXPECT_GE(std::stod(match[1].str()), 0.06);
    EXPECT_LE(std::stod(match[1].str()), fNow + 0.005);
    EXPECT_NE(harness.readLog().find(sOut), std::string::npos);
}

TEST(ClockLogTest, CheckpointsMeasureSinceTheLastMarkAndSinceReset) {
    AppHarness harness;
    clockReset();
    long long nStart = clockNowMs();
    while (clockNowMs() - nStart < 30) {
    }
    testing::internal::CaptureStdout();
    clockCheckpoint("grid");
    clockCheckpoint("paths");
    std::string sOut = testing::internal::GetCapturedStdout();
    double fSince1 = 0, fTotal1 = 0, fSince2 = 0, fTotal2 = 0;
    ASSERT_EQ(std::sscanf(sOut.c_str(), "CLOCK : grid : %lf [acc %lf]\nCLOCK : paths : %lf [acc %lf]\n",
                          &fSince1, &fTotal1, &fSince2, &fTotal2),
              4)
        << sOut;
    EXPECT_GE(fSince1, 0.03);
    EXPECT_LT(fSince1, 5.0);
    EXPECT_LT(fSince2, fSince1);
    EXPECT_GE(fTotal2, fTotal1);
    // Both outputs can be switched off.
    setClockOutputs(false, false);
    testing::internal::CaptureStdout();
    clockCheckpoint("quiet");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(harness.readLog().find("quiet"), std::string::npos);
    setClockOutputs(true, true);
}

TEST(AlignmentSpecTest, KeywordsNumbersAndOffsetsOnBothAxes) {
    SmartPtr<Image> pImage(new MemImage(100, 40, true, Color(1, 2, 3, 255)));
    struct Case {
        const char* pSpec;
        bool bHorizontal;
        int nExpected;
    } cases[] = {
        {"center", true, 50},
        {"center", false, 20},
        {"middle", true, 50},
        {"middle", false, 20},
        {"right-3", true, 97},
        {"bottom", false, 40},
        {"right", false, 40},
        {"bottom", true, 100},
        {"middle+1", true, 51},
        {"left", true, 0},
        {"top", false, 0},
        {"top", true, 0},
        {"25", true, 25},
        {"-7", true, -7},
        {"", false, 0},
        {"Center", true, 0},
        {"RIGHT", true, 0},
        {"10+5-3", true, 15},
        {"10-5", true, 5},
        {"abc+2", false, 2},
        {"center+x", true, 50},
        {"2147483647+2147483647", true, INT_MAX},
        {"-2147483648+0", true, INT_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveAlignedCoordinate(c.pSpec, pImage, c.bHorizontal), c.nExpected)
            << "\"" << c.pSpec << "\" " << (c.bHorizontal ? "x" : "y");
    }
}

TEST(AlignmentSpecTest, ContentsCenterIsTheMiddleOfTheStoredPixelsOnTheCanvas) {
    // 20 x 10 stored pixels placed at (10, 4) on a 60 x 30 canvas.
    SmartPtr<Image> pImage(new MemImage(20, 10, true, Color(1, 2, 3, 255)));
    pImage->setCanvas(10, 4, 60, 30);
    EXPECT_EQ(resolveAlignedCoordinate("contents_center", pImage, true), 20);
    EXPECT_EQ(resolveAlignedCoordinate("contents_center", pImage, false), 9);
    // The insertion point does not move the answer: it is measured on the canvas.
    pImage->setInsPoint(7, 3);
    EXPECT_EQ(resolveAlignedCoordinate("contents_center", pImage, true), 20);
    EXPECT_EQ(resolveAlignedCoordinate("contents_center+2", pImage, false), 11);
    // Odd extents truncate.
    SmartPtr<Image> pOdd(new MemImage(5, 3, true, Color(1, 2, 3, 255)));
    EXPECT_EQ(resolveAlignedCoordinate("contents_center", pOdd, true), 2);
    EXPECT_EQ(resolveAlignedCoordinate("center", pOdd, false), 1);
}

TEST(AlignmentSpecTest, NullImageFailsTheAssertion) {
    EXPECT_THROW(resolveAlignedCoordinate("left", nullptr, true), ORV::AssertFailException);
}

} // namespace
