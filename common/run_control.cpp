// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/run_control.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kalmira {

namespace {

constexpr int kNoHold = -1;
constexpr int kHoldNotRead = -2;
std::atomic<int> heldResult{kHoldNotRead};

int HeldResult()
{
    int held = heldResult.load();
    if (held != kHoldNotRead) return held;
    // Only a small non-negative number holds a run; anything else is no hold.
    held = kNoHold;
    if (const char* text = std::getenv("KALMIRA_TEST_HOLD_AT_RESULT")) {
        char* end = nullptr;
        const long index = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && index >= 0 && index < 100) held = static_cast<int>(index);
    }
    int expected = kHoldNotRead;
    heldResult.compare_exchange_strong(expected, held);
    return heldResult.load();
}

}  // namespace

RunControl* CurrentRunControl()
{
    return ThisThreadsRun().control;
}

void PollCancel()
{
    const RunControl* control = CurrentRunControl();
    if (control != nullptr && control->CancelRequested()) throw RunCancelled();
}

void ReportFraction(double fraction)
{
    if (RunControl* control = CurrentRunControl()) control->SetFraction(fraction);
}

void HoldRunsAtResult(int index)
{
    heldResult.store(index < 0 ? kNoHold : index);
}

void WaitWhileHeld(int index)
{
    while (HeldResult() == index) {
        PollCancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace kalmira
