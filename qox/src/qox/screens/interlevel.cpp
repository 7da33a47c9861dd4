/*
 * Builds a still board once, in onStart, from four figures taken by the constructor. Cork, paper
 * and pins are plain sprites; drawChart paints labels and stacks into a copy of a picture, and
 * composeNote puts the text together from string-table entries. The chart and the note share one
 * font and draw on the same random source, the chart first. After that the mode only waits for
 * callback to end it.
 */
#include "qox/screens/interlevel.h"

#include "qox/app/helpers.h"
#include "qox/screens/storymanager.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/graphics/sprite.h"
#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "orv2/error.h"

using ORV::SmartPtr;
using ORV::String;

namespace {

const int kScreenW = 640;
const int kScreenH = 480;
const int kVariants = 4;

// Keeps the text keys within the existing variants: 0 becomes 1 and 9 becomes 4.
int clampVariant(int n) {
    return n < 1 ? 1 : (n > kVariants ? kVariants : n);
}

// A variant 1..4 drawn from the game's random source.
int randomVariant() {
    return gameRand() % kVariants + 1;
}

} // namespace

InterLevelMode::InterLevelMode(int nDays, int nMoney, int nAdvanceGoal, int nWorkplace)
    : QOXMode(kActive), m_nDays(nDays), m_nMoney(nMoney), m_nAdvanceGoal(nAdvanceGoal),
      m_nWorkplace(nWorkplace), m_nNextStack(0), m_nNeededStacks(0), m_nSavingsStacks(0) {}

// All four figures are read through pStory before the body runs, so it must not be null.
InterLevelMode::InterLevelMode(const StoryManagerMode* pStory)
    : InterLevelMode(pStory->getDayCount(), pStory->getMoney(), pStory->getAdvanceGoal(),
                     pStory->getWorkplace()) {}

InterLevelMode::~InterLevelMode() {}

void InterLevelMode::onStart() {
    ORV_TRACE("InterLevelMode::onStart");
    addCorkFrame();

    SmartPtr<Button> pContinue(new Button("continue", kIdContinue, 490, 390, 100, -1));
    addControl(SmartPtr<Control>(pContinue.get()));

    // The last number is the layer: cork lies on 0, the paper on 1, pins and chart on 2 and the
    // note on 3.
    addSprite(SmartPtr<Sprite>(new Sprite("papel", 50, 50, 1)));
    SmartPtr<Image> pPin = getImage("pin")->clone();
    // The insertion point moves to the bottom right corner, so the positions below say where that
    // corner goes. The change is made on a clone to leave the loaded picture as it is.
    pPin->setInsPoint(pPin->getWidth(), pPin->getHeight());
    const int aPins[4][2] = {{80, 80}, {530, 80}, {80, 390}, {530, 390}};
    for (const auto& pos : aPins) {
        addSprite(SmartPtr<Sprite>(new Sprite(pPin, pos[0], pos[1], 2)));
    }

    SmartPtr<Font> pFont = getFont("Theme::Default");
    pFont->setColor(Color(0, 0, 0, 255));
    pFont->setShadow(false);
    // Each stack takes two random numbers for its jitter, so the number of stacks affects which
    // text variants are drawn afterwards.
    drawChart(pFont);

    // The five texts are drawn in this order.
    int nLeft = randomVariant(), nMiss = randomVariant(), nColl = randomVariant(), nNeed = randomVariant(),
        nGoal = randomVariant();
    // The variants are drawn into variables first because C++ does not fix the order in which
    // arguments are evaluated; five calls written in this argument list could assign the numbers
    // differently.
    m_sNote = composeNote(nLeft, nMiss, nColl, nNeed, nGoal);
    m_pNote = SmartPtr<Label>(new Label(m_sNote.c_str(), 90, 100, 3, 180, false));
    m_pNote->setFont(pFont);
    m_pNote->setLines(13);
    addSprite(SmartPtr<Sprite>(m_pNote.get()));

    getApp()->showCursor(true);
}

void InterLevelMode::addCorkFrame() {
    ORV_TRACE("InterLevelMode::addCorkFrame");
    SmartPtr<Image> pCork = getImage("cork");
    int nW = pCork->getWidth(), nH = pCork->getHeight();
    // A picture without size would never leave the loops.
    if (nW <= 0 || nH <= 0) {
        return;
    }
    auto tile = [&](int nX, int nY) { addSprite(SmartPtr<Sprite>(new Sprite(pCork, nX, nY, 0))); };
    int x = 0;
    for (; x < kScreenW; x += nW) {
        tile(x, 0);
    }
    // Steps back along the top row's grid to a column whose tile fits on the screen. With tiles
    // 100 wide, x ends at 700 and nRight at 500, and the loop below then tiles 500 and 600, which
    // covers the right edge.
    int nRight = x;
    while (nRight > kScreenW - nW) {
        nRight -= nW;
    }
    for (int y = nH; y < kScreenH; y += nH) {
        tile(0, y);
        for (int xr = nRight; xr < kScreenW; xr += nW) {
            tile(xr, y);
        }
    }
    // Starts one tile in, since the left column has already covered x 0 down to the bottom.
    for (int xb = nW; xb < kScreenW; xb += nW) {
        tile(xb, 400);
    }
}

