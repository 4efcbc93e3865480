// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the calculation off the window's thread, so that the window keeps
// repainting and can be moved while a long run is on. The run still reads and
// writes the fields and shows its boxes on the window's thread, one at a time
// and in its own order, waiting for each. While it runs the window takes no
// input (no second run can start); a progress dialog offers "Abbrechen" while
// the run has computed for more than half a second and is not waiting for a
// box, and Escape stops the run as well. A stopped run leaves the fields
// written so far and shows no error. Closing the window stops the run, also
// while one of its boxes is open (the box goes with it).

#include <windows.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "run/fields.h"

namespace kalmira {

// The window's texts and key filters are written with a decimal comma, so the
// window calculates with the comma, whatever the locale says.
inline constexpr char kWindowSeparator = ',';

// The edit control of each field, by the field.
using FieldEdits = std::array<HWND, kFieldCount>;

// What a run's thread does: Windows starts threads with the floating-point
// unit at 53-bit precision, so it establishes the program's own setting
// before `work`.
void RunThreadBody(const std::function<void()>& work);

// A thread running RunThreadBody(work); nothing if the system refuses one.
std::optional<std::thread> StartRunThread(std::function<void()> work);

class CalculationRunner {
public:
    // `window` holds the field controls `edits` and passes its messages of the
    // run to HandleMessage.
    CalculationRunner(HWND window, const FieldEdits& edits);
    ~CalculationRunner();
    CalculationRunner(const CalculationRunner&) = delete;
    CalculationRunner& operator=(const CalculationRunner&) = delete;

    bool Running() const;
    // Starts a run unless one is going; returns at once. If the system has no
    // thread for the run, it runs here, to its end, with the same results.
    void Start();
    // Asks the run to stop; it does within a fraction of a second. The box of
    // the run that is open, if any, is closed.
    void Cancel();
    // Stops a run still going and waits for it to end; a run that does not
    // stop within two seconds ends the process (exit code 0).
    void StopAndWait();

    // For every message before it is dispatched, in the window's own loop and
    // in the loops of boxes: true when it is input to the window held back
    // during a run (Escape stops the run).
    bool HoldsBack(const MSG& message);
    // The window's messages that belong to the run; true when handled.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The progress dialog while it exists, else null.
    HWND ProgressDialog() const { return progress; }

private:
    struct Run;
    void Work(Run& run);
    // Shows the run's box; no progress dialog meanwhile.
    void ShowBox(const std::function<void()>& box);
    void ComputingEnded();
    void UpdateProgress();
    void MakeProgressDialog();
    void Finish();

    HWND window;
    const FieldEdits& edits;
    std::unique_ptr<Run> current;
    HWND progress = nullptr;
    HHOOK boxInputHook = nullptr;
    std::chrono::steady_clock::time_point started;
    bool computing = false;  // the run has not yet reached its end (or its error box)
    int boxesOpen = 0;
};

}  // namespace kalmira
