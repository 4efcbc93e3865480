// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc's school tasks (--test, --min-n, --min-n-lower, --sigma,
// --confidence, --approx) as a user runs them: whole outputs, exit codes,
// usage errors, refusals and the chart of a test.
//
// Spot values by hand: at n = 10, p = 1/2 every probability is an integer
// over 2^10 = 1024 (C(10, j) = 1, 10, 45, 120, 210, 252, ...): P(X <= 1) =
// 11/1024 = 0,0107421875 and P(X <= 2) = 56/1024 = 0,0546875, so at α/2 =
// 0,025 each side of the two-sided test ends at 1 and at 9, together
// 22/1024 = 0,021484375; P(4 <= X <= 6) = 672/1024 = 0,65625. With k = 0
// of n = 10 the Clopper-Pearson upper end solves (1 - p)^10 = 0,05: p = 1 -
// 0,05^(1/10) = 0,258865550893 (Python's float, 17 digits).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <string>

#include "cli_support.h"

namespace {

using kalmira::test::Outcome;
using kalmira::test::RunCalc;

const std::string kTen = "Edit_n_BinVert=10 Edit_p_BinVert=0,5 ";

TEST(KalmiraCalcTasks, Answers)
{
    const struct {
        const char* name;
        std::string arguments;
        std::string out;
    } cases[] = {
        {"two-sided test with p1", kTen + "--test=beidseitig --alpha=0,05 --p0=0,5 --p1=0,5",
         "Ablehnungsbereich={0; 1} ∪ {9; 10}\n"
         "Annahmebereich={2; …; 8}\n"
         "linke Grenze g (größtes g mit P(X ≤ g) ≤ α/2)=1\n"
         "rechte Grenze g (kleinstes g mit P(X ≥ g) ≤ α/2)=9\n"
         "P(X ≤ 1 | p = 0,5)=0,0107421875\n"
         "P(X ≥ 9 | p = 0,5)=0,0107421875\n"
         "Fehler 1. Art (tatsächlich, höchstens α)=0,021484375\n"
         // 1 - 22/1024 = 1002/1024.
         "Fehler 2. Art β = P(2 ≤ X ≤ 8 | p = 0,5)=0,978515625\n"
         "Macht 1 − β=0,021484375\n"},
        // α = 11/1024 exactly: the region {0; 1} has probability α and
        // belongs to the test.
        {"left test, alpha exactly the region's probability",
         kTen + "--test=links --alpha=0,0107421875 --p0=0,5",
         "Ablehnungsbereich={0; 1}\n"
         "Annahmebereich={2; …; 10}\n"
         "linke Grenze g (größtes g mit P(X ≤ g) ≤ α)=1\n"
         "P(X ≤ 1 | p = 0,5)=0,0107421875\n"
         "Fehler 1. Art (tatsächlich, höchstens α)=0,0107421875\n"},
        // P(X = 10) = 1/1024 > 0,0009: that side cannot reject.
        {"right test, empty region", kTen + "--test=rechts --alpha=0,0009 --p0=0,5",
         "Ablehnungsbereich=∅\n"
         "Annahmebereich={0; …; 10}\n"
         "rechte Grenze g (kleinstes g mit P(X ≥ g) ≤ α)=keine, schon P(X = n) > α\n"
         "Fehler 1. Art (tatsächlich, höchstens α)=0\n"},
        // 1 - 2^-n >= 3/4 first at n = 2 (equal there).
        {"smallest n, equality reached", "Edit_p_BinVert=0,5 Edit_k_BinVert=1 --min-n=0,75",
         "kleinstes n mit P(X ≥ 1) ≥ β (β = 0,75)=2\n"
         "P(X ≥ 1) bei n = 2=0,75\n"
         "P(X ≥ 1) bei n = 1=0,5\n"},
        // 2^-n <= 1/8 first at n = 3.
        {"smallest n, at most", "Edit_p_BinVert=0,5 Edit_k_BinVert=0 --min-n-lower=0,125",
         "kleinstes n mit P(X ≤ 0) ≤ β (β = 0,125)=3\n"
         "P(X ≤ 0) bei n = 3=0,125\n"
         "P(X ≤ 0) bei n = 2=0,25\n"},
        // μ = 5, σ = √2,5 = 1,58113883008...; μ ± σ = 3,42 .. 6,58.
        {"sigma range", kTen + "--sigma=1",
         "μ = n·p=5\n"
         "σ = √(n·p·(1 − p))=1,58113883008\n"
         "Werte k mit μ − 1σ ≤ k ≤ μ + 1σ={4; …; 6}\n"
         "P(4 ≤ X ≤ 6)=0,65625\n"
         // 2Φ(1) - 1 = erf(1/√2) = 0,682689492137086 (tables of erf).
         "Näherung 2Φ(1) − 1=0,682689492137\n"
         "Laplace-Bedingung σ > 3=nicht erfüllt\n"},
        {"confidence with no success", "Edit_n_BinVert=10 --confidence=0,9 --successes=0",
         "Schätzwert h = k/n=0\n"
         "Konfidenzintervall nach Clopper-Pearson (exakt, γ = 0,9)=[0; 0,258865550893]\n"
         // Φ^-1(0,95) = 1,6448536269514722 (tables of the normal quantile);
         // the sigma rule's upper end for k = 0 is c²/(n + c²) =
         // 2,70554345409541 / 12,70554345409541 = 0,21294197008...
         "c mit 2Φ(c) − 1 = γ=1,64485362695\n"
         "Konfidenzintervall aus der Sigma-Regel |h − p| ≤ c·√(p·(1 − p)/n)=[0; 0,212941970083]\n"},
        {"tasks in the order given, after the questions",
         kTen + "--dist=binomial --interval=4:6 --sigma=1 --min-n=0,75 Edit_k_BinVert=1",
         "P(4 ≤ X ≤ 6)=0,65625\n"
         "μ = n·p=5\n"
         "σ = √(n·p·(1 − p))=1,58113883008\n"
         "Werte k mit μ − 1σ ≤ k ≤ μ + 1σ={4; …; 6}\n"
         "P(4 ≤ X ≤ 6)=0,65625\n"
         "Näherung 2Φ(1) − 1=0,682689492137\n"
         "Laplace-Bedingung σ > 3=nicht erfüllt\n"
         "kleinstes n mit P(X ≥ 1) ≥ β (β = 0,75)=2\n"
         "P(X ≥ 1) bei n = 2=0,75\n"
         "P(X ≥ 1) bei n = 1=0,5\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, c.out) << c.name;
    }
}

// The approximations' digits are held against MPFR in tasks_test.cpp;
// here the lines that carry them.
TEST(KalmiraCalcTasks, ApproximationBesideTheExactValue)
{
    const Outcome o = RunCalc(kTen + "--approx=4:6");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.out.find("P(4 ≤ X ≤ 6) exakt=0,65625\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Näherung Φ((b − μ)/σ) − Φ((a − μ)/σ)="), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Näherung mit Stetigkeitskorrektur Φ((b + ½ − μ)/σ) − Φ((a − ½ − μ)/σ)="),
              std::string::npos)
        << o.out;
}

TEST(KalmiraCalcTasks, RefusalsEndTheAnswers)
{
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {kTen + "--test=links --alpha=2 --p0=0,5",
         "Fehler: alpha muss größer als 0 und kleiner als 1 sein, ist aber 2.\n"},
        {kTen + "--test=links --alpha=0,05 --p0=x",
         "Fehler: Option --p0: 'x' ist kein gültiger Gleitkommawert.\n"},
        // The lines before the refusal stand.
        {kTen + "--sigma=1 --confidence=0,9 --successes=11",
         "μ = n·p=5\n"
         "σ = √(n·p·(1 − p))=1,58113883008\n"
         "Werte k mit μ − 1σ ≤ k ≤ μ + 1σ={4; …; 6}\n"
         "P(4 ≤ X ≤ 6)=0,65625\n"
         "Näherung 2Φ(1) − 1=0,682689492137\n"
         "Laplace-Bedingung σ > 3=nicht erfüllt\n"
         "Fehler: k muss zwischen 0 und n=10 liegen, ist aber 11.\n"},
        {"Edit_p_BinVert=0,000000000001 Edit_k_BinVert=1 --min-n=0,9",
         "Fehler: Die Mindestanzahl liegt über 2147483647: auch dort gilt die Bedingung noch nicht.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 3) << c.arguments;
        EXPECT_EQ(o.out, c.out) << c.arguments;
    }
}

TEST(KalmiraCalcTasks, UsageErrors)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--test=links --p0=0,5", "kalmira-calc: --test braucht --alpha=A und --p0=P"},
        {"--test=mitte --alpha=0,05 --p0=0,5", "kalmira-calc: --test erwartet links, rechts oder beidseitig"},
        {"--alpha=0,05", "kalmira-calc: --alpha, --p0 und --p1 gehören zu --test"},
        {"--successes=3 --sigma=2", "kalmira-calc: --successes gehört zu --confidence"},
        {"--dist=poisson --sigma=2",
         "kalmira-calc: die Aufgaben (--test, --min-n, --sigma, ...) gibt es nur für"},
        {"--check --sigma=2", "kalmira-calc: --check geht nicht zusammen mit den Aufgaben"},
        {"--approx=3", "kalmira-calc: --approx erwartet A:B"},
        {"--sigma=2 --chart=x.png", "kalmira-calc: --chart schreibt nur SVG"},
    };
    for (const auto& c : cases) {
        const Outcome quiet = RunCalc(c.arguments);
        EXPECT_EQ(quiet.exitCode, 2) << c.arguments;
        EXPECT_EQ(quiet.out, "") << c.arguments;
        const Outcome told = RunCalc(c.arguments, "2>&1 >/dev/null");
        EXPECT_EQ(told.out.rfind(c.message, 0), 0u) << c.arguments << ": " << told.out;
    }
}

