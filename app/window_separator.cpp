// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_separator.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <string>

#include "numbertext/decimal_separator.h"
#include "window/qt_text.h"

namespace kalmira {

namespace {

// The locale name the C library would use for numbers; empty when none is set
// (an empty variable counts as unset there too).
QByteArray NumericLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const QByteArray name = qgetenv(variable);
        if (!name.isEmpty())
            return name;
    }
    return {};
}

}  // namespace

char WindowDecimalSeparator()
{
    const QByteArray name = NumericLocaleName();
    if (name.isEmpty())
        return LocaleDecimalSeparator();
    // QLocale reads "de_DE.UTF-8", "de_DE@euro" and "C.UTF-8" alike and
    // falls back to C for a name it does not know.
    const std::string point = Cp1252FromQString(QLocale(QString::fromLatin1(name)).decimalPoint());
    if (point.size() != 1 || point == "?")
        return '.';
    return point[0];
}

void ReadWindowDecimalSeparator() { SetDecimalSeparator(WindowDecimalSeparator()); }

}  // namespace kalmira
