// SPDX-License-Identifier: GPL-3.0-or-later
#include "companion_form/companion_session.h"

#include <thread>
#include <utility>

#include "common/run_control.h"
#include "common/thread_start.h"
#include "x87/fpu_setting.h"

namespace kalmira {

struct CompanionSession::Work {
    RunControl control;
    std::thread thread;
    CompanionSnapshot snapshot;
    std::uint64_t generation = 0;
};

CompanionSession::CompanionSession(CompanionView& view) : view(view) {}

CompanionSession::~CompanionSession()
{
    ++generation;
    waiting.reset();
    if (running) {
        running->control.RequestCancel();
        running->thread.join();
    }
}

void CompanionSession::Submit(CompanionSnapshot snapshot)
{
    // A table asked for before and not yet shown is still owed: a chart of
    // a new size must not drop it.
    if (snapshot.withTable) last = snapshot;
    tableOwed = tableOwed || snapshot.withTable;
    snapshot.withTable = tableOwed;
    ++generation;
    answerOwed = true;
    waiting = std::move(snapshot);
    if (!noteRunning) {
        noteRunning = true;
        view.StartWorkingNote();
    }
    if (running)
        running->control.RequestCancel();  // it ends at its next poll; WorkEnded starts the newest
    else
        StartWaiting();
}

void CompanionSession::ResizeChart(double width, double height)
{
    if (!last || (last->chartWidth == width && last->chartHeight == height)) return;
    last->chartWidth = width;
    last->chartHeight = height;
    CompanionSnapshot snapshot = *last;
    snapshot.withTable = false;
    Submit(std::move(snapshot));
}

void CompanionSession::StartWaiting()
{
    auto work = std::make_unique<Work>();
    work->snapshot = std::move(*waiting);
    work->generation = generation;
    waiting.reset();
    Work* w = work.get();
    std::optional<std::thread> thread = TryStartThread([this, w] { Compute(*w); });
    if (!thread) {
        // Computed here instead, a large chart would freeze both windows for
        // seconds, with nothing to stop it: nothing is computed, and the
        // message line says why.
        tableOwed = false;
        view.ShowNoThread();
        EndWorking();
        return;
    }
    work->thread = std::move(*thread);
    running = std::move(work);
}

// On the work's thread: nothing of the window is touched here, and nothing
// leaves as an exception. Each part goes to the window's thread as a posted
// call.
void CompanionSession::Compute(Work& work) noexcept
{
    EstablishFloatingPointSetting();
    const ScopedRunControl control(&work.control);
    const std::uint64_t made = work.generation;
    try {
        WaitWhileCompanionWorkHeld();
        auto answerPart = std::make_shared<const CompanionAnswer>(ComputeCompanionAnswer(work.snapshot));
        view.Post([this, made, answerPart] { AnswerCame(made, *answerPart); });
        if (work.snapshot.withTable) {
            auto tablePart = std::make_shared<const CompanionTable>(ComputeCompanionTable(work.snapshot));
            view.Post([this, made, tablePart] { TableCame(made, *tablePart); });
        }
    } catch (...) {
        // Stopped (RunCancelled), or out of memory: this work shows nothing
        // more, and the next one, if any, starts.
    }
    try {
        view.Post([this] { WorkEnded(); });
    } catch (...) {
        // No memory left to post with: the window learns of the end from
        // the next refresh or its closing, which wait for this thread.
    }
}

void CompanionSession::AnswerCame(std::uint64_t made, const CompanionAnswer& answer)
{
    if (made != generation) return;
    answerOwed = false;
    view.ShowAnswer(answer);
}

void CompanionSession::TableCame(std::uint64_t made, const CompanionTable& table)
{
    if (made != generation) return;
    tableOwed = false;
    view.ShowTable(table);
}

void CompanionSession::WorkEnded()
{
    if (!running) return;
    running->thread.join();
    running.reset();
    if (waiting) {
        StartWaiting();
        return;
    }
    // Stopped with nothing after it: a table owed comes with the next refresh.
    tableOwed = false;
    EndWorking();
}

void CompanionSession::Stop()
{
    ++generation;
    waiting.reset();
    tableOwed = false;
    if (running) running->control.RequestCancel();
    EndWorking();
}

void CompanionSession::Forget()
{
    Stop();
    last.reset();
}

void CompanionSession::WorkingNoteDue()
{
    noteRunning = false;
    if (!Computing() || (!answerOwed && !tableOwed)) return;
    view.ShowWorking(answerOwed, tableOwed);
}

void CompanionSession::EndWorking()
{
    if (noteRunning) view.StopWorkingNote();
    noteRunning = false;
    answerOwed = false;
    view.ShowWorking(false, false);
}

bool CompanionSession::Computing() const
{
    return running != nullptr || waiting.has_value();
}

}  // namespace kalmira
