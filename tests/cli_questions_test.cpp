// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc's questions (--dist with --interval, --upper, --quantile and
// --table) as a user runs them: whole outputs, exit codes, the table's
// column separators, usage errors and refusals.
//
// Spot values by hand: at n = 13, p = 1/2 every probability is an integer
// over 2^13 = 8192 (C(13, j) = 1, 13, 78, 286, 715, 1287, 1716, ...), so its
// decimal expansion is finite and exact; the exponential ones are e^-0.2 =
// 0.81873075307798185867 and e^-0.4 = 0.67032004603563930074 (tables of e^x).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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
        // P(X = 1) = p, read as 0.12345678901249999998984 (MPFR, the
        // extended nearest the text): just below the tie 0.1234567890125.
        {"a value just below a tie",
         "--dist=geometric Edit_p_GeoVert=0,1234567890124999999932237 --interval=1:1",
         "P(1 ≤ X ≤ 1)=0,123456789012\n"},
        // n = 201, p = 1/2: P(X <= 100) = 1/2 exactly by symmetry.
        {"an exact median beyond the quad sum",
         "--dist=binomial Edit_n_BinVert=201 Edit_p_BinVert=0,5 --quantile=0,5", "Quantil(0,5)=100\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, c.out) << c.name;
    }
}

// A refusal ends the answers: nothing after its Fehler line.
TEST(KalmiraCalcQuestions, RefusalsEndTheAnswers)
{
    const struct {
        std::string arguments;
        std::string out;
    } cases[] = {
        {"--dist=binomial --interval=7:3 --upper",
         "Fehler: Die untere Grenze a=7 ist größer als die obere Grenze b=3.\n"},
        {"--dist=binomial Edit_p_BinVert=1,5 --upper",
         "Fehler: p muss zwischen 0 und 1 liegen, ist aber 1,5.\n"},
        {"--dist=hypergeometric Edit_M_Hyp=60 --upper",
         "Fehler: M muss zwischen 0 und NGr=50 liegen, ist aber 60.\n"},
        {"--dist=normal Edit_SigmNormalVert=0 --upper",
         "Fehler: sigma muss größer als 0 sein, ist aber 0.\n"},
        {"--dist=normal --quantile=1 --upper",
         "Fehler: q muss größer als 0 und kleiner als 1 sein, ist aber 1.\n"},
        {"--dist=binomial --table=0:10000",
         "Fehler: Die Tabelle hätte mehr als 10000 Zeilen; so viele werden nicht berechnet.\n"},
        // Texts that do not scan: the run's own error texts, after the
        // field or option they came from.
        {"--dist=binomial --interval=a:3", "Fehler: Option --interval: 'a' ist kein gültiger Integerwert.\n"},
        {"--dist=binomial --table=0:1:x", "Fehler: Option --table: 'x' ist kein gültiger Integerwert.\n"},
        {"--dist=normal --quantile=0.5",
         "Fehler: Option --quantile: '0.5' ist kein gültiger Gleitkommawert.\n"},
        {"--dist=poisson Edit_MuePoisson=0,x --upper",
         "Fehler: Feld Edit_MuePoisson: '0,x' ist kein gültiger Gleitkommawert.\n"},
        {"--sep=. --dist=normal Edit_xNormalVert=1,5 --upper",
         "Fehler: Feld Edit_xNormalVert: '1,5' ist kein gültiger Gleitkommawert.\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, 3) << c.arguments;
        EXPECT_EQ(o.out, c.out) << c.arguments;
    }
}

// Each answer is printed as it is computed: those before a refusal stand.
TEST(KalmiraCalcQuestions, AnswersBeforeARefusalStand)
{
    const Outcome o = RunCalc(kThirteen + "--quantile=0,5 --interval=7:3 --upper");
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, "Quantil(0,5)=6\nFehler: Die untere Grenze a=7 ist größer als die obere Grenze b=3.\n");
}

// kalmira-calc with `tables` times --table=0:9999 of the binomial group,
// started with its standard output on `out` and standard error on `err`.
pid_t StartTables(int tables, int out, int err)
{
    std::vector<std::string> args = {KALMIRA_CALC, "--dist=binomial"};
    for (int i = 0; i < tables; ++i) args.emplace_back("--table=0:9999");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The peak resident memory in KiB of kalmira-calc answering `tables` tables
// of 10000 rows each, its output thrown away.
long PeakMemoryForTables(int tables)
{
    const int null = open("/dev/null", O_WRONLY);
    const pid_t pid = StartTables(tables, null, null);
    close(null);
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// Rows are written as they are computed, not held until the end: ten times
// the tables take no more memory. (Held, each 10000-row table took about
// 0.9 MB more, 27 MB for the 30 here.)
TEST(KalmiraCalcQuestions, MemoryStaysFlatWithTheQuestionsAsked)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back (a quarantine, a history) to
    // catch its later use: the peak grows with the work, whatever the program
    // keeps.
    GTEST_SKIP() << "peak memory is the sanitizer's here, not the program's";
#endif
    const long three = PeakMemoryForTables(3);
    const long thirty = PeakMemoryForTables(30);
    ASSERT_GT(three, 0);
    ASSERT_GT(thirty, 0);
    EXPECT_LT(thirty, three + 4096) << "3 tables: " << three << " KiB, 30 tables: " << thirty << " KiB";
}

// Ctrl+C stops the answers where they are: exit status 130, the lines
// printed until then stand, and the rest never comes.
TEST(KalmiraCalcQuestions, InterruptStopsTheAnswers)
{
    int out[2];
    int err[2];
    ASSERT_EQ(pipe(out), 0);
    ASSERT_EQ(pipe(err), 0);
    constexpr int kTables = 300;
    const pid_t pid = StartTables(kTables, out[1], err[1]);
    ASSERT_GT(pid, 0);
    close(out[1]);
    close(err[1]);
    std::FILE* lines = fdopen(out[0], "r");
    ASSERT_NE(lines, nullptr);
    char line[256];
    ASSERT_NE(std::fgets(line, sizeof line, lines), nullptr);
    EXPECT_STREQ(line, "k;P(X = k);P(X ≤ k);P(X ≥ k)\n");
    kill(pid, SIGINT);
    // Read on, so that the program never waits on a full pipe.
    long count = 1;
    while (std::fgets(line, sizeof line, lines) != nullptr) ++count;
    std::fclose(lines);
    std::string message;
    char buffer[256];
    ssize_t n;
    while ((n = read(err[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<std::size_t>(n));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(message, "kalmira-calc: abgebrochen\n");
    EXPECT_LT(count, kTables * 10001L);
}

TEST(KalmiraCalcQuestions, UsageErrors)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--dist=binomial", "kalmira-calc: --dist braucht eine Frage"},
        {"--upper", "kalmira-calc: --interval, --upper, --quantile und --table brauchen --dist=NAME"},
        {"--dist=gauss --upper", "kalmira-calc: unbekannte Verteilung 'gauss'"},
        {"--dist=binomial --interval=3", "kalmira-calc: --interval erwartet A:B"},
        {"--dist=binomial --table=1", "kalmira-calc: --table erwartet FROM:TO oder FROM:TO:STEP"},
        {"--check --dist=binomial --upper", "kalmira-calc: --check geht nicht zusammen mit --dist"},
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
