// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a calculation run carries besides its fields, in one object: the
// decimal separator its texts are read and written with, the control through
// which it is stopped and reports progress, the receiver of its messages and
// the helper threads its sums may use. Each thread has one context; outside a
// run it is empty, and the process-wide settings apply.
//
// A run fills in its thread's context through the scoped setters of each
// piece (RunSeparator, ScopedRunControl, ScopedThreadMeldungSink,
// ScopedHelperThreads). A helper thread working for a run takes the whole
// context of the thread it helps (AdoptedRunContext), so nothing a run
// carries can be left behind on the way to its helpers; with it the helper
// takes the program's floating-point setting, which every run computes in.

#include <functional>
#include <string>

namespace kalmira {

class RunControl;
class HelperThreads;
using MeldungSink = std::function<void(const std::string& text)>;

struct RunContext {
    char separator = 0;                      // 0: no run, the process-wide separator
    RunControl* control = nullptr;           // nullptr: nobody stops or watches
    const MeldungSink* meldungen = nullptr;  // nullptr: the process-wide sink
    HelperThreads* helpers = nullptr;        // nullptr: the sums run on this thread
    bool helpersBusy = false;                // the helpers already work for this thread
};

// This thread's context.
RunContext& ThisThreadsRun();

// Sets one piece of this thread's context for the object's lifetime and puts
// the previous value back after.
template <class T>
class ScopedRunPiece {
public:
    ScopedRunPiece(T RunContext::*piece, T value) : piece(piece), previous(ThisThreadsRun().*piece)
    {
        ThisThreadsRun().*piece = value;
    }
    ~ScopedRunPiece() { ThisThreadsRun().*piece = previous; }
    ScopedRunPiece(const ScopedRunPiece&) = delete;
    ScopedRunPiece& operator=(const ScopedRunPiece&) = delete;

private:
    T RunContext::*piece;
    T previous;
};

// Makes `caller` (a copy of the helped thread's context) this thread's for
// the object's lifetime, with the helpers marked busy (work they share runs
// on the thread that holds it), and establishes the program's
// floating-point setting on this thread.
class AdoptedRunContext {
public:
    explicit AdoptedRunContext(const RunContext& caller);
    ~AdoptedRunContext();
    AdoptedRunContext(const AdoptedRunContext&) = delete;
    AdoptedRunContext& operator=(const AdoptedRunContext&) = delete;

private:
    RunContext previous;
};

}  // namespace kalmira
