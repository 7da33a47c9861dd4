/*
 * Counts the day's money up on a row of digit displays, one after another. onStart builds the rows
 * and sets up the first counter; update moves the running counter towards its target, and
 * nextStage picks the next display, target and rate. The later targets are read from displays that
 * have already finished, so the stages must run in their order. The count ends either in
 * nextStage, which books the earnings and enables the button, or, for a missed story goal, in a
 * blink after which update ends the dialog.
 */
#include "qox/screens/gamestatsmode.h"

#include "fenlow/app/gameapp.h"
#include "fenlow/graphics/font.h"
#include "fenlow/platform/audiodriver.h"
#include "qox/sim/mug.h"
#include "qox/sim/playstate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kAlignTitle = Table::kAlignRight | Table::kAlignVCenter;
constexpr int kIdOk = 0;
} // namespace

GameStatsMode::GameStatsMode(PlayState* pState, QOXPlayer*) : m_pState(pState) {}

GameStatsMode::~GameStatsMode() {
    m_pCounter = nullptr;
    m_pBeerDigits = m_pBonusDigits = m_pEarnDigits = m_pTotalDigits = nullptr;
}

// Opens only a cell, not a row, so it has to follow addTitleRow, which leaves the row with its
// first column filled.
void GameStatsMode::addDigits(ORV::SmartPtr<CashDigits>& pOut, int nValue) {
    pOut = new CashDigits(this, 6, 0);
    pOut->setValue(nValue);
    getTable()->newCell(1);
    getTable()->addToCell(pOut, Table::kAlignMiddle);
}

void GameStatsMode::addTitleRow(const char* pImage) {
    ORV::SmartPtr<Table> pTable = getTable();
    pTable->newRow();
    pTable->newCell(1);
    addNamedImageTo(pTable, pImage, kAlignTitle);
}

void GameStatsMode::addSeparator() {
    ORV::SmartPtr<Table> pTable = getTable();
    pTable->newRow();
    pTable->newCell(2);
    addNamedImageTo(pTable, "bubble_separator", Table::kAlignMiddle);
}

void GameStatsMode::onStart() {
    QOXDialog::onStart();
    GameApp* pApp = getApp();
    ORV::SmartPtr<Table> pTable = getTable();
    bool bStory = m_pState->m_nPlayMode == PlayState::kModeStory;
    int nMugs = m_pState->m_lMugs.getLength();
    m_nCleanCount = countCleanMugs(*m_pState);

    addTitleRow("text_beercharged");
    addDigits(m_pBeerDigits, 0);
    if (bStory) {
        addTitleRow("text_salesgoal");
        pTable->newCell(1);
        m_pGoalLabel =
            addLabel(ORV::String::format("$%d", m_pState->m_nSalesGoal).c_str(), Table::kAlignMiddle);
    }
    addSeparator();
    addTitleRow("text_cleanglass");
    pTable->newCell(1);
    m_pCleanLabel = addLabel(pApp->formatString("CleanGlassCount", "%d%d", m_nCleanCount, nMugs).c_str(),
                             Table::kAlignMiddle);
    addTitleRow("text_cleanbonus");
    addDigits(m_pBonusDigits, 0);
    addSeparator();
    if (m_pState->m_nPlayMode == PlayState::kModeFreePlay) {
        // The fraction is dropped before the split: 125.8 seconds become 125 and show as 2 minutes
        // and 5 seconds.
        int nSeconds = static_cast<int>(m_pState->m_fElapsed);
        addTitleRow("text_timeplayed");
        pTable->newCell(1);
        addLabel(pApp->formatString("StatTimePlayed", "%d%d", nSeconds / 60, nSeconds % 60).c_str(),
                 Table::kAlignMiddle);
    }
    if (bStory) {
        addTitleRow("text_thisdays");
        addDigits(m_pEarnDigits, 0);
        addTitleRow("text_totalearning");
        // The total starts from the money already earned at the workplace, and kStageTotal counts
        // on from there.
        addDigits(m_pTotalDigits, m_pState->m_nWorkplaceMoney);
    } else {
        addTitleRow("text_totalearning");
        addDigits(m_pEarnDigits, 0);
    }
    addSeparator();
    pTable->newRow();
    pTable->newCell(2);
    ORV::SmartPtr<Table> pButtons(new Table(this));
    m_pOkButton = new Button("ok", kIdOk);
    addControl(m_pOkButton.get());
    pButtons->newCell(1);
    pButtons->addToCell(m_pOkButton.get(), Table::kAlignMiddle);
    pTable->addToCell(pButtons, Table::kAlignLeft | Table::kAlignTop);
    // In the story the button waits for the last step of nextStage. A missed goal never gets
    // there, so that dialog can only end through the blink in update.
    m_pOkButton->setEnabled(!bStory);

    pApp->showCursor(true);
    centerOnScreen(true);
    m_nStage = kStageSales;
    m_pCounter = m_pBeerDigits;
    m_nTarget = m_pState->m_nSales;
    m_fValue = 0.0f;
    // The rate carries no sign, since update chooses the direction: sales of 300 run at 200 per
    // second, and so do sales of -300. With a target of 0 the rate is 0 too, but the counter is
    // then complete on the first update.
    m_fRate = std::abs(static_cast<float>(m_nTarget)) / kCountTime;
    m_bBlinking = false;
}

