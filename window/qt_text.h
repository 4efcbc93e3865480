// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Field texts cross between Qt's Unicode strings and the core's Windows-1252
// texts here. One character the user sees (one code point) is one byte, so
// error positions match what the field shows.

#include <QString>
#include <string>

namespace kalmira {

std::string Cp1252FromQString(const QString& text);
QString QStringFromCp1252(const std::string& text);

}  // namespace kalmira
