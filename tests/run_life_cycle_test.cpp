// SPDX-License-Identifier: GPL-3.0-or-later
// A run's life cycle without a toolkit: a window made of a queue of posted
// calls, which the test's thread performs as a window's loop would, and a
// record of what the life cycle asked of it.
#include "run/run_life_cycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "encoding/cp1252_literal.h"
#include "initial_results.h"
#include "test_support.h"

namespace kalmira {
namespace {

class QueueWindow : public RunWindow {
public:
    QueueWindow()
    {
        for (const auto& f : kParameterFields) fields.texts[std::string(f.name)] = std::string(f.initialText);
    }

    bool Post(std::function<void()> perform) override
    {
        std::lock_guard guard(lock);
        if (gone) return false;
        queue.push_back(std::move(perform));
        posted.notify_all();
        return true;
    }
    FieldTexts& Fields() override { return fields; }
    void RunBegan() override { Record("begun"); }
    void RunOver() override { Record("over"); }
    void ShowProgress(double) override
    {
        OnWindowThread();
        progressShown = true;
    }
    void HideProgress() override
    {
        OnWindowThread();
        progressShown = false;
    }
    void ShowErrorBox(const std::string& message) override
    {
        EXPECT_FALSE(progressShown);
        Record((ShowingBoxOfARun() ? "box of the run: " : "box: ") + message);
    }
    void CloseRunBoxes() override { Record("boxes closed"); }

    // Performs the posted calls, as the window's loop would, until `done`
    // holds; false when a minute passed first (a hang fails, never blocks).
    bool PerformUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done()) {
            std::function<void()> call;
            {
                std::unique_lock guard(lock);
                if (!posted.wait_until(guard, limit, [this] { return !queue.empty(); })) return false;
                call = std::move(queue.front());
                queue.pop_front();
            }
            call();
        }
        return true;
    }
    bool Over() const { return !events.empty() && events.back() == "over"; }
    // The window is gone: nothing posted is performed any more.
    void Close()
    {
        std::lock_guard guard(lock);
        gone = true;
    }

    // The window's fields, every write recorded in the order it happened.
    class Fields : public FieldTexts {
    public:
        std::string Text(Field field) const override { return texts.at(std::string(Facts(field).name)); }
        void SetText(Field field, const std::string& text) override
        {
            texts[std::string(Facts(field).name)] = text;
            writes.push_back(std::string(Facts(field).name) + "=" + text);
        }
        std::map<std::string, std::string> texts;
        std::vector<std::string> writes;
    } fields;
    std::vector<std::string> events;  // what the life cycle asked, on the window's thread
    bool progressShown = false;

private:
    void OnWindowThread() const { EXPECT_EQ(std::this_thread::get_id(), windowThread); }
    void Record(const std::string& event)
    {
        OnWindowThread();
        events.push_back(event);
    }

    const std::thread::id windowThread = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable posted;
    std::deque<std::function<void()>> queue;
    bool gone = false;
};

class RunLifeCycleTest : public testing::Test {
protected:
    ~RunLifeCycleTest() override
    {
        HoldRunsAtResult(-1);
        life.StopAndWait();
    }
    test::SeparatorScope point{'.'};  // the window calculates with its comma all the same
    QueueWindow window;
    std::vector<std::string> meldungen;
    ScopedMeldungSink sink{[this](const std::string& text) {
        EXPECT_TRUE(ShowingBoxOfARun());
        meldungen.push_back(text);
        if (cancelInBox) life.Cancel();
    }};
    bool cancelInBox = false;
    RunLifeCycle life{window};
};

TEST_F(RunLifeCycleTest, ARunWritesTheFieldsOnTheWindowsThreadAndEnds)
{
    life.Start();
    EXPECT_TRUE(life.Running());
    ASSERT_TRUE(window.PerformUntil([&] { return window.Over(); }));
    EXPECT_FALSE(life.Running());
    EXPECT_EQ(window.fields.writes, test::kInitialResults);
    EXPECT_EQ(window.events, (std::vector<std::string>{"begun", "over"}));
    EXPECT_TRUE(meldungen.empty());
    EXPECT_FALSE(ShowingBoxOfARun());

    // A second click starts a second run, which ends as the first.
    window.fields.writes.clear();
    life.Start();
    ASSERT_TRUE(window.PerformUntil([&] { return !life.Running(); }));
    EXPECT_EQ(window.fields.writes, test::kInitialResults);
}

