// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/look.h"

#include <QHash>

namespace kalmira {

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
    return LayoutText(CaptionAsShown(caption, font));
}

}  // namespace kalmira
