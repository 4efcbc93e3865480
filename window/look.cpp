// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/look.h"

#include <QHash>

namespace kalmira {

namespace {

QString FromSymbolFont(const QString& stored)
{
    static const QHash<QChar, QChar> kGreek = {
        {QChar('m'), QChar(0x03BC)},  // μ
        {QChar('s'), QChar(0x03C3)},  // σ
        {QChar('l'), QChar(0x03BB)},  // λ
        {QChar('j'), QChar(0x03C6)},  // φ, the open form
        {QChar('F'), QChar(0x03A6)},  // Φ
    };
    QString shown = stored;
    for (QChar& c : shown) c = kGreek.value(c, c);
    return shown;
}

}  // namespace

QString LayoutText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFont LayoutFont(const Font& layoutFont)
{
    const QString face = LayoutText(layoutFont.face);
    static const QHash<QString, QString> kFreeFaces = {
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"MS Serif", "Liberation Serif"},
        {"Symbol", "Liberation Serif"},
    };
    QFont font(kFreeFaces.value(face, face));
    // Fall back on the desktop's faces if the free ones are missing.
    font.setFamilies({kFreeFaces.value(face, face), face});
    font.setPixelSize(layoutFont.pixels);
    font.setBold(layoutFont.style == FontStyle::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor LayoutColour(Colour colour, const QColor& desktopBase)
{
    if (const auto rgb = ColourValue(colour)) return QColor(rgb->red, rgb->green, rgb->blue);
    return desktopBase;
}

QString LayoutCaption(std::string_view caption, const Font& font)
{
    const QString text = LayoutText(caption);
    return font.face == "Symbol" ? FromSymbolFont(text) : text;
}

}  // namespace kalmira