TEST_F(RunLifeCycleTest, WithoutAThreadTheRunIsRefusedInTheErrorBox)
{
    const ScopedThreadStartLimit noThreads(0);
    life.Start();
    EXPECT_FALSE(life.Running());
    EXPECT_TRUE(window.fields.writes.empty());
    EXPECT_EQ(window.events,
              std::vector<std::string>{
                  "box: Die Berechnung kann nicht beginnen: Das System gibt dem Programm keinen weiteren "
                  "Thread. Schließen Sie andere Programme und versuchen Sie es noch einmal."_cp1252});
}

// σ = 0: the density divides by zero after the ten discrete results; the
// error box comes last, as a box of the run, with no progress dialog.
TEST_F(RunLifeCycleTest, AnErrorEndsTheRunWithItsBox)
{
    window.fields.texts["Edit_SigmNormalVert"] = "0";
    life.Start();
    ASSERT_TRUE(window.PerformUntil([&] { return window.Over(); }));
    EXPECT_EQ(window.fields.writes,
              std::vector<std::string>(test::kInitialResults.begin(), test::kInitialResults.begin() + 10));
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"begun", "box of the run: Gleitkommadivision durch Null", "over"}));
}

// k = 31 > M = 30: the hypergeometric term is refused in a Meldung box; the
// window closed meanwhile stops the run, which closes the box and writes
// nothing more.
TEST_F(RunLifeCycleTest, StoppedWhileItsBoxIsOpenTheRunClosesItAndEnds)
{
    window.fields.texts["Edit_kHyp"] = "31";
    cancelInBox = true;
    life.Start();
    ASSERT_TRUE(window.PerformUntil([&] { return window.Over(); }));
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_EQ(window.fields.writes,
              std::vector<std::string>(test::kInitialResults.begin(), test::kInitialResults.begin() + 4));
    EXPECT_EQ(window.events, (std::vector<std::string>{"begun", "boxes closed", "over"}));
}

// Held at its third result, the run computes for as long as the test likes:
// the progress dialog comes once it has computed for half a second, and goes
// as soon as the run is asked to stop; the run then ends with what it wrote.
// The ticks are given their time, so that no test waits for the clock.
TEST_F(RunLifeCycleTest, TheProgressDialogComesAfterHalfASecondAndGoesWithTheStop)
{
    HoldRunsAtResult(2);
    const auto before = std::chrono::steady_clock::now();
    life.Start();
    const auto after = std::chrono::steady_clock::now();
    ASSERT_TRUE(window.PerformUntil([&] { return window.fields.writes.size() == 2; }));
    // Held now; the run began between `before` and `after`.
    life.UpdateProgressAt(before + std::chrono::milliseconds(499));
    EXPECT_FALSE(window.progressShown);
    life.UpdateProgressAt(after + std::chrono::milliseconds(500));
    ASSERT_TRUE(window.progressShown);
    life.Cancel();
    EXPECT_FALSE(window.progressShown);
    EXPECT_TRUE(life.Running());  // until its thread has ended
    ASSERT_TRUE(window.PerformUntil([&] { return window.Over(); }));
    EXPECT_EQ(window.fields.writes,
              std::vector<std::string>(test::kInitialResults.begin(), test::kInitialResults.begin() + 2));
    EXPECT_EQ(window.events, (std::vector<std::string>{"begun", "over"}));
}

// The window going away stops its run and waits for it; the calls the run
// posted meanwhile find no window and are dropped.
TEST_F(RunLifeCycleTest, StopAndWaitEndsAHeldRun)
{
    HoldRunsAtResult(2);
    life.Start();
    ASSERT_TRUE(window.PerformUntil([&] { return window.fields.writes.size() == 2; }));
    window.Close();
    life.StopAndWait();
    EXPECT_FALSE(life.Running());
    EXPECT_EQ(window.events, (std::vector<std::string>{"begun", "over"}));
    EXPECT_EQ(window.fields.writes.size(), 2u);
}

}  // namespace
}  // namespace kalmira
