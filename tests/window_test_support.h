// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the window tests: the two boxes recorded instead of shown, and a window
// shown and active.

#include <QtTest>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "window/event_handler.h"

namespace kalmira::test {

// While it lives, Meldung texts and error-box texts (Windows-1252, as the
// program passes them) are recorded instead of shown.
class RecordedBoxes {
public:
    RecordedBoxes() : meldung([this](const std::string& t) { meldungen.push_back(t); })
    {
        SetErrorBoxSink([this](const std::string& t) { errorBoxes.push_back(t); });
    }
    ~RecordedBoxes() { SetErrorBoxSink(nullptr); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<std::string> meldungen;
    std::vector<std::string> errorBoxes;

private:
    ScopedMeldungSink meldung;
};

// Shows the window and waits until it is exposed and active.
inline bool ShowActive(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

}  // namespace kalmira::test