void GameStatsMode::update(float fDt) {
    if (!m_pRegister) {
        m_pRegister = getSample("snd_register");
    }
    // Only a missed story goal sets this flag, so the goal label, which exists in the story alone,
    // is not null here.
    if (m_bBlinking) {
        m_fBlinkTime -= fDt;
        // The colour is set on a copy, so that other text drawn with the same font keeps its own.
        ORV::SmartPtr<Font> pFont = m_pGoalLabel->getFont()->clone();
        // The colour changes every quarter second: 2.9 s left gives 11, odd and red; 2.7 s gives
        // 10, even and black.
        bool bRed = static_cast<int>(m_fBlinkTime * 4.0f) % 2 != 0;
        pFont->setColor(bRed ? Color(255, 0, 0, 255) : Color(0, 0, 0, 255));
        m_pGoalLabel->setFont(pFont);
        if (m_fBlinkTime < 0.0f && getState() == kStateRunning) {
            endMode();
        }
        return;
    }
    if (m_nStage >= kStageDone) {
        return;
    }
    // The counter moves towards its target (a day can end below 0), so it always arrives.
    bool bUp = m_nTarget >= m_fValue;
    m_fValue += (bUp ? m_fRate : -m_fRate) * fDt;
    bool bDone = bUp ? m_fValue >= m_nTarget : m_fValue <= m_nTarget;
    // A frame can step past the target: from 298 at 200 per second, 0.05 s leads to 308. Setting
    // the value back to 300 keeps the display exact, which matters because later stages add up
    // what the displays show.
    if (bDone) {
        m_fValue = static_cast<float>(m_nTarget);
    }
    m_pCounter->setValue(static_cast<int>(m_fValue));
    if (!bDone) {
        return;
    }
    if (m_pRegister) {
        getApp()->playSample(m_pRegister, false, -1);
    }
    // The stage stays at kStageSales, so neither the bonus nor the day's earnings are booked for a
    // missed goal.
    if (m_nStage == kStageSales && missedGoal(*m_pState)) {
        m_fBlinkTime = kBlinkTime;
        m_bBlinking = true;
        return;
    }
    nextStage();
}

void GameStatsMode::nextStage() {
    ++m_nStage;
    float fStart = 0.0f;
    switch (m_nStage) {
    case kStageBonus:
        m_pCounter = m_pBonusDigits;
        m_nTarget = m_nCleanCount * kCleanMugBonus;
        break;
    case kStageEarnings:
        m_pCounter = m_pEarnDigits;
        m_nTarget = m_pBonusDigits->getValue() + m_pBeerDigits->getValue();
        break;
    case kStageTotal:
        // Timed and free play have no total: the earnings counter completes once more.
        if (m_pTotalDigits) {
            m_pCounter = m_pTotalDigits;
            fStart = static_cast<float>(m_pTotalDigits->getValue());
            m_nTarget = m_pBonusDigits->getValue() + m_pBeerDigits->getValue() + m_pTotalDigits->getValue();
        } else {
            // Value and target both stay at the day's earnings, so the next update finds the
            // counter complete, plays the sound again and moves on to kStageDone.
            fStart = m_fValue;
        }
        break;
    default:
        m_pOkButton->setEnabled(true);
        m_pState->m_nDayEarnings = m_pEarnDigits ? m_pEarnDigits->getValue() : m_pTotalDigits->getValue();
        return;
    }
    // With 300 at the workplace and 150 earned, the total runs from 300 to 450 at 300 per second,
    // in half a second. With 100 and a day of -90, the target is 10 but the way is 90, so the rate
    // is 60 per second; the target alone would give under 7, and a target of 0 would never be
    // reached.
    m_fValue = fStart;
    // 1.5 s for a counter from 0; the total counts on at the rate of its whole amount, and at
    // least at the rate of the way it has to go.
    m_fRate = std::max(std::abs(static_cast<float>(m_nTarget)), std::abs(m_nTarget - fStart)) / kCountTime;
}

int GameStatsMode::callback(int nId, int) {
    if (nId == kIdOk && getState() == kStateRunning) {
        endMode();
    }
    return 0;
}

int GameStatsMode::countCleanMugs(const PlayState& state) {
    int nClean = 0;
    for (auto* pNode = state.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        // A mug counts only when both tests hold; the bool adds 1 or 0.
        nClean += pNode->value->isClean() && pNode->value->isEmpty();
    }
    return nClean;
}

bool GameStatsMode::missedGoal(const PlayState& state) {
    // Sales equal to the goal meet it; only a goal above the sales is missed.
    return state.m_nPlayMode == PlayState::kModeStory && state.m_nSalesGoal > state.m_nSales;
}

int GameStatsMode::dayEarnings(const PlayState& state) {
    // Sales of 140 with three clean, empty mugs give 140 + 3 * 20 = 200, the sum that the count-up
    // reaches through its displays.
    return missedGoal(state) ? 0 : state.m_nSales + countCleanMugs(state) * kCleanMugBonus;
}
