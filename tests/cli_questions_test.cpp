// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc's questions (--dist with --interval, --upper, --quantile and
// --table) as a user runs them: whole outputs, exit codes, the table's
// column separators, usage errors and refusals.
//
// Spot values by hand: at n = 13, p = 1/2 every probability is an integer
// over 2^13 = 8192 (C(13, j) = 1, 13, 78, 286, 715, 1287, 1716, ...), so its
// decimal expansion is finite and exact; the exponential ones are e^-0.2 =
// 0.81873075307798185867 and e^-0.4 = 0.67032004603563930074 (tables of e^x).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "cli_support.h"

namespace {

using kalmira::test::Outcome;
using kalmira::test::RunCalc;

const std::string kThirteen = "--dist=binomial Edit_n_BinVert=13 Edit_p_BinVert=0,5 ";

TEST(KalmiraCalcQuestions, Answers)
{
    const struct {
        const char* name;
        std::string arguments;
        std::string out;
    } cases[] = {
        // 1093/8192 = 0.1334228515625: a tie in the 13th digit, rounded away
        // from zero as every text of the window.
        {"interval", kThirteen + "--interval=0:4", "P(0 ≤ X ≤ 4)=0,133422851563\n"},
        // (286 + 78 + 13 + 1) / 8192 = 378/8192.
        {"upper tail at the field's k", kThirteen + "Edit_k_BinVert=10 --upper",
         "P(X ≥ 10)=0,046142578125\n"},
        // P(X <= 6) = 4096/8192 = 1/2 exactly: the jump itself.
        {"quantile at a jump", kThirteen + "--quantile=0,5", "Quantil(0,5)=6\n"},
        // P(X <= 6) = 1/2 < 0.5000001 <= P(X <= 7) = 5812/8192.
        {"quantile above a jump", kThirteen + "--quantile=0,5000001", "Quantil(0,5000001)=7\n"},
        {"answers in the order asked", kThirteen + "--quantile=0,5 --interval=0:4",
         "Quantil(0,5)=6\nP(0 ≤ X ≤ 4)=0,133422851563\n"},
        {"table with \";\" for the comma", kThirteen + "--table=0:2",
         "k;P(X = k);P(X ≤ k);P(X ≥ k)\n"
         "0;0,0001220703125;0,0001220703125;1\n"
         "1;0,0015869140625;0,001708984375;0,999877929688\n"
         "2;0,009521484375;0,01123046875;0,998291015625\n"},
        {"table with \",\" for the point",
         "--sep=. --dist=binomial Edit_n_BinVert=13 Edit_p_BinVert=0.5 --table=0:2:2",
         "k,P(X = k),P(X ≤ k),P(X ≥ k)\n"
         "0,0.0001220703125,0.0001220703125,1\n"
         "2,0.009521484375,0.01123046875,0.998291015625\n"},
        {"exponential upper tail at the field's x", "--dist=exponential --upper",
         "P(X > 20)=0,670320046036\n"},
        {"exponential table",
         "--sep=. --dist=exponential Edit_LambdaExpoVert=0.02 Edit_xExpoVert=20 --table=0:20:10",
         "x,f(x),P(X ≤ x),P(X > x)\n"
         "0,0.02,0,1\n"
         "10,0.0163746150616,0.181269246922,0.818730753078\n"
         "20,0.0134064009207,0.329679953964,0.670320046036\n"},
        // The median of a normal distribution is its mean.
        {"normal median", "--dist=normal --quantile=0,5", "Quantil(0,5)=0,7\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, c.out) << c.name;
    }
}

TEST(KalmiraCalcQuestions, RefusalsPrintTheirFehlerLineAndNothingElse)
{
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {"--dist=binomial --upper --interval=7:3",
         "Fehler: Die untere Grenze a=7 ist größer als die obere Grenze b=3.\n"},
        {"--dist=binomial Edit_p_BinVert=1,5 --upper",
         "Fehler: p muss zwischen 0 und 1 liegen, ist aber 1,5.\n"},
        {"--dist=hypergeometric Edit_M_Hyp=60 --upper",
         "Fehler: M muss zwischen 0 und NGr=50 liegen, ist aber 60.\n"},
        {"--dist=normal Edit_SigmNormalVert=0 --upper",
         "Fehler: sigma muss größer als 0 sein, ist aber 0.\n"},
        {"--dist=normal --upper --quantile=1",
         "Fehler: q muss größer als 0 und kleiner als 1 sein, ist aber 1.\n"},
        {"--dist=binomial --table=0:10000",
         "Fehler: Die Tabelle hätte mehr als 10000 Zeilen; so viele werden nicht berechnet.\n"},
        // Texts that do not scan: the run's own error texts.
        {"--dist=binomial --interval=a:3", "Fehler: 'a' ist kein gültiger Integerwert.\n"},
        {"--dist=poisson Edit_MuePoisson=0,x --upper", "Fehler: '0,x' ist kein gültiger Gleitkommawert.\n"},
        {"--sep=. --dist=normal --upper", "Fehler: '1,5' ist kein gültiger Gleitkommawert.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 3) << c.arguments;
        EXPECT_EQ(o.out, c.out) << c.arguments;
    }
}

TEST(KalmiraCalcQuestions, UsageErrors)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--dist=binomial", "kalmira-calc: --dist needs a question"},
        {"--upper", "kalmira-calc: --interval, --upper, --quantile and --table need --dist=NAME"},
        {"--dist=gauss --upper", "kalmira-calc: unknown distribution 'gauss'"},
        {"--dist=binomial --interval=3", "kalmira-calc: --interval expects A:B"},
        {"--dist=binomial --table=1", "kalmira-calc: --table expects FROM:TO or FROM:TO:STEP"},
        {"--check --dist=binomial --upper", "kalmira-calc: --check cannot be combined with --dist"},
    };
    for (const auto& c : cases) {
        const Outcome quiet = RunCalc(c.arguments);
        EXPECT_EQ(quiet.exitCode, 2) << c.arguments;
        EXPECT_EQ(quiet.out, "") << c.arguments;
        const Outcome told = RunCalc(c.arguments, "2>&1 >/dev/null");
        EXPECT_EQ(told.out.rfind(c.message, 0), 0u) << c.arguments << ": " << told.out;
    }
}

TEST(KalmiraCalcQuestions, HelpNamesTheQuestions)
{
    const Outcome o = RunCalc("--help");
    EXPECT_EQ(o.exitCode, 0);
    for (const char* option :
         {"--dist=", "--interval=A:B", "--upper", "--quantile=Q", "--table=FROM:TO[:STEP]"})
        EXPECT_NE(o.out.find(option), std::string::npos) << option;
}

}  // namespace
