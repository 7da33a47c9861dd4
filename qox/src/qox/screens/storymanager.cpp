/*
 * Runs the career as a small state machine over the player's record: onGainFocus looks at
 * m_nDayResult first, then at m_nState, starts at most one screen and returns. While a day runs,
 * closeDay or setDayResult can change what those fields say, and the next gain of focus acts on
 * them. Day length picks the entry in both goal tables, and difficulty the row of the sales goals.
 * The cutscene functions read only the tables here, the string table and a setting, so they work
 * without a player.
 */
#include "qox/screens/storymanager.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "qox/app/helpers.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/interlevel.h"
#include "qox/screens/slideshow.h"
#include "qox/sim/playmode.h"

using ORV::SmartPtr;

// Indexed by the workplace number, so the order has to match kWorkplaceBar to kWorkplaceBeach.
const char* const StoryManagerMode::s_apSceneNames[kWorkplaceCount] = {"bar", "disco", "restaurant", "playa"};

namespace {

// Daily sales goal by difficulty (rows) and day length (columns 3, 5, 10, 15 minutes).
const int kSalesGoal[4][4] = {{2000, 2500, 5000, 7500},
                              {2500, 3500, 7500, 10000},
                              {3000, 4000, 9000, 12500},
                              {100000, 100000, 100000, 100000}};
// Money needed at a workplace to move on, by day length.
const int kAdvanceGoal[4] = {50000, 75000, 150000, 150000};

// One panel row of the cutscene tables.
struct Panel {
    int nCutscene;
    const char* pImage;
    const char* pTextKey;
    int nX, nY, nZ;
    bool bNewPage;
};

// Row order is showing order and nZ the layer, and the two may differ: the intro's second panel
// (layer 1) appears behind its first (layer 2).
const Panel kPanels[] = {
    {0, "historieta_a", "CutIntro1", 30, 10, 2, true},
    {0, "historieta_b", "CutIntro2", 20, 230, 1, false},
    {0, "historieta_c", "CutIntro3", 340, 40, 3, false},
    {0, "historieta_d", "CutIntro4", 155, 100, 3, true},
    {1, "historieta_e", "CutBarToDisco1", 10, 10, 2, true},
    {1, "historieta_h", "CutBarToDisco2", 320, 10, 1, false},
    {1, "historieta_g", "CutBarToDisco3", 10, 240, 3, false},
    {1, "historieta_f", "CutBarToDisco4", 320, 240, 3, false},
    {2, "historieta_j", "CutDiscoToRest1", 15, 10, 2, true},
    {2, "historieta_l", "CutDiscoToRest2", 240, 80, 1, false},
    {2, "historieta_m", "CutDiscoToRest3", 20, 30, 2, true},
    {2, "historieta_n", "CutDiscoToRest4", 310, 200, 3, false},
    {3, "historieta_o", "CutRestToBeach1", 160, 10, 2, true},
    {3, "historieta_p", "CutRestToBeach2", 20, 10, 1, true},
    {3, "historieta_i", "CutRestToBeach3", 160, 115, 2, false},
    {3, "historieta_r", "CutRestToBeach4", 310, 230, 3, false},
};
// Has to equal StoryManagerMode::kFinished, because onGainFocus passes the workplace number as the
// cutscene index.
const int kEndingCutscene = 4;
const int kEndingSlides = 13;

} // namespace

StoryManagerMode::StoryManagerMode(int nDifficulty, int nMinutes, QOXPlayer* pPlayer)
    : QOXMode(kActive), m_nState(kStateStartDay), m_nDayResult(kResultNone), m_bFiredShown(false),
      m_pPlayer(pPlayer) {
    // Only a new story takes this branch. With 0 minutes or a story already in progress, m_nState
    // stays kStateStartDay, so continuing a story skips the intro.
    if (pPlayer != nullptr && !pPlayer->m_bStoryInProgress && nMinutes != 0) {
        pPlayer->m_bStoryInProgress = true;
        pPlayer->m_nStoryWorkplace = kWorkplaceBar;
        pPlayer->m_nStoryDifficulty = nDifficulty;
        pPlayer->m_nStoryMinutes = nMinutes;
        pPlayer->m_nStoryMoney = 0;
        pPlayer->m_nStoryDays = 0;
        m_nState = kStateCutscene;
    }
}

StoryManagerMode::~StoryManagerMode() {}

int StoryManagerMode::getDayCount() const {
    return m_pPlayer->m_nStoryDays;
}

int StoryManagerMode::getTimeIndex() const {
    switch (m_pPlayer->m_nStoryMinutes) {
    case 3:
        return 0;
    case 5:
        return 1;
    case 10:
        return 2;
    case 15:
        return 3;
    default:
        // isStoryValid accepts the same four lengths, so a record it has passed does not get here;
        // a further length needs both places and a new entry in both goal tables.
        ORV_THROW(ORV::FatalErrorException,
                  ORV::String::format("Invalid time %d", m_pPlayer->m_nStoryMinutes).c_str());
    }
}

