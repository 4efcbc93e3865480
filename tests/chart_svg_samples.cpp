// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the SVG of three charts of the test distributions into the folder
// given, for chart_svg_check.py to read back with an XML parser:
//   bars.svg     10 values of weight 1, P(2 <= X <= 4) asked, a title and
//                answer with the characters XML reserves and non-ASCII text;
//   million.svg  10^6 values of weight 1, P(X >= 250001) asked;
//   curve.svg    the density 1/2 on [0, 2], P(0,5 <= X <= 1,5) asked.
#include <cstdio>
#include <string>

#include "chart/file_output.h"
#include "chart/svg_writer.h"
#include "chart_test_sources.h"
#include "numbertext/decimal_separator.h"

using namespace kalmira;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: chart_svg_samples FOLDER\n", stderr);
        return 2;
    }
    SetDecimalSeparator(',');
    const std::string folder = argv[1];
    try {
        ChartRequest request;
        request.title = "Gleichverteilung <10 Werte> & \"mehr\" – äöü";
        request.areaText = "P(2 ≤ X ≤ 4) = 0,3";
        request.area = {AreaKind::Interval, 2, 4, 0};
        ReplaceFile(folder + "/bars.svg", ChartSvg(DiscreteChart(test::Uniform(10), request)));

        request = {};
        request.area = {AreaKind::Upper, 250001, 0, 0};
        ReplaceFile(folder + "/million.svg", ChartSvg(DiscreteChart(test::Uniform(1000000), request)));

        request = {};
        request.area = {AreaKind::Interval, 0.5L, 1.5L, 0};
        ReplaceFile(folder + "/curve.svg", ChartSvg(ContinuousChart(test::HalfOnZeroToTwo(), request)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
