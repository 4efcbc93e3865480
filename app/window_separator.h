// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's decimal separator. It is the separator of the locale the
// program is given for numbers, chosen as the C library chooses it (LC_ALL,
// then LC_NUMERIC, then LANG), but looked up in Qt's own locale data. That
// data knows every locale whether or not the system has generated it, so a
// launcher can ask for a comma with LC_NUMERIC=de_DE.UTF-8 on a system that
// has nothing but the C locales.

namespace kalmira {

// The separator as one Windows-1252 character; "." for the C locale and for
// a separator that is not one such character. When the environment names no
// locale at all, the platform's own reading (LocaleDecimalSeparator) decides.
char WindowDecimalSeparator();

// SetDecimalSeparator(WindowDecimalSeparator()).
void ReadWindowDecimalSeparator();

}  // namespace kalmira
