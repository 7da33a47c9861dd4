// StoryManagerMode: the career ("story"). Day after day the waitress works at one of four
// workplaces, must reach a sales goal every day, moves on to the next workplace once she has
// earned enough there, and is fired when she misses a day's goal; comic-strip cutscenes open the
// career, lead from one workplace to the next, close it and show the firing.
//
// The mode has no sprites and draws nothing. It sits on the mode stack below the screens it
// starts (cutscene slideshows, play screens, inter-level boards) and decides what comes next each
// time it becomes the topmost mode again (onGainFocus). The progress lives in the player's record
// (QOXPlayer's story fields), which this mode borrows and updates, so a story can be left and
// continued after a restart; profiles and settings are written before every day and as soon as
// a day's result is known (closeDay).
//
// The same class holds the tables of every cutscene (getCutscenes), which the main menu's photo
// album reads through getAlbum on a mode it never starts.
//
// Main thread only.
#pragma once

#include "orv2/list_impl.h"
#include "orv2/refcount.h"
#include "orv2/str.h"
#include "qox/app/qoxmode.h"
#include "qox/screens/slidespec.h"

class QOXPlayer;
class PlayMode;

// The panels of a cutscene or of the album, in showing order.
typedef ORV::List<ORV::SmartPtr<SlideSpec>> SlideList;

class StoryManagerMode : public QOXMode {
public:
    // What comes next when the mode gains the focus.
    // kStateDayEnded: a day runs (closeDay moves on to the board or a cutscene).
    enum State { kStateCutscene = 0, kStateStartDay = 1, kStateDayEnded = 2, kStateBoard = 3 };
    // Reported by the play screen (setDayResult).
    enum DayResult { kResultNone = 0, kResultLeave = 1, kResultFired = 2 };
    // The workplaces, and kFinished for a story that reached its ending.
    static constexpr int kWorkplaceBar = 0, kWorkplaceDisco = 1, kWorkplaceRestaurant = 2,
                         kWorkplaceBeach = 3;
    static constexpr int kWorkplaceCount = 4;
    static constexpr int kFinished = 4;
    // The scene names of the workplaces.
    static const char* const s_apSceneNames[kWorkplaceCount];

    // Active. When the player has no story in progress and nMinutes is not 0, a new story
    // begins in the record (in progress, workplace 0, the difficulty and minutes given, no
    // money, no days) and the intro cutscene comes first; otherwise the record is left as it is
    // and the next focus starts a day. The player is borrowed and must outlive the mode; only a
    // mode that is never started (the album's) may have none.
    StoryManagerMode(int nDifficulty, int nMinutes, QOXPlayer* pPlayer);
    ~StoryManagerMode() override;

    // Days played in this story, over all workplaces.
    int getDayCount() const;
    // 3, 5, 10, 15 minutes -> 0..3; any other stored length throws FatalErrorException
    // "Invalid time <minutes>".
    int getTimeIndex() const;
    // The daily sales goal of the story's difficulty and day length (throws as getTimeIndex;
    // an unknown difficulty throws FatalErrorException "Invalid difficulty <n>").
    int getSalesGoal() const;
    // The money needed at a workplace to move on (throws as getTimeIndex).
    int getAdvanceGoal() const;
    // Money earned at the current workplace.
    int getMoney() const;
    void addMoney(int nAmount);
    // The day just played is over with these earnings; bGoalMet false when its sales stayed
    // below the goal. The record takes the day's result at once, before the screens that
    // follow: the money; then either the firing (the day not counted) or the day counted and,
    // once the money reaches the advance goal, the move to the next workplace (its money back
    // to 0, "LastCutscene" raised to it). Then the profiles and the settings are written, so a
    // program ended on the statistics, the board or a cutscene keeps the day. The next focus
    // shows what follows (the fired cutscene, the board or the next workplace's cutscene).
    void closeDay(int nEarnings, bool bGoalMet);
    // 0..3, or 4 when the story is finished.
    int getWorkplace() const;
    void setDayResult(int nResult) { m_nDayResult = nResult; }
    int getDayResult() const { return m_nDayResult; }
    int getState() const { return m_nState; }
    QOXPlayer* getPlayer() const { return m_pPlayer; }

    // Appends the panels of cutscene nIndex (0 intro, 1 bar to disco, 2 disco to restaurant,
    // 3 restaurant to beach, 4 ending) with their captions from the string table; any other
    // index appends nothing.
    void getCutscenes(int nIndex, SlideList& lOut);
    // The one panel shown when the waitress is fired.
    void getFiredCutscene(SlideList& lOut);
    // The photo album: the cutscenes 0..n for the setting "LastCutscene" (n), each run of
    // panels on one image reduced to its first panel.
    SlideList getAlbum();

    // Nothing: the work is done when the mode gains the focus.
    void onStart() override;
    // The state machine: ends the mode after a left day, shows the fired cutscene once, or
    // starts the cutscene, the day or the board that comes next.
    void onGainFocus() override;

    // The stored story can be played: minutes 3, 5, 10 or 15, workplace 0..4, difficulty 0..3,
    // money and days not negative.
    static bool isStoryValid(const QOXPlayer& player);

protected:
    // The screens this mode starts, made here so that each can be replaced by a test. A story
    // slideshow on the slides (it ends by itself after the last one).
    virtual GameMode* newCutscene(const SlideList& lSlides);
    // The inter-level board for this story.
    virtual GameMode* newBoard();
    // The day's play screen at the current workplace, handed this story.
    virtual GameMode* newDay();

private:
    // Starts a story slideshow on the slides.
    void startCutscene(const SlideList& lSlides);
    // The setting "LastCutscene" (how far the album reaches) rises to nCutscene; it never
    // falls.
    void noteCutsceneReached(int nCutscene);

    int m_nState;         // State
    int m_nDayResult;     // DayResult
    bool m_bFiredShown;   // the fired cutscene has been started
    QOXPlayer* m_pPlayer; // whose story this is; borrowed
};
