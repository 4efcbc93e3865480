// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one process-wide decimal separator that ReellAusText accepts and
// ReellAlsText writes. The window and the command line set it at start (a
// comma, as their initial texts are written); tests set what they need.
// A calculation run reads it once, at its start, and keeps that value to its
// end (RunSeparator), so a change in the middle of a run takes effect with
// the next run.

#include "common/run_context.h"

namespace kalmira {

// The separator of the run on this thread if there is one, else the
// process-wide separator.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// While it lives, DecimalSeparator() on this thread is `separator`, whatever
// happens to the process-wide one.
class RunSeparator : public ScopedRunPiece<char> {
public:
    explicit RunSeparator(char separator) : ScopedRunPiece(&RunContext::separator, separator) {}
};

}  // namespace kalmira
