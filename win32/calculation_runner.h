// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Win32 window's part of a run's life cycle (run/run_life_cycle.h): its
// calls reach the window's thread as messages posted to the window, the
// window's input is held back before dispatch (in the window's loop and, by a
// hook, in the loops of the run's boxes), the progress dialog is a window of
// its own with the system's progress bar, the run's open box is closed as its
// OK button would.

#include <windows.h>

#include <array>
#include <functional>

#include "run/fields.h"
#include "run/run_life_cycle.h"

namespace kalmira {

// The edit control of each field, by the field.
using FieldEdits = std::array<HWND, kFieldCount>;

class CalculationRunner : private RunWindow {
public:
    // `window` holds the field controls `edits` and passes its messages of the
    // run to HandleMessage.
    CalculationRunner(HWND window, const FieldEdits& edits);
    ~CalculationRunner() override;
    CalculationRunner(const CalculationRunner&) = delete;
    CalculationRunner& operator=(const CalculationRunner&) = delete;

    bool Running() const { return life.Running(); }
    void Start() { life.Start(); }
    void Cancel() { life.Cancel(); }
    void StopAndWait() { life.StopAndWait(); }

    // For every message before it is dispatched, in the window's own loop and
    // in the loops of boxes: true when it is input to the window held back
    // during a run (Escape stops the run).
    bool HoldsBack(const MSG& message);
    // The window's messages that belong to the run; true when handled.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // The progress dialog while it exists, else null.
    HWND ProgressDialog() const { return progress; }

private:
    // The window's fields, read and written on the window's thread.
    class WindowFields : public FieldTexts {
    public:
        explicit WindowFields(const FieldEdits& fieldEdits) : edits(fieldEdits) {}
        std::string Text(Field field) const override;
        void SetText(Field field, const std::string& text) override;

    private:
        const FieldEdits& edits;
    };

    bool Post(std::function<void()> perform) override;
    FieldTexts& Fields() override { return fields; }
    void RunBegan() override;
    void RunOver() override;
    void ShowProgress(double fraction) override;
    void HideProgress() override;
    void ShowErrorBox(const std::string& message) override;
    void CloseRunBoxes() override;
    void MakeProgressDialog();

    HWND window;
    WindowFields fields;
    HWND progress = nullptr;
    HHOOK boxInputHook = nullptr;
    RunLifeCycle life{*this};
};

}  // namespace kalmira
