// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A chart as an SVG document (UTF-8): bars as rectangles, the density as a
// path, the asked area filled, the axes, tick marks and every label.

#include <string>
#include <string_view>

#include "chart/chart.h"

namespace kalmira {

std::string ChartSvg(const Chart& chart);

// Text with &, <, >, " and ' written as XML's entities.
std::string XmlEscaped(std::string_view text);

// A coordinate with two decimals and a point, the same in every locale
// ("12.5", "-3", "0.07"). Not a number text for the user: SVG's own syntax.
std::string SvgNumber(double value);

}  // namespace kalmira
