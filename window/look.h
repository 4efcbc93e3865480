// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fonts, colours and captions of a form description as Qt shows them.

#include <QColor>
#include <QFont>
#include <QString>

#include "form/main_form.h"

namespace kalmira {

// A text of the description (UTF-8: names, titles, captions) as Qt holds it.
QString LayoutText(std::string_view text);

// A font by the face the layout names, at a pixel height. The faces of the
// layout map to metric-compatible free faces: Arial and MS Sans Serif to
// Liberation Sans, MS Serif to Liberation Serif; Symbol to a face with Greek
// letters (its captions are turned into Unicode by FromSymbolFont).
QFont LayoutFont(const Font& font);

// A colour of the layout; clWindow is `desktopBase`, the desktop's colour for
// the inside of fields.
QColor LayoutColour(Colour colour, const QColor& desktopBase);

// A caption as shown in its font. Symbol captions are stored as that face
// encodes them and shown as the Greek letters they mean: "m" μ, "s" σ,
// "l" λ, "j" φ, "F" Φ; blanks and "=" stay.
QString LayoutCaption(std::string_view caption, const Font& font);

}  // namespace kalmira
