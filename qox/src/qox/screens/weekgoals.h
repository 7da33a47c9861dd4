// WeekGoalDialog: the card shown at the start of a story day. It tells which week it is (each
// story day counts as a week), the workplace, the day's sales goal, the length of the working
// day and the difficulty, and has a "go" button that starts the day. Enter, Space and keypad
// Enter press "go"; Escape does not close it. Most of its texts are pictures whose names are
// built from the values ("text_5min", "text_impossible").
//
// It reads everything from the day's play state, which the play screen below owns and which
// must outlive the dialog. It sends no callback: it ends, and the play screen becomes the
// topmost mode again. Main thread only.
#pragma once

#include "orv2/str.h"
#include "qox/app/qoxdialog.h"

struct PlayState;

class WeekGoalDialog : public QOXDialog {
public:
    // Id of the "go" button.
    static constexpr int kIdGo = 0;
    // Keys that press "go" (SDL key symbols).
    enum Key { kKeyEnter = 13, kKeySpace = 32, kKeyPadEnter = 271 };

    // Stops the modes below; borrows the state.
    explicit WeekGoalDialog(PlayState* pState);
    ~WeekGoalDialog() override;

    // The shade, then the card: week, workplace and goal, a separator, day length and
    // difficulty, a separator and "go"; framed and centred, cursor shown.
    void onStart() override;
    // The layout table hidden, cursor hidden (the play screen hides the mouse).
    void onEnd() override;
    // Cursor shown.
    void onGainFocus() override;
    // Cursor shown every frame; the dialog inactivity timer (which never expires) presses "go".
    void update(float fDt) override;
    // Enter, Space and keypad Enter press "go" (true); other keys go to the base (false).
    bool onKeyDown(int nKey, int nModifiers) override;
    // "go" ends the dialog; other ids are ignored. Returns 0.
    int callback(int nId, int nData) override;

    // The name of a difficulty 0..3 ("Easy", "Medium", "Hard", "Impossible"); others are held
    // into that range.
    static const char* difficultyName(int nDifficulty);
    // The picture name of the day length: "text_%dmin" with the whole minutes of fSeconds.
    static ORV::String timeImageName(float fSeconds);
    // The picture name of the difficulty: "text_" and its name in lower case.
    static ORV::String difficultyImageName(int nDifficulty);
    // The workplace's name from the string table: the text of "Scene%d" formatted with the
    // workplace when the table has that key as a format, else the text of "Scene<n>".
    ORV::String workplaceName(int nWorkplace);

private:
    PlayState* m_pState; // the day's state; not owned
};
