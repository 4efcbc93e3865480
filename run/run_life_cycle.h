// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One run of the calculation in a window, from the click to its end, the same
// for every window. The run goes off the window's thread, so that the window
// keeps repainting and can be moved while a long run is on; it still reads and
// writes the fields and shows its boxes on the window's thread, one at a time
// and in its own order, waiting for each. While it runs the window takes no
// input (no second run can start); a progress dialog offers "Abbrechen" while
// the run has computed for more than half a second and is not waiting for a
// box, and Escape stops the run as well. A stopped run leaves the fields
// written so far and shows no error. Closing the window stops the run, also
// while one of its boxes is open (the box goes with it).
//
// What differs between the windows is theirs (RunWindow): how a call reaches
// their thread, how they hold back input and tick, how they show the progress
// dialog and the error box, how they close the run's box.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "run/fields.h"

namespace kalmira {

// The window's texts and key filters are written with a decimal comma, so the
// window calculates with the comma, whatever the locale says.
inline constexpr char kWindowSeparator = ',';

// What a run's thread does: a thread may begin with another floating-point
// setting (Windows starts threads at 53-bit precision), so it establishes the
// program's own before `work`.
void RunThreadBody(const std::function<void()>& work);

// A thread running RunThreadBody(work); nothing if the system refuses one.
std::optional<std::thread> StartRunThread(std::function<void()> work);

// What a window does for its runs. Every member is called on the window's
// thread, except Post and Fields.
class RunWindow {
public:
    virtual ~RunWindow() = default;
    // Queues `perform` to run once on the window's thread, as long as the
    // window lives; false when the window is gone and it never will.
    virtual bool Post(std::function<void()> perform) = 0;
    // The window's fields, read and written on its thread.
    virtual FieldTexts& Fields() = 0;
    // A run has begun: the window holds back its input until RunOver (Escape
    // there stops the run: RunLifeCycle::Cancel) and calls
    // RunLifeCycle::UpdateProgress every 50 ms.
    virtual void RunBegan() = 0;
    // The run is over: input and ticks as before the run, the progress
    // dialog gone.
    virtual void RunOver() = 0;
    // The progress dialog, shown (made on first need) with the share done
    // (0 .. 1) of the result being computed, or hidden.
    virtual void ShowProgress(double fraction) = 0;
    virtual void HideProgress() = 0;
    // The error box with `message`, as every handler of the window shows it.
    virtual void ShowErrorBox(const std::string& message) = 0;
    // Closes the run's box that is open, as its OK button would.
    virtual void CloseRunBoxes() = 0;
};

class RunLifeCycle {
public:
    explicit RunLifeCycle(RunWindow& window);
    // The window stops its run (StopAndWait) before it goes.
    ~RunLifeCycle();
    RunLifeCycle(const RunLifeCycle&) = delete;
    RunLifeCycle& operator=(const RunLifeCycle&) = delete;

    bool Running() const;
    // Starts a run unless one is going; returns at once. If the system has no
    // thread for the run, the error box says so and nothing runs: on the
    // window's thread nothing could stop it, show its progress or close the
    // window until it ended.
    void Start();
    // Asks the run to stop; it does within a fraction of a second. The box of
    // the run that is open, if any, is closed.
    void Cancel();
    // Stops a run still going and waits for it to end; a run that does not
    // stop within two seconds ends the process (exit code 0).
    void StopAndWait();
    // The window's tick: the progress dialog is up exactly while the run
    // computes, after its first half second, not asked to stop, with no box
    // of its own open.
    void UpdateProgress();
    // The same tick as at `now`: a test sets the time instead of waiting for
    // it.
    void UpdateProgressAt(std::chrono::steady_clock::time_point now);

private:
    struct Run;
    // On the run's thread.
    void Work(Run& run);
    // Shows a box of the run; no progress dialog meanwhile.
    void ShowBox(const std::function<void()>& box);
    void ComputingEnded();
    // On the window's thread once the run's thread has ended.
    void Finish();

    RunWindow& window;
    std::unique_ptr<Run> current;
    std::chrono::steady_clock::time_point started;
    bool computing = false;  // the run has not yet reached its end (or its error box)
    int boxesOpen = 0;
};

// Boxes shown for a running calculation. While a run is on, the window takes
// no input anyway (the window holds it back), so the run's boxes need no
// modality of their own; and without it, closing the window stays possible
// while one is open (a toolkit drops the close request of a window a modal
// box blocks, which would leave only killing the program).

// True while a box of a run is being shown on this (the window's) thread.
bool ShowingBoxOfARun();

// Marks the boxes shown on this thread during its lifetime as boxes of a run.
class BoxOfARun {
public:
    BoxOfARun();
    ~BoxOfARun();
    BoxOfARun(const BoxOfARun&) = delete;
    BoxOfARun& operator=(const BoxOfARun&) = delete;
};

}  // namespace kalmira
