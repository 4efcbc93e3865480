// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/run_control.h"

namespace kalmira {

RunControl* CurrentRunControl() { return ThisThreadsRun().control; }

void PollCancel()
{
    const RunControl* control = CurrentRunControl();
    if (control != nullptr && control->CancelRequested())
        throw RunCancelled();
}

void ReportFraction(double fraction)
{
    if (RunControl* control = CurrentRunControl())
        control->SetFraction(fraction);
}

}  // namespace kalmira