int StoryManagerMode::getSalesGoal() const {
    int nTime = getTimeIndex();
    int nDifficulty = m_pPlayer->m_nStoryDifficulty;
    // Keeps the row inside the table. Difficulty 1 with 10 minutes, for example, reads row 1,
    // column 2: 7500.
    if (nDifficulty < PlayState::kDifficultyEasy || nDifficulty > PlayState::kDifficultyImpossible) {
        ORV_THROW(ORV::FatalErrorException,
                  ORV::String::format("Invalid difficulty %d", nDifficulty).c_str());
    }
    return kSalesGoal[nDifficulty][nTime];
}

int StoryManagerMode::getAdvanceGoal() const {
    return kAdvanceGoal[getTimeIndex()];
}

int StoryManagerMode::getMoney() const {
    return m_pPlayer->m_nStoryMoney;
}

void StoryManagerMode::addMoney(int nAmount) {
    m_pPlayer->m_nStoryMoney += nAmount;
}

void StoryManagerMode::closeDay(int nEarnings, bool bGoalMet) {
    ORV_TRACE("StoryManagerMode::closeDay");
    addMoney(nEarnings);
    if (!bGoalMet) {
        // Fired: the day is not counted, the story stays where it is.
        m_nDayResult = kResultFired;
    } else {
        m_pPlayer->m_nStoryDays += 1;
        // Reaching the goal exactly is enough, and the surplus is dropped: with 5-minute days,
        // 70000 plus 6000 makes 76000, past 75000, and the next workplace starts at 0.
        if (m_pPlayer->m_nStoryMoney < getAdvanceGoal()) {
            m_nState = kStateBoard;
        } else {
            m_pPlayer->m_nStoryWorkplace += 1;
            m_pPlayer->m_nStoryMoney = 0;
            noteCutsceneReached(m_pPlayer->m_nStoryWorkplace);
            m_nState = kStateCutscene;
        }
    }
    writeProfiles();
}

void StoryManagerMode::noteCutsceneReached(int nCutscene) {
    if (nCutscene > settingInt("LastCutscene")) {
        getApp()->setSetting("LastCutscene", ORV::String::format("%d", nCutscene).c_str());
    }
}

int StoryManagerMode::getWorkplace() const {
    return m_pPlayer->m_nStoryWorkplace;
}

// Workplace 4 passes because a finished story may still have its ending to show; onGainFocus sends
// it there before newDay can use the number as an index.
bool StoryManagerMode::isStoryValid(const QOXPlayer& player) {
    int nMinutes = player.m_nStoryMinutes;
    return (nMinutes == 3 || nMinutes == 5 || nMinutes == 10 || nMinutes == 15) &&
           player.m_nStoryWorkplace >= kWorkplaceBar && player.m_nStoryWorkplace <= kFinished &&
           player.m_nStoryDifficulty >= PlayState::kDifficultyEasy &&
           player.m_nStoryDifficulty <= PlayState::kDifficultyImpossible && player.m_nStoryMoney >= 0 &&
           player.m_nStoryDays >= 0;
}

void StoryManagerMode::getCutscenes(int nIndex, SlideList& lOut) {
    ORV_TRACE("StoryManagerMode::getCutscenes");
    // All 13 slides use one picture at one place and only the first begins a page, so each further
    // one fades in over its equal and the caption is what changes.
    if (nIndex == kEndingCutscene) {
        for (int i = 1; i <= kEndingSlides; ++i) {
            ORV::String sKey = ORV::String::format("CutEnding%d", i);
            lOut.append(new SlideSpec("historieta_q", getString(sKey.c_str()), 20, 10, 2, i == 1));
        }
        return;
    }
    for (const Panel& panel : kPanels) {
        if (panel.nCutscene == nIndex) {
            lOut.append(new SlideSpec(panel.pImage, getString(panel.pTextKey), panel.nX, panel.nY, panel.nZ,
                                      panel.bNewPage));
        }
    }
}

void StoryManagerMode::getFiredCutscene(SlideList& lOut) {
    lOut.append(new SlideSpec("historieta_go", getString("CutFired"), 60, 30, 2, false));
}

