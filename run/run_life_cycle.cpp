// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/run_life_cycle.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "run/window_calls.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {

constexpr auto kProgressDelay = std::chrono::milliseconds(500);
constexpr auto kStopWait = std::chrono::seconds(2);

thread_local int boxesOfARun = 0;

}  // namespace

void RunThreadBody(const std::function<void()>& work)
{
    EstablishFloatingPointSetting();
    work();
}

std::optional<std::thread> StartRunThread(std::function<void()> work)
{
    return TryStartThread([work = std::move(work)] { RunThreadBody(work); });
}

struct RunLifeCycle::Run {
    RunControl control;
    std::thread thread;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

RunLifeCycle::RunLifeCycle(RunWindow& runWindow) : window(runWindow) {}

RunLifeCycle::~RunLifeCycle() = default;

bool RunLifeCycle::Running() const
{
    return current != nullptr;
}

void RunLifeCycle::Start()
{
    if (current) return;
    auto run = std::make_unique<Run>();
    Run* r = run.get();
    std::optional<std::thread> thread = StartRunThread([this, r] { Work(*r); });
    if (!thread) {
        // Run here instead, the window would wait for it: no progress, no
        // Abbrechen, no Escape, no closing, for as long as the run takes, and
        // a box for each of its messages. The run is refused instead, with
        // the reason in the error box; nothing is written.
        window.ShowErrorBox(kNoThreadForTheRun);
        return;
    }
    run->thread = std::move(*thread);
    current = std::move(run);
    computing = true;
    boxesOpen = 0;
    started = std::chrono::steady_clock::now();
    window.RunBegan();
}

void RunLifeCycle::Work(Run& run)
{
    // Whatever happens, the run ends, and the window takes input again.
    RunWithTheWindow(
        run.control, [this](std::function<void()> perform) { return window.Post(std::move(perform)); },
        window.Fields(), kWindowSeparator,
        [this](const std::string& text) { ShowBox([&] { Meldung(text); }); },
        [this](const std::string& message) {
            ComputingEnded();
            ShowBox([&] { window.ShowErrorBox(message); });
        });
    {
        std::lock_guard guard(run.lock);
        run.done = true;
    }
    run.ended.notify_all();
    window.Post([this] { Finish(); });
}

void RunLifeCycle::ShowBox(const std::function<void()>& box)
{
    struct Open {
        RunLifeCycle& life;
        BoxOfARun mark;
        explicit Open(RunLifeCycle& l) : life(l)
        {
            ++life.boxesOpen;
            life.UpdateProgress();
        }
        ~Open()
        {
            --life.boxesOpen;
            life.UpdateProgress();
        }
    } open(*this);
    box();
}

void RunLifeCycle::Cancel()
{
    if (!current) return;
    current->control.RequestCancel();
    UpdateProgress();
    // A box of the run waits for nobody now: it goes, and the run with it.
    if (boxesOpen > 0) window.CloseRunBoxes();
}

void RunLifeCycle::StopAndWait()
{
    if (!current) return;
    current->control.RequestCancel();
    {
        std::unique_lock guard(current->lock);
        if (!current->ended.wait_for(guard, kStopWait, [this] { return current->done; }))
            std::_Exit(0);  // the window is gone and the run will not stop: end at once
    }
    Finish();
}

void RunLifeCycle::ComputingEnded()
{
    computing = false;
    UpdateProgress();
}

void RunLifeCycle::UpdateProgress()
{
    UpdateProgressAt(std::chrono::steady_clock::now());
}

void RunLifeCycle::UpdateProgressAt(std::chrono::steady_clock::time_point now)
{
    const bool wanted = current && computing && !current->control.CancelRequested() && boxesOpen == 0 &&
                        now - started >= kProgressDelay;
    if (wanted)
        window.ShowProgress(current->control.Progress());
    else
        window.HideProgress();
}

void RunLifeCycle::Finish()
{
    if (!current) return;
    current->thread.join();
    current.reset();
    computing = false;
    window.RunOver();
}

bool ShowingBoxOfARun()
{
    return boxesOfARun > 0;
}

BoxOfARun::BoxOfARun()
{
    ++boxesOfARun;
}

BoxOfARun::~BoxOfARun()
{
    --boxesOfARun;
}

}  // namespace kalmira
