// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/run_control.h"

namespace kalmira {

namespace {
thread_local RunControl* current = nullptr;
}

RunControl* CurrentRunControl() { return current; }

ScopedRunControl::ScopedRunControl(RunControl* control) : previous(current) { current = control; }

ScopedRunControl::~ScopedRunControl() { current = previous; }

void PollCancel()
{
    if (current != nullptr && current->CancelRequested())
        throw RunCancelled();
}

void ReportFraction(double fraction)
{
    if (current != nullptr)
        current->SetFraction(fraction);
}

}  // namespace kalmira
