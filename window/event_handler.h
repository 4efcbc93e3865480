// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every handler of the window runs through RunEventHandler: an error that
// leaves it ends the handler there and is shown in the error box, and no C++
// exception ever reaches Qt's event loop.

#include <functional>
#include <string>

namespace kalmira {

// Receives the box text (Windows-1252, the period rule applied) and returns
// when the box is closed. The application frame installs the real box; tests
// record.
using ErrorBoxSink = std::function<void(const std::string& text)>;
ErrorBoxSink SetErrorBoxSink(ErrorBoxSink sink);

// Shows an error's message in the error box.
void ShowErrorBox(const std::string& message);

// Runs the handler; an error leaving it goes to the error box.
void RunEventHandler(const std::function<void()>& handler) noexcept;

}  // namespace kalmira
