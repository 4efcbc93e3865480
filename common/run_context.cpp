// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/run_context.h"

#include "x87/fpu_setting.h"

namespace kalmira {

RunContext& ThisThreadsRun()
{
    // The one piece of thread-local state a run has.
    thread_local RunContext context;
    return context;
}

AdoptedRunContext::AdoptedRunContext(const RunContext& caller) : previous(ThisThreadsRun())
{
    EstablishFloatingPointSetting();
    ThisThreadsRun() = caller;
    ThisThreadsRun().helpersBusy = true;
}

AdoptedRunContext::~AdoptedRunContext()
{
    ThisThreadsRun() = previous;
}

}  // namespace kalmira
