// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A run on a thread of its own reads and writes the window's fields and
// shows its boxes on the window's thread, one call at a time, waiting for
// each. Every window does that the same way; only the way a call reaches the
// window's thread (a queued Qt call, a posted Win32 message) is its own.

#include <functional>
#include <string>

#include "common/run_control.h"
#include "encoding/cp1252_literal.h"
#include "run/fields.h"

namespace kalmira {

// Queues `perform` to run once on the window's thread; false when the window
// is gone and it never will.
using PostToWindow = std::function<bool(std::function<void()> perform)>;

// Runs `work` on the window's thread and waits for it to end; an exception
// it throws comes back here. A run told to stop before the call has begun
// drops it and throws RunCancelled; once begun, the call is waited for to
// its end. A stopped run, or a window that is gone, shows and writes nothing
// more (RunCancelled).
void RunOnWindowThread(const PostToWindow& post, const RunControl& control, std::function<void()> work);

// The window's fields as the run on its own thread sees them: every read and
// write of `windowFields` is a call on the window's thread.
class FieldsOnWindowThread : public FieldTexts {
public:
    FieldsOnWindowThread(PostToWindow post, FieldTexts& windowFields, const RunControl& control);
    std::string Text(Field field) const override;
    void SetText(Field field, const std::string& text) override;

private:
    PostToWindow post;
    FieldTexts& fields;
    const RunControl& control;
};

// The run on its own thread, as every window runs it: the fields read and
// written on the window's thread, each message shown there by `showMeldung`
// and the error that ends the run by `showError`, the run waiting for each.
// A stopped run ends quietly. Nothing leaves as an exception: whatever
// happens, the run ends.
void RunWithTheWindow(RunControl& control, const PostToWindow& post, FieldTexts& windowFields, char separator,
                      const std::function<void(const std::string& text)>& showMeldung,
                      const std::function<void(const std::string& message)>& showError) noexcept;

// The error box's text when the system gives no thread for the run. The run
// is refused then: on the window's thread nothing could stop it or show its
// progress, and the window could not be closed until it ended.
inline constexpr const char* kNoThreadForTheRun =
    "Die Berechnung kann nicht beginnen: Das System gibt dem Programm keinen weiteren Thread. "
    "Schließen Sie andere Programme und versuchen Sie es noch einmal."_cp1252;

}  // namespace kalmira
