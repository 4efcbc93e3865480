// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/event_handler.h"

#include <cstdio>

#include "run/error_box_text.h"
#include "x87/fpu_setting.h"

namespace kalmira {

namespace {
ErrorBoxSink& CurrentSink()
{
    static ErrorBoxSink sink;
    return sink;
}
}  // namespace

ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink)
{
    ErrorBoxSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

void ShowErrorBox(const std::string& message)
{
    const std::string text = ErrorBoxText(message);
    if (CurrentSink()) {
        CurrentSink()(text);
        return;
    }
    std::fprintf(stderr, "Fehler: %s\n", text.c_str());
}

void RunEventHandler(const std::function<void()>& handler) noexcept
{
    try {
        try {
            handler();
        } catch (...) {
            ShowErrorBox(ErrorMessage(std::current_exception()));
        }
    } catch (...) {
        // Showing the box failed as well; the handler is over either way.
    }
    // Whatever the handler left behind, the next one starts clean.
    EstablishFloatingPointSetting();
}

}  // namespace kalmira
