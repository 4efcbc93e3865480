// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The work of one window "Tabelle und Diagramm", without any toolkit: the
// answers are computed on a thread of the session's own, one work at a time,
// from a snapshot of the parameters and the question. With large parameters
// a chart or a table takes seconds, and meanwhile both windows take input,
// the companion can be closed and the main window's run started. A newer
// snapshot stops the work going on and starts once it has ended; what a
// stopped or outdated work found is never shown.
//
// Each window supplies what differs between toolkits (CompanionView): how a
// call is posted to its own thread, the half-second note, and how the parts
// are drawn. Every call of the session and of the view, but Post, is made on
// the window's thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "companion_form/companion_work.h"

namespace kalmira {

// What a work has for the window, and what the window does with it.
class CompanionView {
public:
    virtual ~CompanionView() = default;
    // Runs `call` on the window's thread once the thread's earlier events are
    // done; called from the work's thread. A window that is gone by then
    // drops it (the session waits for its work before it goes, so nothing
    // posted after that).
    virtual void Post(std::function<void()> call) = 0;
    // Starts (or stops) the one-shot timer of half a second after which the
    // session is told WorkingNoteDue.
    virtual void StartWorkingNote() = 0;
    virtual void StopWorkingNote() = 0;

    // The parts of the newest snapshot, as they come.
    virtual void ShowAnswer(const CompanionAnswer& answer) = 0;
    virtual void ShowTable(const CompanionTable& table) = 0;
    // After half a second of work: the answer line says so (WorkingText)
    // and the old chart is greyed while `answer`, the table while `table`
    // is owed. With both false: the work ended, everything shows as usual.
    virtual void ShowWorking(bool answer, bool table) = 0;
    // The system gave no thread: nothing is computed, the message line says
    // why (kNoThreadForTheRun, Windows-1252), the answer and table are empty.
    virtual void ShowNoThread() = 0;
};

class CompanionSession {
public:
    explicit CompanionSession(CompanionView& view);
    // Stops the work going on and waits for it to reach its next poll.
    ~CompanionSession();
    CompanionSession(const CompanionSession&) = delete;
    CompanionSession& operator=(const CompanionSession&) = delete;

    // 1. A new snapshot: kept as the last one, computed once the work going
    // on has ended (which is stopped).
    void Submit(CompanionSnapshot snapshot);
    // The chart of the last snapshot for a view of a new size; the table
    // stays. Nothing when there is no last snapshot or its size is this one.
    void ResizeChart(double width, double height);
    // Stops the work going on and forgets the one waiting: nothing of either
    // is shown. The thread ends at its next poll, a few milliseconds on.
    void Stop();
    // Stops and forgets the last snapshot too (the parameters no longer read).
    void Forget();

    // 2. Told by the window: the half second passed.
    void WorkingNoteDue();

    // True while a work computes or waits to start.
    bool Computing() const;
    // The last snapshot submitted (for the table's heading and file names).
    const std::optional<CompanionSnapshot>& Last() const { return last; }

private:
    struct Work;
    void StartWaiting();
    void Compute(Work& work) noexcept;
    void AnswerCame(std::uint64_t made, const CompanionAnswer& answer);
    void TableCame(std::uint64_t made, const CompanionTable& table);
    void WorkEnded();
    void EndWorking();

    CompanionView& view;
    std::unique_ptr<Work> running;             // its thread, while it has not ended
    std::optional<CompanionSnapshot> waiting;  // the newest snapshot, started once `running` ended
    std::optional<CompanionSnapshot> last;     // the last full snapshot, for a chart of another size
    std::uint64_t generation = 0;              // of the newest snapshot; older results are dropped
    bool tableOwed = false;                    // a table was asked for and has not come yet
    bool answerOwed = false;                   // the newest answer has not come yet
    bool noteRunning = false;
};

}  // namespace kalmira