void InterLevelMode::drawChart(SmartPtr<Font> pFont) {
    ORV_TRACE("InterLevelMode::drawChart");
    m_pChart = getImage("graph")->clone();
    m_pChart->materialize();
    pFont->drawString(m_pChart, 50, 264, getString("Needed"));
    pFont->drawString(m_pChart, 136, 264, getString("Savings"));
    pFont->drawString(m_pChart, 40, 25, String::format("$%d", m_nAdvanceGoal).c_str());
    pFont->drawString(m_pChart, 135, 25, String::format("$%d", m_nMoney).c_str());

    const char* const apNames[2] = {"dollarstack_1", "dollarstack_2"};
    for (int i = 0; i < 2; ++i) {
        m_apStacks[i] = getImage(apNames[i])->clone();
        m_apStacks[i]->setInsPoint(m_apStacks[i]->getWidth() / 2, m_apStacks[i]->getHeight());
    }
    m_nNextStack = 0;
    // The needed column always has the full height of 190, from 250 up to 60; only the savings
    // column varies, measured against it.
    m_nNeededStacks = drawStacks(83, kChartTop);
    // The savings column in proportion to the goal; a goal of 0 or less counts as reached.
    long long nRise =
        m_nAdvanceGoal > 0 ? static_cast<long long>(m_nMoney) * kChartHeight / m_nAdvanceGoal : kChartHeight;
    // Savings above the goal stop at the height of the needed column. The product is computed in
    // long long because money times 190 passes the int range at about 11.3 million.
    if (nRise > kChartHeight) {
        nRise = kChartHeight;
    }
    // 500 saved of 2000 gives a rise of 47 and a top of 203. Negative money puts the top below the
    // base, and no stack is drawn.
    m_nSavingsStacks = drawStacks(168, kChartBase - static_cast<int>(nRise));
    addSprite(SmartPtr<Sprite>(new Sprite(m_pChart, 280, 90, 2)));
}

int InterLevelMode::drawStacks(int nX, int nTop) {
    int nCount = 0;
    for (int y = kChartBase; y > nTop;) {
        Image* pStack = m_apStacks[m_nNextStack].get();
        int nJitterX = gameRand() % 6, nJitterY = gameRand() % 4;
        // A stack picture 24 high gives a step of 15, so a top of 203 takes stacks at 250, 235,
        // 220 and 205, four in all. The added 3 keeps the loop moving even for a picture without
        // height, and the jitter is left out of y so that it cannot change the count.
        int nStep = pStack->getHeight() / 2 + 3;
        // Drawing places the picture by its insertion point (the middle of its bottom edge).
        m_pChart->drawImage(pStack, nX - nJitterX, y - nJitterY + 2);
        y -= nStep;
        m_nNextStack = 1 - m_nNextStack;
        ++nCount;
    }
    return nCount;
}

String InterLevelMode::composeNote(int nLeft, int nMiss, int nColl, int nNeed, int nGoal) {
    ORV_TRACE("InterLevelMode::composeNote");
    GameApp* pApp = getApp();
    const char* pWeek = getString(m_nDays == 1 ? "WeekSingle" : "WeekPlural");
    String sLeft =
        pApp->formatString(String::format("ILLeft%d", clampVariant(nLeft)).c_str(), "%d%s", m_nDays, pWeek);
    String sMiss = getString(String::format("ILMiss%d", clampVariant(nMiss)).c_str());
    String sColl =
        pApp->formatString(String::format("ILColl%d", clampVariant(nColl)).c_str(), "%d", m_nMoney);
    String sNeed = pApp->formatString(String::format("ILNeed%d", clampVariant(nNeed)).c_str(), "%d",
                                      m_nAdvanceGoal - m_nMoney);
    // The keys number the workplaces from 1: workplace 2 with variant 3 reads "ILGoal3_3". Only
    // the variant is clamped, so the workplace has to be within 0..3 already.
    String sGoal = getString(String::format("ILGoal%d_%d", m_nWorkplace + 1, clampVariant(nGoal)).c_str());
    return sLeft + " " + sMiss + "\n\n" + sColl + " " + sNeed + " " + sGoal;
}

int InterLevelMode::callback(int nId, int nData) {
    ORV_TRACE("InterLevelMode::callback");
    // A second press after the board has ended must not end it again.
    if (getState() != kStateEnded) {
        endMode();
    }
    return 0;
}
