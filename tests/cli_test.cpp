// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc as a user runs it: whole transcripts on standard output.
// The lines' form, the escapes, the separator's rules and the exit statuses
// are the tool's documented behaviour (docs/kalmira-calc.1); the result texts
// are those of tests/initial_results.h, the messages the program's defined
// texts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"
#include "initial_results.h"

namespace {

using kalmira::test::Outcome;
using kalmira::test::RunCalc;

// Starts a calculation that stays in its cumulative binomial until it is
// stopped (held there through KALMIRA_TEST_HOLD_AT_RESULT, whatever the
// machine's speed), its standard output on `out`
// (`alsoClose`, if given, closed in the child); the process id, or -1.
pid_t StartLongRun(int out, int alsoClose = -1)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (alsoClose >= 0) posix_spawn_file_actions_addclose(&actions, alsoClose);
    std::string program = KALMIRA_CALC;
    // k = 499004: the bound proves the loop right, but the exact value lies
    // too near a rounding boundary of its text for the accurate value to
    // settle it (run/decided_results.h), so the loop runs.
    std::vector<std::string> args = {program, "--sep=,", "Edit_n_BinVert=1000000", "Edit_k_BinVert=499004",
                                     "Edit_p_BinVert=0,5"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
    std::string hold = "KALMIRA_TEST_HOLD_AT_RESULT=3";  // Edit_BinFnpkErg
    environment.push_back(hold.data());
    environment.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

const std::string kInitialTranscript = kalmira::test::InitialTranscript();

// The initial texts are written with a comma and calculate with it whatever
// the locale, also with no option at all.
TEST(KalmiraCalc, InitialTexts)
{
    for (const char* environment : {"LC_ALL=C.UTF-8", "LC_ALL=en_US.UTF-8", "LC_ALL=de_DE.UTF-8",
                                    "-u LC_ALL LANG=C", "LC_ALL=de_CH.UTF-8"}) {
        for (const char* arguments : {"", "--sep=,"}) {
            const Outcome o = RunCalc(arguments, "2>/dev/null", environment);
            EXPECT_EQ(o.exitCode, 0) << environment << " " << arguments;
            EXPECT_EQ(o.out, kInitialTranscript) << environment << " " << arguments;
        }
    }
}

TEST(KalmiraCalc, Version)
{
    const Outcome o = RunCalc("--version");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_TRUE(std::regex_match(o.out, std::regex("kalmira-calc [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << o.out;
}

TEST(KalmiraCalc, Transcripts)
{
    // A run that ends with a Fehler line exits with 3, one with results and
    // message boxes with 0.
    const struct {
        const char* arguments;
        const char* transcript;
        int exitCode;
    } cases[] = {
        // A text that does not scan is named with its field.
        {"--sep=. Edit_p_BinVert=0,7",
         "Fehler: Feld Edit_p_BinVert: '0,7' ist kein gültiger Gleitkommawert.\n", 3},
        {"Edit_k_BinVert=", "Fehler: Feld Edit_k_BinVert: '' ist kein gültiger Integerwert.\n", 3},
        {"--sep=, Edit_k_BinVert=ä", "Fehler: Feld Edit_k_BinVert: 'ä' ist kein gültiger Integerwert.\n", 3},
        {"--sep=, Edit_k_BinVert=→", "Fehler: Feld Edit_k_BinVert: '?' ist kein gültiger Integerwert.\n", 3},
        {"--sep=, Edit_p_BinVert=1,5", "Fehler: Ungültige Gleitkommaoperation.\n", 3},
        {"Edit_p_BinVert=0.25", "Fehler: Feld Edit_p_BinVert: '0.25' ist kein gültiger Gleitkommawert.\n", 3},
        {"Edit_k_BinVert=1 Edit_k_BinVert=ä",
         "Fehler: Feld Edit_k_BinVert: 'ä' ist kein gültiger Integerwert.\n", 3},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments);
        EXPECT_EQ(o.exitCode, c.exitCode) << c.arguments;
        EXPECT_EQ(o.out, c.transcript) << c.arguments;
    }
    // A field given twice takes the last text: here the initial one again.
    const Outcome twice = RunCalc("Edit_n_BinVert=ä Edit_n_BinVert=20");
    EXPECT_EQ(twice.exitCode, 0);
    EXPECT_EQ(twice.out, kInitialTranscript);
}

// The window's P(X = k) = (1 - p)^n at n = 2^31 - 1, k = 0, whose exact value
// 0.80000000000049999999764 (MPFR at 256 bits) lies just below the tie
// 0.8000000000005: the accurate text rounded once shows 0,8, not
// 0,800000000001.
TEST(KalmiraCalc, AccurateTextsAreRoundedOnceFromTheExactValue)
{
    const Outcome o =
        RunCalc("Edit_n_BinVert=2147483647 Edit_p_BinVert=1,03909313402092420759345E-10 Edit_k_BinVert=0");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.out.find("\nEdit_BinBnpkErg=0,8\n"), std::string::npos) << o.out;
}

// The fields not given keep their initial texts, written with the separator
// chosen: the window's results at every separator.
TEST(KalmiraCalc, InitialTextsTakeTheChosenSeparator)
{
    for (const std::string separator : {".", "ä", "/", ";"}) {
        std::string expected;
        for (const char c : kInitialTranscript) expected += c == ',' ? separator : std::string(1, c);
        const Outcome o = RunCalc("'--sep=" + separator + "'");
        EXPECT_EQ(o.exitCode, 0) << separator;
        EXPECT_EQ(o.out, expected) << separator;
    }
    // The questions read the same fields: the geometric p (0,03) and the
    // normal x (1,5) not given.
    const Outcome geometric = RunCalc("--sep=. --dist=geometric --upper");
    EXPECT_EQ(geometric.exitCode, 0);
    EXPECT_EQ(geometric.out.rfind("P(X ≥ 35)=0.", 0), 0u) << geometric.out;
    const Outcome normal = RunCalc("--sep=. --dist=normal --upper");
    EXPECT_EQ(normal.exitCode, 0);
    EXPECT_EQ(normal.out.rfind("P(X > 1.5)=0.", 0), 0u) << normal.out;
}

// A text that does not scan ends the run where it is read, named with its
// field: the groups before it keep their results.
TEST(KalmiraCalc, ABadTextIsNamedWithItsField)
{
    const Outcome o = RunCalc("Edit_LambdaExpoVert=1x");
    EXPECT_EQ(o.exitCode, 3);
    std::string expected;
    for (std::size_t i = 0; i + 2 < kalmira::test::kInitialResults.size(); ++i)
        expected += kalmira::test::kInitialResults[i] + "\n";
    EXPECT_EQ(o.out, expected + "Fehler: Feld Edit_LambdaExpoVert: '1x' ist kein gültiger Gleitkommawert.\n");
}

TEST(KalmiraCalc, HypergeometricBoxesInTheMiddleOfTheRun)
{
    const Outcome o = RunCalc("--sep=, Edit_kHyp=31 Edit_xNormalVert=-1e5000");
    EXPECT_EQ(o.exitCode, 3);
    const std::string box =
        "Meldung: M=30  N=50  n=5  k=31#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet\n";
    EXPECT_EQ(o.out,
              "Edit_mue_BinVert=14\n"
              "Edit_sigma_BinVert=2,0493902\n"
              "Edit_BinBnpkErg=0,0038592819309\n"
              "Edit_BinFnpkErg=0,00513816153512\n" +
                  box + "Edit_HypergeoErg=0\n" + box +
                  "Edit_HypoFMNnkErg=1\n"
                  "Edit_PoissonErg=0,0297701813049\n"
                  "Edit_PoissFmuekErg=0,978636565512\n"
                  "Edit_GeometrErg=0,0106502602362\n"
                  "Edit_GeoFpkErg=0,655641585696\n"
                  "Fehler: Feld Edit_xNormalVert: '-1e5000' ist kein gültiger Gleitkommawert.\n");
    // Message boxes alone end the run with its results: exit status 0.
    const Outcome boxesOnly = RunCalc("Edit_kHyp=31");
    EXPECT_EQ(boxesOnly.exitCode, 0);
    EXPECT_EQ(boxesOnly.out, o.out.substr(0, o.out.find("Fehler: ")) +
                                 "Edit_NormalvertErg=0,151612210461\n"
                                 "Edit_PhiNormalVErg=0,625515834723\n"
                                 "Edit_ExponentialErg=0,0134064009207\n"
                                 "Edit_ExpoFxLambdaErg=0,329679953964\n");
}

TEST(KalmiraCalc, CheckReportsWhatLeavingTheFieldWouldShow)
{
    const Outcome o = RunCalc(
        "--check Edit_p_BinVert=5, Edit_n_BinVert= Edit_k_BinVert='$20' Edit_MuePoisson=0,7 "
        "Edit_xNormalVert=" +
        std::string(6000, '7') + " 'Edit_nHyp=4,5' Edit_kHyp=ä");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out,
              "Edit_p_BinVert: Fehler an der Position 2\n"
              "Edit_n_BinVert: Fehler an der Position 1\n"
              "Edit_k_BinVert: ok\n"
              "Edit_MuePoisson: ok\n"
              "Edit_xNormalVert: Fehler: Gleitkommaüberlauf.\n"
              "Edit_nHyp: Fehler an der Position 2\n"
              "Edit_kHyp: Fehler an der Position 1\n");
    EXPECT_EQ(RunCalc("--check Edit_Unknown=1").exitCode, 2);
}

// Reads from `fd` until `text` holds `lines` whole lines or the writer closed
// its end. The minute is only a guard against a hang, never a measure.
void ReadLines(int fd, std::string& text, int lines)
{
    char buffer[4096];
    while (std::count(text.begin(), text.end(), '\n') < lines) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 60000) <= 0) return;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Ctrl+C stops a long run cleanly: the lines so far stand, exit code 130.
TEST(KalmiraCalc, InterruptStopsALongRun)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = StartLongRun(fds[1], fds[0]);
    ASSERT_GT(pid, 0);
    close(fds[1]);
    // The third line is out: the tool is inside the sum of half a million terms.
    // Mean n p = 500000 and deviation sqrt(n p (1 - p)) = 500 by hand; the
    // term C(10^6, 499004) / 2^(10^6) = 0,000109720074848 by mpmath at 60
    // digits.
    const std::string before =
        "Edit_mue_BinVert=500000\nEdit_sigma_BinVert=500\nEdit_BinBnpkErg=0,000109720074848\n";
    std::string text;
    ReadLines(fds[0], text, 3);
    EXPECT_EQ(text, before);
    kill(pid, SIGINT);
    ReadLines(fds[0], text, 4);  // to the end: nothing more may come
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_EQ(text, before);
}