// With "LastCutscene" at 4 the list first holds 16 table panels and 13 ending slides, 29 in all,
// and the second loop leaves 17.
SlideList StoryManagerMode::getAlbum() {
    ORV_TRACE("StoryManagerMode::getAlbum");
    SlideList lSlides;
    int nLast = settingInt("LastCutscene");
    for (int i = 0; i <= nLast && i <= kEndingCutscene; ++i) {
        getCutscenes(i, lSlides);
    }
    // Runs of panels on one image (the ending's) keep their first panel.
    ORV::ListNode<SmartPtr<SlideSpec>>* pNode = lSlides.getHeadNode();
    // After a removal pNode stays put, so the next neighbour is compared with the run's first
    // panel. Keeping the first matters: in the ending it is the one that begins a page.
    while (pNode != nullptr && pNode->next != nullptr) {
        if (pNode->next->value->m_sImage == pNode->value->m_sImage) {
            lSlides.removeNode(pNode->next);
        } else {
            pNode = pNode->next;
        }
    }
    return lSlides;
}

void StoryManagerMode::onStart() {}

void StoryManagerMode::onGainFocus() {
    ORV_TRACE("StoryManagerMode::onGainFocus");
    GameApp* pApp = getApp();
    for (;;) {
        if (m_nDayResult == kResultLeave) {
            endMode();
            return;
        }
        if (m_nDayResult == kResultFired) {
            // The result stays kResultFired while the cutscene shows, so this flag tells the
            // second focus, which ends the mode, from the first.
            if (m_bFiredShown) {
                endMode();
                return;
            }
            m_bFiredShown = true;
            SlideList lSlides;
            getFiredCutscene(lSlides);
            startCutscene(lSlides);
            return;
        }
        switch (m_nState) {
        case kStateCutscene: {
            int nWorkplace = m_pPlayer->m_nStoryWorkplace;
            // The ending is the last screen: with the result set to leave, the focus gained after
            // it ends the mode instead of starting a day.
            if (nWorkplace == kFinished) {
                m_nDayResult = kResultLeave;
            } else {
                m_nState = kStateStartDay;
            }
            noteCutsceneReached(nWorkplace);
            SlideList lSlides;
            getCutscenes(nWorkplace, lSlides);
            startCutscene(lSlides);
            return;
        }
        case kStateStartDay:
            // Comes before the day uses the stored numbers: a bad workplace would index outside
            // s_apSceneNames, and bad minutes would make getTimeIndex throw.
            if (!isStoryValid(*m_pPlayer)) {
                // A record damaged or from elsewhere: the story starts afresh from the menu
                // rather than failing at every attempt to continue it.
                GameApp::log(
                    "B: Stored story out of range (minutes %d, workplace %d, difficulty %d, money %d, "
                    "days %d), story reset\n",
                    m_pPlayer->m_nStoryMinutes, m_pPlayer->m_nStoryWorkplace, m_pPlayer->m_nStoryDifficulty,
                    m_pPlayer->m_nStoryMoney, m_pPlayer->m_nStoryDays);
                m_pPlayer->m_bStoryInProgress = false;
                m_pPlayer->m_nStoryMinutes = m_pPlayer->m_nStoryWorkplace = m_pPlayer->m_nStoryDifficulty = 0;
                m_pPlayer->m_nStoryMoney = m_pPlayer->m_nStoryDays = 0;
                writeProfiles();
                endMode();
                return;
            }
            writeProfiles();
            // Workplace 4 has no scene name, so it must not reach newDay; the next turn of the
            // loop shows the ending instead.
            if (m_pPlayer->m_nStoryWorkplace > kWorkplaceCount - 1) {
                m_pPlayer->m_nStoryWorkplace = kFinished;
                m_nState = kStateCutscene;
                continue;
            }
            {
                GameMode* pDay = newDay();
                m_nDayResult = kResultNone;
                pApp->startMode(pDay);
            }
            m_nState = kStateDayEnded;
            return;
        case kStateDayEnded:
            // The day ended without a result (closeDay moves the state on): nothing of it
            // counts, as when it is left.
            endMode();
            return;
        case kStateBoard:
            pApp->startMode(newBoard());
            // Once the board is gone, the next focus starts another day at the same workplace.
            m_nState = kStateStartDay;
            return;
        default:
            return;
        }
    }
}

void StoryManagerMode::startCutscene(const SlideList& lSlides) {
    getApp()->startMode(newCutscene(lSlides));
}

// The caller's local list may go after this, as the slideshow keeps its own copy; false picks the
// story form.
GameMode* StoryManagerMode::newCutscene(const SlideList& lSlides) {
    return new SlideshowMode(lSlides, false);
}

GameMode* StoryManagerMode::newBoard() {
    return new InterLevelMode(this);
}

// Needs a workplace of 0 to 3, which onGainFocus has checked. The play screen gets this mode so
// that it can report the day's result.
GameMode* StoryManagerMode::newDay() {
    PlayMode* pDay = new PlayMode(s_apSceneNames[m_pPlayer->m_nStoryWorkplace], PlayState::kModeStory,
                                  m_pPlayer->m_nStoryDifficulty, m_pPlayer, m_pPlayer->m_nStoryMinutes);
    pDay->setStoryManager(this);
    return pDay;
}
