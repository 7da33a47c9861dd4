// GameStatsMode: the dialog over the play screen at the end of a working day. It lists the
// money charged for drinks, the clean glasses with their bonus, the day's earnings and, in the
// story, the sales goal and the total earned at the workplace, and counts the amounts up one
// after another like a cash register, 1.5 seconds per counter, with the register sound at the
// end of each.
//
// In the story the "ok" button is enabled only once the count-up is over; when the day's sales
// fell short of the goal the count stops after the first counter, the goal blinks red and black
// for 3 seconds and the dialog closes by itself. In timed play and free play "ok" closes it at
// any time (earnings not yet counted are then not written back). At the end of the count-up the
// day's earnings (sales + 20 per clean, empty mug) go into the play state.
//
// The play state is borrowed from the play screen below, which outlives it. The score posting
// that the player would be needed for is not offered (no control of the dialog leads to it).
#pragma once

#include "fenlow/ui/button.h"
#include "fenlow/ui/label.h"
#include "qox/app/qoxdialog.h"
#include "qox/sim/cashdigits.h"

class QOXPlayer;
class Sample;
struct PlayState;

class GameStatsMode : public QOXDialog {
public:
    // The money a clean, empty mug brings at the end of the day.
    static constexpr int kCleanMugBonus = 20;
    // Seconds a counter takes; seconds the missed goal blinks.
    static constexpr float kCountTime = 1.5f;
    static constexpr float kBlinkTime = 3.0f;
    // The counters in the order they run (getStage): the sales, the clean-mug bonus, the
    // earnings, the total; then done.
    static constexpr int kStageSales = 0, kStageBonus = 1, kStageEarnings = 2, kStageTotal = 3,
                         kStageDone = 4;

    // pPlayer: the day's player, kept by the play screen; not used by this dialog.
    GameStatsMode(PlayState* pState, QOXPlayer* pPlayer);
    ~GameStatsMode() override;

    // Builds the rows for the play mode, centres the dialog and starts the count-up.
    void onStart() override;
    // The count-up, one counter at a time, or the blink of a missed goal.
    void update(float fDt) override;
    // 0 ("ok"): the dialog ends; other ids are ignored.
    int callback(int nId, int nData) override;

    // The day's mugs that are clean and empty.
    static int countCleanMugs(const PlayState& state);
    // What the count-up books as the day's earnings, known as soon as the day ends: the sales
    // and the clean bonus; nothing for a story day below its goal (the count stops before).
    static int dayEarnings(const PlayState& state);
    // A story day whose sales stayed below its goal (the waitress is fired).
    static bool missedGoal(const PlayState& state);

    // Read by tests.
    int getStage() const { return m_nStage; }
    bool isBlinking() const { return m_bBlinking; }
    int getCleanCount() const { return m_nCleanCount; }
    ORV::SmartPtr<CashDigits> getBeerDigits() const { return m_pBeerDigits; }
    ORV::SmartPtr<CashDigits> getBonusDigits() const { return m_pBonusDigits; }
    ORV::SmartPtr<CashDigits> getEarnDigits() const { return m_pEarnDigits; }
    ORV::SmartPtr<CashDigits> getTotalDigits() const { return m_pTotalDigits; }
    ORV::SmartPtr<Label> getGoalLabel() const { return m_pGoalLabel; }
    ORV::SmartPtr<Label> getCleanLabel() const { return m_pCleanLabel; }
    ORV::SmartPtr<Button> getOkButton() const { return m_pOkButton; }

private:
    // A 6-digit display without a bar showing the value, in a new middle-aligned cell.
    void addDigits(ORV::SmartPtr<CashDigits>& pOut, int nValue);
    // A new row whose first cell holds the named picture, right-aligned and centred vertically,
    // and a second cell for the value.
    void addTitleRow(const char* pImage);
    // A separator picture over both columns.
    void addSeparator();
    // The next counter after the current one completed.
    void nextStage();

    PlayState* m_pState;                      // the day; not owned
    ORV::SmartPtr<CashDigits> m_pBeerDigits;  // money charged for drinks
    ORV::SmartPtr<CashDigits> m_pBonusDigits; // bonus for clean glasses
    ORV::SmartPtr<CashDigits> m_pEarnDigits;  // the day's earnings
    ORV::SmartPtr<CashDigits> m_pTotalDigits; // story: total at the workplace; null otherwise
    ORV::SmartPtr<Label> m_pGoalLabel;        // story: the sales goal; null otherwise
    ORV::SmartPtr<Label> m_pCleanLabel;       // clean glasses of all glasses
    ORV::SmartPtr<Button> m_pOkButton;        // closes the dialog
    ORV::SmartPtr<Sample> m_pRegister;        // the register sound, loaded by the first update
    int m_nCleanCount = 0;                    // mugs clean and empty at the end of the day
    int m_nStage = kStageSales;               // the counter running; kStageDone when done
    ORV::SmartPtr<CashDigits> m_pCounter;     // the counter running
    int m_nTarget = 0;                        // where it stops
    float m_fValue = 0.0f;                    // where it is
    float m_fRate = 0.0f;                     // its step per second, towards the target
    bool m_bBlinking = false;                 // the missed goal blinks
    float m_fBlinkTime = 0.0f;                // seconds left of the blink
};
