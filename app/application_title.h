// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application title: taken from the program file's own name.

#include <QString>

namespace kalmira {

// The part after the last path separator, cut at the first period, every
// character after the first in lower case: "/opt/RECHNER.EXE" -> "Rechner",
// "ABC.DEF" -> "Abc", "stoch.neu" -> "stoch".
QString ApplicationTitle(const QString& programFile);

// The path of the running program's file as the system reports it
// (/proc/self/exe), or `fallback` if that cannot be read.
QString ProgramFilePath(const QString& fallback);

}  // namespace kalmira
