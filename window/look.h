// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours and fonts of the window, by the names the layout uses.

#include <QColor>
#include <QFont>
#include <QString>

namespace kalmira {

// The very light blue of the outer group box and everything inside it.
inline const QColor kGroupColour(244, 250, 255);  // stored as 16775924
inline const QColor clCream(255, 251, 240);
inline const QColor clWhite(255, 255, 255);

enum class FontStyle { Regular, Bold };

// A font by the face the layout names, at a pixel height. The faces of the
// layout map to metric-compatible free faces: Arial and MS Sans Serif to
// Liberation Sans, MS Serif to Liberation Serif; Symbol to a face with Greek
// letters (its captions are turned into Unicode by FromSymbolFont).
QFont LayoutFont(const QString& face, int pixelSize, FontStyle style);

// A caption stored for the Symbol font as the Greek text it shows:
// "m" μ, "s" σ, "l" λ, "j" φ, "F" Φ; blanks and "=" stay.
QString FromSymbolFont(const QString& stored);

}  // namespace kalmira