// A field text with control characters stays on its one line: escapes, and
// the backslash itself doubled so that they read back unambiguously.
TEST(KalmiraCalc, ControlCharactersInEchoedTextsAreEscaped)
{
    // The shell's printf makes the control characters (RunCalc quotes for /bin/sh).
    const Outcome o =
        RunCalc(R"x(--sep=, Edit_n_BinVert="$(printf '1\nEdit_mue_BinVert=9\r\t\033[31m\\')")x");
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(
        o.out,
        R"(Fehler: Feld Edit_n_BinVert: '1\nEdit_mue_BinVert=9\r\t\x1B[31m\\' ist kein gültiger Integerwert.)"
        "\n");
    const Outcome check = RunCalc(R"x(--check Edit_p_BinVert="$(printf '0,5\177')")x");
    EXPECT_EQ(check.out, "Edit_p_BinVert: Fehler an der Position 4\n");
}

// A failed write ends the tool with exit code 1 and says so on standard
// error, whatever was being written.
TEST(KalmiraCalc, WriteErrorsExitWithOne)
{
    for (const char* arguments : {"--sep=,", "--check Edit_n_BinVert=5", "--help", "--sep=, Edit_kHyp=31"}) {
        const std::string command = std::string("'") + KALMIRA_CALC + "' " + arguments + " 2>&1 >/dev/full";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        char buffer[512];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << arguments;
        EXPECT_EQ(WEXITSTATUS(status), 1) << arguments;
        EXPECT_EQ(err.rfind("kalmira-calc: Fehler beim Schreiben der Ausgabe: ", 0), 0u)
            << arguments << ": " << err;
    }
}

