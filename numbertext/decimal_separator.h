// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one process-wide decimal separator that ReellAusText accepts and
// ReellAlsText writes. Read from the user's locale at start and whenever the
// desktop announces new settings; tests and the command line may set it.
// A calculation run reads it once, at its start, and keeps that value to its
// end (RunSeparator), so a change in the middle of a run takes effect with
// the next run.

namespace kalmira {

// The separator of the run on this thread if there is one, else the
// process-wide separator.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// While it lives, DecimalSeparator() on this thread is `separator`, whatever
// happens to the process-wide one.
class RunSeparator {
public:
    explicit RunSeparator(char separator);
    ~RunSeparator();
    RunSeparator(const RunSeparator&) = delete;
    RunSeparator& operator=(const RunSeparator&) = delete;

private:
    char previous;
};

// The separator of the user's settings (Linux: LC_ALL / LC_NUMERIC / LANG;
// Windows: the regional settings) as one Windows-1252 character; "." when the
// settings cannot be had or their separator is empty, longer than one
// character, or not in the code page.
char LocaleDecimalSeparator();

// SetDecimalSeparator(LocaleDecimalSeparator()).
void ReadDecimalSeparatorFromLocale();

}  // namespace kalmira
