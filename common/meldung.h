// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Meldung: a message to the user that waits until it has been read. The window
// shows a modal box, the command line prints a line, tests record the text.

#include <functional>
#include <string>
#include <vector>

#include "common/run_context.h"

namespace kalmira {

// A MeldungSink (run_context.h) receives the Windows-1252 text and returns
// when the user has closed the box.

void Meldung(const std::string& text);

// Installs a sink and returns the one it replaces. Without one, messages go to
// standard error.
MeldungSink SetMeldungSink(MeldungSink sink);

// Installs a sink for the lifetime of the object.
class ScopedMeldungSink {
public:
    explicit ScopedMeldungSink(MeldungSink sink) : previous(SetMeldungSink(std::move(sink))) {}
    ~ScopedMeldungSink() { SetMeldungSink(std::move(previous)); }
    ScopedMeldungSink(const ScopedMeldungSink&) = delete;
    ScopedMeldungSink& operator=(const ScopedMeldungSink&) = delete;

private:
    MeldungSink previous;
};

// While it lives, Meldung on this thread goes to `sink` instead of the
// process-wide sink: a calculation on a worker thread hands its messages to
// the window's thread this way.
class ScopedThreadMeldungSink {
public:
    explicit ScopedThreadMeldungSink(MeldungSink replacement)
        : sink(std::move(replacement)), piece(&RunContext::meldungen, &sink)
    {
    }

private:
    MeldungSink sink;
    ScopedRunPiece<const MeldungSink*> piece;
};

// While it lives, Meldung on this thread appends its text to `texts` instead
// of showing it: for terms computed ahead of time, whose messages are shown
// later in their proper order.
class MeldungCapture : public ScopedThreadMeldungSink {
public:
    explicit MeldungCapture(std::vector<std::string>& texts)
        : ScopedThreadMeldungSink([&texts](const std::string& text) { texts.push_back(text); })
    {
    }
};

}  // namespace kalmira
