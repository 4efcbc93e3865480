// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the event loop and shutdown.
#include <exception>

#include "app/application_frame.h"
#include "app/start_failure.h"

int main(int argc, char** argv)
{
    // Out of memory before the window exists (the application object, the
    // title), or anything else the frame's own handling did not take: a
    // message on standard error and exit code 1, never an abort.
    try {
        return kalmira::RunApplication(argc, argv);
    } catch (...) {
        kalmira::EndFailedStart(
            kalmira::ReportStartFailure(kalmira::StartErrorMessage(std::current_exception()), nullptr));
    }
}