// The reason of a failed write is German, whatever the C library's language:
// a full disk, a closed standard output, one opened for reading only, and a
// pipe whose reader has gone.
TEST(KalmiraCalc, WriteErrorsSayWhyInGerman)
{
    const std::string calc = std::string("'") + KALMIRA_CALC + "'";
    const struct {
        std::string command;
        const char* reason;
    } cases[] = {
        {calc + " 2>&1 >/dev/full", "Kein Platz mehr auf dem Datenträger"},
        {calc + " 2>&1 >&-", "Die Ausgabe ist nicht zum Schreiben geöffnet"},
        {calc + " 2>&1 1</dev/null", "Die Ausgabe ist nicht zum Schreiben geöffnet"},
        // A file beyond the size limit (ulimit -f counts blocks of 1024 bytes).
        {"ulimit -f 4; " + calc + " --dist=binomial --table=0:9999 2>&1 >'" + testing::TempDir() +
             "kalmira-size-limit.csv'",
         "Die Datei ist zu groß"},
        // More than a pipe holds, after the reader is gone.
        {"{ " + calc + " --dist=binomial --table=0:9999 2>&3 | true; } 3>&1",
         "Die Gegenseite hat die Pipe geschlossen"},
    };
    for (const auto& c : cases) {
        for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=en_US.UTF-8", "LC_ALL=de_DE.UTF-8"}) {
            FILE* pipe = popen(("export " + std::string(locale) + "; " + c.command).c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string err;
            char buffer[512];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) err.append(buffer, n);
            pclose(pipe);
            EXPECT_EQ(err, "kalmira-calc: Fehler beim Schreiben der Ausgabe: " + std::string(c.reason) + "\n")
                << c.command << " " << locale;
        }
    }
}

