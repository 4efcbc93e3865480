// SPDX-License-Identifier: GPL-3.0-or-later
// The first line of the companion's table files and the names suggested for
// them. Every expected text is written by hand from the parameters: the
// German name, the parameters in the chart title's order, the number texts
// as the fields show them.
#include <gtest/gtest.h>

#include "chart/table_file.h"
#include "test_support.h"

namespace kalmira {
namespace {

struct FileCase {
    const char* name;
    questions::Parameters parameters;
    char separator;
    const char* heading;
    const char* csvName;
};

const FileCase kFileCases[] = {
    {"binomial", questions::Binomial(20, 0.7L), ',', "Binomialverteilung; n = 20; p = 0,7",
     "binomial-n20-p0,7.csv"},
    {"binomial at a point", questions::Binomial(20, 0.7L), '.', "Binomialverteilung; n = 20; p = 0.7",
     "binomial-n20-p0.7.csv"},
    {"hypergeometric", questions::Hypergeometric(5, 50, 10), ',',
     "Hypergeometrische Verteilung; N = 50; M = 10; n = 5", "hypergeometrisch-N50-M10-n5.csv"},
    {"Poisson", questions::Poisson(4.5L), ',', "Poissonverteilung; λ = 4,5", "poisson-lambda4,5.csv"},
    {"geometric", questions::Geometric(0.25L), ',', "Geometrische Verteilung; p = 0,25",
     "geometrisch-p0,25.csv"},
    {"normal", questions::Normal(-1.5L, 2), ',', "Normalverteilung; μ = -1,5; σ = 2",
     "normal-mu-1,5-sigma2.csv"},
    {"exponential", questions::Exponential(0.5L), ',', "Exponentialverteilung; λ = 0,5",
     "exponential-lambda0,5.csv"},
};

TEST(TableFile, HeadingAndSuggestedName)
{
    for (const FileCase& c : kFileCases) {
        SCOPED_TRACE(c.name);
        const test::SeparatorScope separator(c.separator);
        EXPECT_EQ(TableHeading(c.parameters), c.heading);
        EXPECT_EQ(SuggestedFileName(c.parameters, "csv"), c.csvName);
    }
    const test::SeparatorScope separator(',');
    EXPECT_EQ(SuggestedFileName(questions::Binomial(20, 0.7L), "png"), "binomial-n20-p0,7.png");
}

TEST(TableFile, ExtensionAppendedWhereTheNameHasNone)
{
    const struct {
        const char* path;
        const char* saved;
    } cases[] = {
        {"/home/a/tabelle", "/home/a/tabelle.csv"},
        {"/home/a/tabelle.csv", "/home/a/tabelle.csv"},
        {"/home/a/Tabelle.CSV", "/home/a/Tabelle.CSV"},
        // A point in the number is no ending.
        {"/home/a/binomial-n20-p0.7", "/home/a/binomial-n20-p0.7.csv"},
        {"/home/a/tabelle.txt", "/home/a/tabelle.txt.csv"},
        {"/home/a/.csv", "/home/a/.csv.csv"},
        {"C:\\Daten\\.csv", "C:\\Daten\\.csv.csv"},
        {"x.csv", "x.csv"},
        {"csv", "csv.csv"},
    };
    for (const auto& c : cases) EXPECT_EQ(WithExtension(c.path, "csv"), c.saved) << c.path;
    EXPECT_EQ(WithExtension("diagramm.SVG", "svg"), "diagramm.SVG");
    EXPECT_EQ(WithExtension("diagramm", "png"), "diagramm.png");
}

}  // namespace
}  // namespace kalmira
