// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a long calculation shares with whoever started it: a request to stop
// and how far it has come. The window and the command line hand one to the
// run; the distribution functions poll it between blocks of work.

#include <atomic>
#include <cstdint>
#include <exception>

#include "common/run_context.h"

namespace kalmira {

// Thrown when the run was asked to stop; not an error of the program, so no
// box shows it.
class RunCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Berechnung abgebrochen"; }
};

class RunControl {
public:
    void RequestCancel() { cancel.store(true, std::memory_order_relaxed); }
    bool CancelRequested() const { return cancel.load(std::memory_order_relaxed); }

    // Which of the run's 14 results is being computed (0-based), and how much
    // of it is done (0 .. 1). The cumulative functions and BinomVert, whose
    // single term can take 2^31 passes, report it; the other single terms are
    // short. Progress is that of the result being computed.
    void BeginResult(int index)
    {
        result.store(index, std::memory_order_relaxed);
        fraction.store(0.0, std::memory_order_relaxed);
    }
    void SetFraction(double f) { fraction.store(f, std::memory_order_relaxed); }
    int Result() const { return result.load(std::memory_order_relaxed); }
    double Progress() const { return fraction.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> cancel{false};
    std::atomic<int> result{0};
    std::atomic<double> fraction{0.0};
};

// The control of the run on this thread, or nullptr.
RunControl* CurrentRunControl();

// Makes `control` this thread's run control for the object's lifetime.
class ScopedRunControl : public ScopedRunPiece<RunControl*> {
public:
    explicit ScopedRunControl(RunControl* control) : ScopedRunPiece(&RunContext::control, control) {}
};

// Throws RunCancelled if this thread's run was asked to stop.
void PollCancel();

// Cheap enough for inner loops: polls once every 65536 calls of the counter.
inline void PollCancelEvery(std::uint64_t& counter)
{
    if ((++counter & 0xFFFF) == 0) PollCancel();
}

// Reports the share done of the current result, if a run control is set.
void ReportFraction(double fraction);

// A hold for tests: a run that begins result `index` (0-based, as
// RunControl::Result counts) waits there, as though that result took
// forever, until the hold is lifted or the run is stopped; -1 lifts it. Tests
// that start a whole program set it through the environment variable
// KALMIRA_TEST_HOLD_AT_RESULT, read at the first result of the first run. So
// no test needs to guess how long a long sum takes on the machine at hand.
void HoldRunsAtResult(int index);

// Called by the run as it begins result `index`: returns at once unless a
// hold is on that result; throws RunCancelled when the run is stopped while
// held.
void WaitWhileHeld(int index);

}  // namespace kalmira
