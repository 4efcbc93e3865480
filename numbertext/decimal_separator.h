// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one process-wide decimal separator that ReellAusText accepts and
// ReellAlsText writes. Read from the user's locale at start and whenever the
// desktop announces new settings; tests and the command line may set it.

namespace kalmira {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The separator of the user's settings (Linux: LC_ALL / LC_NUMERIC / LANG;
// Windows: the regional settings) as one Windows-1252 character; "." when the
// settings cannot be had or their separator is empty, longer than one
// character, or not in the code page.
char LocaleDecimalSeparator();

// SetDecimalSeparator(LocaleDecimalSeparator()).
void ReadDecimalSeparatorFromLocale();

}  // namespace kalmira
