// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/meldung.h"

#include <cstdio>

namespace kalmira {

namespace {
MeldungSink& CurrentSink()
{
    static MeldungSink sink;
    return sink;
}
}  // namespace

void Meldung(const std::string& text)
{
    if (const MeldungSink* runSink = ThisThreadsRun().meldungen) {
        (*runSink)(text);
        return;
    }
    if (CurrentSink()) {
        CurrentSink()(text);
        return;
    }
    std::fwrite("Meldung: ", 1, 9, stderr);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

MeldungSink SetMeldungSink(MeldungSink sink)
{
    MeldungSink previous = std::move(CurrentSink());
    CurrentSink() = std::move(sink);
    return previous;
}

}  // namespace kalmira
