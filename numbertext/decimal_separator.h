// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one process-wide decimal separator that ReellAusText accepts and
// ReellAlsText writes. Read from the user's locale at start and whenever the
// desktop announces new settings; tests and the command line may set it.

namespace kalmira {

char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The separator of the user's numeric locale (LC_ALL / LC_NUMERIC / LANG), as
// one Windows-1252 character; "." when the locale cannot be had or its
// separator is empty or longer than one character.
char LocaleDecimalSeparator();

// SetDecimalSeparator(LocaleDecimalSeparator()).
void ReadDecimalSeparatorFromLocale();

}  // namespace kalmira
