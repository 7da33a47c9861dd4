// The play screen's day clock and its end: the clock hand, closing time and the clean-up, the
// day statistics, the options dialog as the pause menu, and what the screen does when it gains
// the focus again (the week-goal card of a story day, leaving a finished day).
#include "qox/sim/playmode.h"

#include "fenlow/app/gameapp.h"
#include "orv2/error.h"
#include "qox/app/qoxplayer.h"
#include "qox/screens/gameoptions.h"
#include "qox/screens/gamestatsmode.h"
#include "qox/screens/storymanager.h"
#include "qox/screens/weekgoals.h"
#include "qox/sim/character.h"
#include "qox/sim/mug.h"

bool PlayMode::updateClock(float fSdt) {
    if (m_State.m_nPlayMode == PlayState::kModeFreePlay) {
        m_State.m_fElapsed += fSdt;
        return false;
    }
    int nFrame;
    if (m_State.m_bCleanupShown) {
        nFrame = static_cast<int>((10.0f - m_State.m_fCleanupTime) * 20.0f / 10.0f);
    } else {
        m_State.m_fElapsed += fSdt;
        nFrame = m_State.m_fDayLength > 0.0f
                     ? static_cast<int>(m_State.m_fElapsed / m_State.m_fDayLength * 20.0f)
                     : 20;
    }
    if (nFrame != m_State.m_nClockFrame) {
        m_State.m_nClockFrame = nFrame;
        m_pClockHand->setFrame(nFrame, -1.0f);
    }
    return m_State.m_fDayLength <= m_State.m_fElapsed;
}

void PlayMode::runClosing(float fSdt) {
    if (!m_State.m_bClosing) {
        showMessage("text_closing");
        playSound(kSoundGong, 320);
        ORV::List<ORV::SmartPtr<Character>> lCustomers = m_State.m_lCharacters;
        for (auto* pNode = lCustomers.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
            if (pNode->value) {
                pNode->value->wrapUp();
            }
        }
        m_State.m_bClosing = true;
    }
    if (m_pSpawner->countCustomers() > 0) {
        return;
    }
    if (!m_State.m_bCleanupShown) {
        m_State.m_fCleanupTime = 10.0f;
        m_State.m_bCleanupShown = true;
        showMessage("text_cleanup");
    }
    bool bAllClean = true;
    for (auto* pNode = m_State.m_lMugs.getHeadNode(); pNode != nullptr; pNode = pNode->next) {
        bAllClean = bAllClean && pNode->value->isClean() && pNode->value->isEmpty();
    }
    if (bAllClean) {
        m_State.m_fCleanupTime = -0.1f;
    }
    m_State.m_fCleanupTime -= fSdt;
    if (m_State.m_fCleanupTime < 0.0f && m_nNextOnFocus != kNextLeave) {
        finishDay();
    }
}

void PlayMode::finishDay() {
    m_nNextOnFocus = kNextLeave;
    // The day's result is known now: the record keeps it (and the power-ups seen) whatever
    // ends the program on the screens that follow.
    if (m_pStoryManager != nullptr && m_State.m_nPlayMode == PlayState::kModeStory) {
        m_pStoryManager->closeDay(GameStatsMode::dayEarnings(m_State), !GameStatsMode::missedGoal(m_State));
    } else if (m_pPlayer != nullptr) {
        writeProfiles();
    }
    getApp()->startMode(new GameStatsMode(&m_State, m_pPlayer));
}

void PlayMode::showOptions() {
    ORV_TRACE("PlayMode::showOptions");
    getApp()->startMode(new QOXGameOptions(this, kOptionsContinue, kOptionsLeave));
}

void PlayMode::exitPlay() {
    if (getState() == kStateRunning) {
        endMode();
    }
}

int PlayMode::callback(int nId, int nData) {
    if (nId == kOptionsLeave) {
        if (m_State.m_nPlayMode == PlayState::kModeFreePlay) {
            finishDay();
        } else {
            // A story hears that the day was left, so it goes back to the menu instead of
            // counting the day.
            if (m_State.m_nPlayMode == PlayState::kModeStory && m_pStoryManager != nullptr) {
                m_pStoryManager->setDayResult(StoryManagerMode::kResultLeave);
            }
            exitPlay();
        }
    } else if (nId == kTutorialDialogClosed && m_State.m_nPlayMode == PlayState::kModeTutorial) {
        onTutorialDialogClosed();
    }
    return 0;
}

void PlayMode::onGainFocus() {
    if (m_nNextOnFocus == kNextLeave) {
        // The day's statistics are closed (the story heard the day's result when it ended).
        // The day leaves the stack; the screen that follows (a cutscene hides the pointer)
        // decides about the pointer.
        exitPlay();
        return;
    } else if (m_nNextOnFocus == kNextWeekGoal) {
        // A story day opens with its week card; the day waits under it until "go".
        m_nNextOnFocus = kNextNothing;
        getApp()->startMode(new WeekGoalDialog(&m_State));
    }
    getApp()->showCursor(true);
    clearArrowKeys();
}
