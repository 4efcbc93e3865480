// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window "Tabelle und Diagramm" computes, without any widget: the
// answer with its chart, and the table, each from a snapshot of the group's
// parameters and the window's question taken on the window's thread. The
// window runs these on a thread of its own, so nothing here touches a
// widget; a stopped work throws RunCancelled from its next poll.

#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "questions/questions.h"

namespace kalmira {

// The window's question and table range as typed (Windows-1252), with the
// parameters read from the main window and the chart's size.
struct CompanionSnapshot {
    enum class Question { Interval, Upper, Quantile };
    questions::Parameters parameters;
    std::string chartTitle;  // UTF-8
    Question question = Question::Upper;
    std::string a, b, q;
    std::string from, to, step;  // all three empty: the middle of the chart's range
    char separator = ',';        // what the texts are read and written with
    double chartWidth = 640;
    double chartHeight = 400;
    bool withTable = true;  // false: only the answer and the chart (a new size)
};

// The answer line (UTF-8) or the refusal's message (the error box's text,
// Windows-1252), and the chart with the asked area shaded, if it can be made.
struct CompanionAnswer {
    std::string answer;
    std::string message;
    std::optional<Chart> chart;
};
CompanionAnswer ComputeCompanionAnswer(const CompanionSnapshot& snapshot);

// The table's rows, or the refusal's message (Windows-1252); and, where the
// range was left empty, the range chosen for it (Windows-1252 texts).
struct CompanionTable {
    std::vector<questions::TableRow> rows;
    std::string densityName;  // UTF-8, the continuous table's second column
    std::string message;
    std::optional<std::vector<std::string>> chosenRange;  // from, to, step
};
CompanionTable ComputeCompanionTable(const CompanionSnapshot& snapshot);

// A hold for tests, as HoldRunsAtResult is for the run: while one lives,
// every work of a companion waits before it computes, as though it took
// forever, until the hold ends or the work is stopped. So no test needs to
// guess how long a large chart takes on the machine at hand.
class HoldCompanionWork {
public:
    HoldCompanionWork();
    ~HoldCompanionWork();
    HoldCompanionWork(const HoldCompanionWork&) = delete;
    HoldCompanionWork& operator=(const HoldCompanionWork&) = delete;

    // Works that reached the hold, and those of them stopped while held,
    // since it began.
    static int Arrived();
    static int StoppedWhileHeld();
};

// Called by the companion's worker before it computes: returns at once
// unless a hold is on; throws RunCancelled when the work is stopped while
// held.
void WaitWhileCompanionWorkHeld();

}  // namespace kalmira
