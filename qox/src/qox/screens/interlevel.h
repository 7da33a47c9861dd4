// InterLevelMode: the cork board shown between two story days while the waitress has not yet
// earned enough at her workplace to move on. A paper note pinned to the board carries a short,
// randomly varied text (the weeks worked, a word of encouragement, the money saved, the money
// still missing and what comes after this workplace) and a bar chart of dollar-note stacks:
// the money needed against the money saved. A "continue" button (id 0) ends the board, and the
// story goes on with the next day.
//
// The figures come from the story when the board is made: days played, money earned at the
// workplace, the money needed to move on and the workplace (0..3); the story itself is only
// read then, not kept. The texts are string-table
// keys; the ones that carry figures are checked as formats before use (GameApp::formatString),
// so a faulty translation shows its key instead of reading the wrong arguments. Random choices
// come from the game's random source. Everything is built once at the start; the mode owns its
// sprites and controls. Main thread only.
#pragma once

#include "fenlow/graphics/font.h"
#include "fenlow/graphics/image.h"
#include "fenlow/ui/label.h"
#include "orv2/str.h"
#include "qox/app/qoxmode.h"

class StoryManagerMode;

class InterLevelMode : public QOXMode {
public:
    // Id of the "continue" button.
    static constexpr int kIdContinue = 0;
    // Where the chart's columns stand on the "graph" picture and how high they may grow.
    static constexpr int kChartBase = 250;
    static constexpr int kChartTop = 60;
    static constexpr int kChartHeight = 190;

    // Active; the figures of the story (days, money, advance goal, workplace) as they stand.
    explicit InterLevelMode(const StoryManagerMode* pStory);
    // Active; the story's figures: days played, money at the workplace, money needed to move on
    // (above 0), workplace 0..3.
    InterLevelMode(int nDays, int nMoney, int nAdvanceGoal, int nWorkplace);
    ~InterLevelMode() override;

    // Builds the board: cork frame, "continue", paper, pins, chart and note; shows the cursor.
    void onStart() override;
    // Any id ends the board. Returns 0.
    int callback(int nId, int nData) override;

    // The note's text as assembled at the start.
    const ORV::String& getNote() const { return m_sNote; }
    // The note's label and the chart as drawn (null before the start).
    ORV::SmartPtr<Label> getNoteLabel() const { return m_pNote; }
    ORV::SmartPtr<Image> getChart() const { return m_pChart; }
    // The number of dollar stacks drawn in the "needed" and the "savings" column.
    int getNeededStacks() const { return m_nNeededStacks; }
    int getSavingsStacks() const { return m_nSavingsStacks; }

    // The note from the five texts: left + " " + miss + "\n\n" + coll + " " + need + " " + goal,
    // each variant 1..4 (checked into range) as given. The week word follows the day count
    // (one: "WeekSingle", else "WeekPlural").
    ORV::String composeNote(int nLeft, int nMiss, int nColl, int nNeed, int nGoal);

private:
    // The cork tiles around the free middle of the screen.
    void addCorkFrame();
    // The chart: a copy of "graph" with its labels, figures and the two columns of stacks.
    void drawChart(ORV::SmartPtr<Font> pFont);
    // Draws stacks from the chart's base up while above nTop, at x nX minus a jitter; returns
    // how many. The alternation of the two stack pictures continues across calls.
    int drawStacks(int nX, int nTop);

    int m_nDays;                        // days played in the story
    int m_nMoney;                       // money earned at the workplace
    int m_nAdvanceGoal;                 // money needed to move on
    int m_nWorkplace;                   // 0 bar .. 3 beach
    ORV::String m_sNote;                // the note's text
    ORV::SmartPtr<Label> m_pNote;       // the note's label
    ORV::SmartPtr<Image> m_pChart;      // the chart drawn on a copy of "graph"
    ORV::SmartPtr<Image> m_apStacks[2]; // the two stack pictures, insertion point at the bottom middle
    int m_nNextStack;                   // which stack picture comes next (0 or 1)
    int m_nNeededStacks;                // stacks in the "needed" column
    int m_nSavingsStacks;               // stacks in the "savings" column
};