// The test's chart: the bars of k = 0, 1, 9, 10 shaded (the rejection
// region of the two-sided test at n = 10), the others not, and its
// caption above.
TEST(KalmiraCalcTasks, ChartShadesTheRejectionRegion)
{
    const Outcome o = RunCalc(kTen + "--test=beidseitig --alpha=0,05 --p0=0,5 --chart=-");
    EXPECT_EQ(o.exitCode, 0);
    std::size_t shaded = 0;
    for (std::size_t at = o.out.find("class=\"shaded\""); at != std::string::npos;
         at = o.out.find("class=\"shaded\"", at + 1))
        ++shaded;
    EXPECT_EQ(shaded, 4u) << o.out;
    EXPECT_NE(o.out.find("Ablehnungsbereich {0; 1} ∪ {9; 10}, Fehler 1. Art 0,021484375"), std::string::npos);

    // To a file: the lines as without --chart, and the same SVG written.
    char folder[] = "/tmp/kalmira-tasks-chart-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/test.svg";
    const Outcome written = RunCalc(kTen + "--test=beidseitig --alpha=0,05 --p0=0,5 --chart=" + file);
    EXPECT_EQ(written.exitCode, 0);
    EXPECT_EQ(written.out.rfind("Ablehnungsbereich={0; 1} ∪ {9; 10}\n", 0), 0u) << written.out;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::string svg;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) svg.append(buffer, n);
    std::fclose(in);
    EXPECT_EQ(svg, o.out);
    std::remove(file.c_str());
    rmdir(folder);
}

TEST(KalmiraCalcTasks, HelpNamesTheTasks)
{
    const Outcome o = RunCalc("--help");
    EXPECT_EQ(o.exitCode, 0);
    for (const char* option :
         {"--test=links|rechts|beidseitig --alpha=A --p0=P [--p1=P]", "--min-n=BETA", "--min-n-lower=BETA",
          "--sigma=C", "--confidence=GAMMA [--successes=K]", "--approx=A:B"})
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

}  // namespace