// Ctrl+C ends the tool even while it hangs in a write nobody reads: standard
// output is a pipe filled to the brim before the tool starts.
TEST(KalmiraCalc, InterruptEndsAWriteNobodyReads)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string fill(4096, 'x');
    while (write(fds[1], fill.data(), fill.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);
    const pid_t pid = StartLongRun(fds[1], fds[0]);
    ASSERT_GT(pid, 0);
    close(fds[1]);
    // Wait until the tool's main thread sits in write(2) (system call 1).
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    bool blocked = false;
    for (int tries = 0; tries < 2000 && !blocked; ++tries) {
        std::FILE* f = std::fopen(syscall.c_str(), "r");
        char line[64] = {};
        if (f != nullptr) {
            blocked = std::fgets(line, sizeof line, f) != nullptr && std::string(line).rfind("1 ", 0) == 0;
            std::fclose(f);
        }
        if (!blocked) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(blocked);
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
}

TEST(KalmiraCalc, SeparatorRefusals)
{
    for (const char* refused : {"--sep=5", "--sep=0", "'--sep= '", "--sep=+", "--sep=-", "--sep=E", "--sep=e",
                                "--sep=#", "'--sep=$'", "--sep=→", R"x("--sep=$(printf '\t')")x",
                                R"x("--sep=$(printf '\302\240')")x", R"x("--sep=$(printf '\302\255')")x",
                                "'--sep=?'", R"x("--sep=$(printf '\377')")x", "--sep=", "--sep=,,"}) {
        const Outcome o = RunCalc(std::string(refused) + " Edit_n_BinVert=20");
        EXPECT_EQ(o.exitCode, 2) << refused;
        EXPECT_EQ(o.out, "") << refused;
    }
    // The mean 21 * 0,25 = 5,25 by hand, written with the separator given.
    const struct {
        const char* argument;
        const char* mean;
    } accepted[] = {{"--sep=,", "Edit_mue_BinVert=5,25\n"},
                    {"--sep=.", "Edit_mue_BinVert=5.25\n"},
                    {"--sep=ä", "Edit_mue_BinVert=5ä25\n"},
                    {"--sep=/", "Edit_mue_BinVert=5/25\n"}};
    for (const auto& a : accepted) {
        const std::string p = std::string(a.argument).substr(6);
        const Outcome o = RunCalc(std::string(a.argument) + " Edit_n_BinVert=21 Edit_p_BinVert=0" + p + "25");
        EXPECT_EQ(o.out.substr(0, o.out.find('\n') + 1), a.mean) << a.argument;
    }
}

// "?" stands for what the code page lacks: as a separator it would turn
// "0→5" into 0,5. Refused, so such a text stays an error.
TEST(KalmiraCalc, UnknownCharactersNeverBecomeSeparators)
{
    EXPECT_EQ(RunCalc("'--sep=?' 'Edit_p_BinVert=0→5'").exitCode, 2);
    const Outcome o = RunCalc("'Edit_p_BinVert=0→5'");
    EXPECT_EQ(o.exitCode, 3);
    EXPECT_EQ(o.out, "Fehler: Feld Edit_p_BinVert: '0?5' ist kein gültiger Gleitkommawert.\n");
}

// A usage error echoes the argument with its control characters escaped,
// on one line: nothing reaches the terminal as a command.
TEST(KalmiraCalc, UsageErrorsEscapeWhatTheyEcho)
{
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {R"x("$(printf '\033[2J\033]0;x\a=1')")x",
         "kalmira-calc: unbekanntes Feld '\\x1B[2J\\x1B]0;x\\x07'\n"},
        {R"x("$(printf -- '--sep\n=1')")x", "kalmira-calc: unbekannte Option '--sep\\n=1'\n"},
        {R"x("$(printf 'a\302\233b\377\\')")x",
         "kalmira-calc: FIELD=TEXT erwartet, nicht 'a\\x9Bb\\xFF\\\\'\n"},
        // A cut-off and an overlong sequence: every byte of each escaped.
        {R"x("$(printf 'x\342\202y\340\200\257')")x",
         "kalmira-calc: FIELD=TEXT erwartet, nicht 'x\\xE2\\x82y\\xE0\\x80\\xAF'\n"},
        {"'Edit_ä=1'", "kalmira-calc: unbekanntes Feld 'Edit_ä'\n"},
        // The bidirectional controls, which would reorder the message: the
        // right-to-left override, each end of both ranges, the marks.
        {"'Edit_\u202Ex=1'", "kalmira-calc: unbekanntes Feld 'Edit_\\u202Ex'\n"},
        {"'\u202A\u202E\u2066\u2069\u200E\u200F\u061C\u2067\u2068\u202B\u202C\u202D'",
         "kalmira-calc: FIELD=TEXT erwartet, nicht "
         "'\\u202A\\u202E\\u2066\\u2069\\u200E\\u200F\\u061C\\u2067\\u2068\\u202B\\u202C\\u202D'\n"},
        // Their neighbours stay as they are.
        {"'\u2029\u2065\u206A\u200D'",
         "kalmira-calc: FIELD=TEXT erwartet, nicht '\u2029\u2065\u206A\u200D'\n"},
    };
    for (const auto& c : cases) {
        const Outcome o = RunCalc(c.arguments, "2>&1 >/dev/null");
        EXPECT_EQ(o.exitCode, 2) << c.arguments;
        EXPECT_EQ(o.out, std::string(c.message) + "Aufruf und Felder: kalmira-calc --help\n") << c.arguments;
    }
}

TEST(KalmiraCalc, UsageErrorsExitWithTwo)
{
    for (const char* arguments :
         {"--frobnicate", "Edit_Unknown=5", "Edit_mue_BinVert=5", "justtext", "--sep=ab"}) {
        const Outcome o = RunCalc(arguments);
        EXPECT_EQ(o.exitCode, 2) << arguments;
        EXPECT_EQ(o.out, "") << arguments;
    }
    const Outcome help = RunCalc("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Edit_n_BinVert"), std::string::npos);
}

}  // namespace
