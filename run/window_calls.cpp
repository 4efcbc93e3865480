// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/window_calls.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

#include "common/meldung.h"
#include "run/calculation_run.h"
#include "run/error_box_text.h"

namespace kalmira {

namespace {

// One call handed from the run's thread to the window's thread.
struct WindowCall {
    enum class State { Pending, Running, Done, Dropped };
    std::mutex lock;
    std::condition_variable changed;
    State state = State::Pending;
    std::function<void()> work;
    std::exception_ptr failure;
};

// On the window's thread: the call, unless the run dropped it first.
void Perform(WindowCall& call)
{
    {
        std::lock_guard guard(call.lock);
        if (call.state == WindowCall::State::Dropped) return;
        call.state = WindowCall::State::Running;
    }
    try {
        call.work();
    } catch (...) {
        call.failure = std::current_exception();
    }
    std::lock_guard guard(call.lock);
    call.state = WindowCall::State::Done;
    call.changed.notify_all();
}

}  // namespace

void RunOnWindowThread(const PostToWindow& post, const RunControl& control, std::function<void()> work)
{
    if (control.CancelRequested()) throw RunCancelled();
    auto call = std::make_shared<WindowCall>();
    call->work = std::move(work);
    if (!post([call] { Perform(*call); })) throw RunCancelled();
    // The stop is asked for from the window's thread, which may be busy:
    // looked at every 20 ms while the call waits its turn.
    std::unique_lock guard(call->lock);
    while (call->state != WindowCall::State::Done) {
        if (call->state == WindowCall::State::Pending && control.CancelRequested()) {
            call->state = WindowCall::State::Dropped;
            throw RunCancelled();
        }
        call->changed.wait_for(guard, std::chrono::milliseconds(20));
    }
    if (call->failure) std::rethrow_exception(call->failure);
}

FieldsOnWindowThread::FieldsOnWindowThread(PostToWindow postToWindow, FieldTexts& windowFields,
                                           const RunControl& runControl)
    : post(std::move(postToWindow)), fields(windowFields), control(runControl)
{
}

std::string FieldsOnWindowThread::Text(Field field) const
{
    std::string text;
    RunOnWindowThread(post, control, [&] { text = fields.Text(field); });
    return text;
}

void FieldsOnWindowThread::SetText(Field field, const std::string& text)
{
    RunOnWindowThread(post, control, [&] { fields.SetText(field, text); });
}

void RunWithTheWindow(RunControl& control, const PostToWindow& post, FieldTexts& windowFields, char separator,
                      const std::function<void(const std::string& text)>& showMeldung,
                      const std::function<void(const std::string& message)>& showError) noexcept
{
    try {
        ScopedRunControl scope(&control);
        ScopedThreadMeldungSink meldungen(
            [&](const std::string& text) { RunOnWindowThread(post, control, [&] { showMeldung(text); }); });
        FieldsOnWindowThread fields(post, windowFields, control);
        std::exception_ptr failure;
        try {
            RunCalculation(fields, separator);
        } catch (const RunCancelled&) {
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            const std::string message = ErrorMessage(failure);
            RunOnWindowThread(post, control, [&] { showError(message); });
        }
    } catch (...) {
        // Stopped while handing over the error box, or out of memory for the
        // hand-over itself: nothing more to show.
    }
}

}  // namespace kalmira
