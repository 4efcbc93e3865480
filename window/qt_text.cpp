// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/qt_text.h"

#include <QList>

#include "encoding/codepage.h"

namespace kalmira {

std::string Cp1252FromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const auto u : text.toUcs4()) out += Cp1252FromUnicode(u);
    return out;
}

QString QStringFromCp1252(const std::string& text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text)
        out += QChar(static_cast<char16_t>(UnicodeFromCp1252(static_cast<unsigned char>(c))));
    return out;
}

}  // namespace kalmira
