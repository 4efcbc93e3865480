// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc: one calculation run on the command line, reported line by line
// in the order things happen:
//   FIELD=TEXT     a result written into a read-out field
//   Meldung: TEXT  a message box shown
//   Fehler: TEXT   the error that ended the run, as the error box shows it
// The exit status tells a script how the run ended (0, or 3 after an error).
// With --check it runs the field checks instead, one line per field. Control
// characters in the texts are written as escapes, so every event is one line.

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "chart/file_output.h"
#include "cli/chart_option.h"
#include "cli/escaped_text.h"
#include "cli/given_fields.h"
#include "cli/question_options.h"
#include "cli/separator_option.h"
#include "cli/task_options.h"
#include "common/meldung.h"
#include "common/run_control.h"
#include "common/system_error_text.h"
#include "common/thread_start.h"
#include "encoding/codepage.h"
#include "input/UZahlenEditfeldCheck.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/number_texts.h"
#include "platform/platform.h"
#include "run/calculation_run.h"
#include "run/error_box_text.h"
#include "run/fields.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace {

using namespace kalmira;

constexpr const char* kUsage =
    "Usage: kalmira-calc [--sep=C] [FIELD=TEXT ...]\n"
    "       kalmira-calc --check [--sep=C] FIELD=TEXT ...\n"
    "       kalmira-calc --dist=NAME QUESTION ... [--sep=C] [FIELD=TEXT ...]\n"
    "       kalmira-calc TASK ... [--chart=FILE.svg] [--sep=C] [FIELD=TEXT ...]\n"
    "       kalmira-calc --help | --version\n"
    "\n"
    "Runs one calculation of the 16 parameter fields and prints, in order,\n"
    "  FIELD=TEXT     for each result written,\n"
    "  Meldung: TEXT  for each message box,\n"
    "  Fehler: TEXT   for the error that ends the run.\n"
    "\n"
    "With --check, checks each text as leaving the field would and prints\n"
    "  FIELD: ok  or  FIELD: Fehler an der Position N  (or FIELD: Fehler: TEXT).\n"
    "\n"
    "With --dist=NAME (binomial, hypergeometric, poisson, geometric, normal or\n"
    "exponential), answers the questions asked, in their order, from that\n"
    "distribution's fields, one line each (the value after the last \"=\"):\n"
    "  --interval=A:B           P(A ≤ X ≤ B)=TEXT  (continuous: P(A < X < B))\n"
    "  --upper                  P(X ≥ k)=TEXT at the field's k, or P(X > x)=TEXT\n"
    "  --quantile=Q             Quantil(Q)=K, the smallest k with P(X ≤ k) ≥ Q,\n"
    "                           or Quantil(Q)=X with P(X ≤ x) = Q  (0 < Q < 1)\n"
    "  --table=FROM:TO[:STEP]   a CSV table with a header line: k, P(X = k),\n"
    "                           P(X ≤ k), P(X ≥ k), or x, f(x), P(X ≤ x),\n"
    "                           P(X > x); STEP 1 if not given, at most 10000 rows;\n"
    "                           columns separated by \";\" with --sep=, (the\n"
    "                           default) and by \",\" otherwise\n"
    "  --chart=FILE.svg         also the distribution's chart as SVG, the area of\n"
    "                           the last --interval, --upper or --quantile\n"
    "                           shaded (exit 1 if FILE cannot be written);\n"
    "                           --chart=- writes it alone to standard output\n"
    "\n"
    "The school's tasks for the binomial distribution (its fields n, p, k), one\n"
    "answer a line (LABEL=TEXT, the value after the last \"=\"), after the\n"
    "questions of --dist=binomial if any:\n"
    "  --test=links|rechts|beidseitig --alpha=A --p0=P [--p1=P]\n"
    "                           significance test of p = P at the field's n: the\n"
    "                           rejection region, the largest with probability\n"
    "                           at most A under P (equality belongs to it;\n"
    "                           beidseitig A/2 on each side), the acceptance\n"
    "                           region, the actual error of the first kind; with\n"
    "                           --p1 the error of the second kind and the power\n"
    "  --min-n=BETA             the smallest n with P(X ≥ k) ≥ BETA (fields p, k),\n"
    "                           with the probability at n and at n − 1\n"
    "  --min-n-lower=BETA       the smallest n with P(X ≤ k) ≤ BETA\n"
    "  --sigma=C                the σ range: the k with μ − Cσ ≤ k ≤ μ + Cσ (for p\n"
    "                           and C as typed), its probability, 2Φ(C) − 1 and\n"
    "                           whether σ > 3\n"
    "  --confidence=GAMMA [--successes=K]\n"
    "                           confidence intervals for p from K successes (else\n"
    "                           the field's k) in n trials: Clopper-Pearson and\n"
    "                           the one from the sigma rule\n"
    "  --approx=A:B             P(A ≤ X ≤ B) exactly and by the normal\n"
    "                           approximation, without and with continuity\n"
    "                           correction\n"
    "  --chart=FILE.svg         with a task: the chart of the last task, the\n"
    "                           test's rejection region shaded\n"
    "Probabilities have 12 significant digits, every one of them right. Each\n"
    "answer is printed as it is computed, a table row by row. A question that\n"
    "cannot be answered (a > b, a parameter outside its range) prints its\n"
    "Fehler line after the answers before it, and the program exits with 3.\n"
    "\n"
    "  --sep=C     decimal separator (default: \",\", as the initial texts are\n"
    "              written: 0,7); --sep=. takes texts such as 0.7 instead, and\n"
    "              the fields not given then read 0.7\n"
    "  --help      this text\n"
    "  --version   the program's version\n"
    "\n"
    "Exit status: 0 when the run ended with its results (message boxes\n"
    "included) and after --check; 3 when it ended with a Fehler line; 1 when\n"
    "standard output could not be written; 2 for a usage error; 130 when\n"
    "Ctrl+C stopped the run or the answers.\n"
    "\n"
    "A field not given keeps its initial text; a field given twice takes the\n"
    "last text. Fields:\n";

// Standard output and the progress line on a terminal's standard error take
// turns, so that a result line never lands inside the progress line.
std::mutex outputLock;
bool progressShown = false;

// The first error writing standard output (an errno value), 0 while none.
// After one, nothing more is written and the run is stopped.
int outputError = 0;

// Ctrl+C asks the run to stop; it does between two blocks of work. A write
// that blocks (nobody reads the output) would keep it from getting there, so
// Ctrl+C during a write ends the program on the spot.
std::atomic<RunControl*> interruptible{nullptr};
std::atomic<bool> writing{false};
constexpr char kInterrupted[] = "kalmira-calc: abgebrochen\n";

constexpr int kRunEndedWithError = 3;

// Runs in a signal handler or on a thread of its own (platform layer):
// atomics and the platform's immediate exit only.
void OnInterrupt()
{
    if (RunControl* control = interruptible.load()) control->RequestCancel();
    if (writing.load()) {
        platform::WriteErrorAndExit(kInterrupted, sizeof kInterrupted - 1, 130);
    }
}

void ClearProgressLine()
{
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        progressShown = false;
    }
}

// Writes `bytes` as they are to standard output.
void PrintBytes(std::string_view bytes)
{
    std::lock_guard guard(outputLock);
    if (outputError != 0) return;
    ClearProgressLine();
    writing.store(true);
    const bool written =
        std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    writing.store(false);
    if (!written) {
        outputError = errno != 0 ? errno : EIO;
        if (RunControl* control = interruptible.load()) control->RequestCancel();
    }
}

void PrintLine(std::string_view prefix, const std::string& cp1252Text)
{
    PrintBytes(std::string(prefix) + Utf8FromCp1252(EscapedText(cp1252Text)) + "\n");
}

// Exit code 1 and the reason on standard error if standard output failed.
int OutputFailure()
{
    std::lock_guard guard(outputLock);
    if (outputError == 0 && std::fflush(stdout) != 0) outputError = errno != 0 ? errno : EIO;
    if (outputError == 0) return 0;
    std::fprintf(stderr, "kalmira-calc: Fehler beim Schreiben der Ausgabe: %s\n",
                 Utf8FromCp1252(SystemErrorText(outputError)).c_str());
    return 1;
}

// On a terminal, a run that takes more than a second shows how far it is.
class ProgressLine {
public:
    explicit ProgressLine(const RunControl& watched) : control(watched)
    {
        // Without a thread of its own (the system refused it) there is no
        // progress line; the run goes on all the same.
        if (platform::StandardErrorIsTerminal()) thread = TryStartThread([this] { Show(); });
    }
    ~ProgressLine()
    {
        {
            std::lock_guard guard(lock);
            done = true;
        }
        wake.notify_all();
        if (thread) thread->join();
        std::lock_guard guard(outputLock);
        ClearProgressLine();
    }

private:
    void Show()
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock guard(lock);
        while (!wake.wait_for(guard, std::chrono::milliseconds(200), [this] { return done; })) {
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) continue;
            std::lock_guard out(outputLock);
            std::fprintf(stderr, "\rBerechnung läuft … %3d %% (Strg+C bricht ab)",
                         static_cast<int>(control.Progress() * 100.0));
            std::fflush(stderr);
            progressShown = true;
        }
    }
    const RunControl& control;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::optional<std::thread> thread;
};

void PrintUsage(std::FILE* to)
{
    std::fputs(kUsage, to);
    for (const auto& field : kParameterFields)
        std::fprintf(to, "  %.*s (initial \"%s\")\n", static_cast<int>(field.name.size()), field.name.data(),
                     InitialText(field, DecimalSeparator()).c_str());
}

// Where a usage error sends the user.
constexpr char kUsageHint[] = "Aufruf und Felder: kalmira-calc --help\n";

// `what` may hold an argument as typed: its control characters are escaped,
// so that it cannot redraw the terminal or split the message.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "kalmira-calc: %s\n", EscapedUtf8(what).c_str());
    std::fputs(kUsageHint, stderr);
    return 2;
}

// The parameter fields hold their texts; writing a read-out field prints it.
class PrintingFields : public GivenFields {
public:
    using GivenFields::GivenFields;
    void SetText(Field field, const std::string& text) override
    {
        GivenFields::SetText(field, text);
        PrintLine(std::string(Facts(field).name) + "=", text);
    }
};

struct Options {
    bool check = false;
    GivenTexts fields;  // Windows-1252 texts
};

// The line --check prints for one field: what leaving the field would show.
std::string CheckLine(const FieldFacts& field, const std::string& text)
{
    std::int32_t position = 0;
    try {
        if (field.kind == FieldKind::Ganzzahl) {
            std::int32_t value;
            PruefeGanzText(text, value, position);
        } else {
            extended value;
            PruefeReellText(text, value, position);
        }
    } catch (...) {
        return "Fehler: " + ErrorBoxTextOf(std::current_exception());
    }
    return position <= 0 ? "ok" : PositionFehler(position);
}

int RunChecks(const Options& options)
{
    for (const auto& [field, text] : options.fields)
        PrintLine(std::string(Facts(field).name) + ": ", CheckLine(Facts(field), text));
    return OutputFailure();
}

// While it lives, Ctrl+C asks the work on this thread to stop (it throws
// RunCancelled at its next poll), or ends the program at once while a line
// is being written.
class StoppableWork {
public:
    StoppableWork() : scope(&control)
    {
        interruptible.store(&control);
        platform::CatchInterrupt(OnInterrupt);
    }
    ~StoppableWork()
    {
        platform::StopCatchingInterrupt();
        interruptible.store(nullptr);
    }
    StoppableWork(const StoppableWork&) = delete;
    StoppableWork& operator=(const StoppableWork&) = delete;
    RunControl control;

private:
    ScopedRunControl scope;
};

enum class Progress { Shown, None };

// Runs `work`, which prints its lines as it computes them, so that what it
// has printed stands however it ends. Exit code 0; 3 after the Fehler line of
// the error that ended it; 1 after the Fehler line of a file that could not
// be written, or when standard output failed; 130 when Ctrl+C stopped it.
int RunPrinting(const std::function<void()>& work, Progress progress)
{
    int code = 0;
    {
        StoppableWork stoppable;
        std::optional<ProgressLine> progressLine;
        if (progress == Progress::Shown) progressLine.emplace(stoppable.control);
        try {
            work();
        } catch (const RunCancelled&) {
            code = 130;
        } catch (const EFileError&) {
            PrintLine("Fehler: ", ErrorBoxTextOf(std::current_exception()));
            code = 1;
        } catch (...) {
            PrintLine("Fehler: ", ErrorBoxTextOf(std::current_exception()));
            code = kRunEndedWithError;
        }
    }
    // Work stopped because its output failed ends with that failure.
    if (const int failed = OutputFailure(); failed != 0) return failed;
    if (code == 130) std::fputs(kInterrupted, stderr);
    return code;
}

// One calculation run, each result printed as it is written; a text that
// does not scan names its field.
int RunOneCalculation(const Options& options)
{
    PrintingFields fields(options.fields, DecimalSeparator());
    ScopedMeldungSink sink([](const std::string& text) { PrintLine("Meldung: ", text); });
    return RunPrinting(
        [&] {
            try {
                RunCalculation(fields, DecimalSeparator());
            } catch (const EConvertError& error) {
                if (!fields.LastRead()) throw;
                throw ConvertErrorIn(error, FieldPlace(*fields.LastRead()));
            }
        },
        Progress::Shown);
}

// Prints a line of the answers and stops there if Ctrl+C or a failed write
// asked so.
void PrintAnswerLine(const QuestionLine& line)
{
    PrintLine(line.utf8Prefix, line.cp1252Text);
    PollCancel();
}

// Prints a task's line, LABEL=TEXT (both UTF-8), and stops there if Ctrl+C
// or a failed write asked so.
void PrintTaskLine(const tasks::TaskLine& line)
{
    PrintBytes(line.label + "=" + EscapedUtf8(line.text) + "\n");
    PollCancel();
}

// The questions of --dist=binomial if any, then the tasks
// (cli/task_options.h), each line printed as it is computed; with
// --chart=FILE the last task's chart written, with --chart=- the SVG alone
// on standard output.
int AnswerTheTasks(const Options& options, const QuestionOptions& questions, const TaskOptions& tasks,
                   const std::optional<std::string>& chartFile)
{
    return RunPrinting(
        [&] {
            const char separator = DecimalSeparator();
            if (chartFile && *chartFile == kChartToStandardOutput) {
                PrintBytes(TaskChartSvg(AnswerTasks(tasks, options.fields, separator, {}), separator));
                return;
            }
            if (!questions.questions.empty())
                AnswerQuestions(questions, options.fields, separator, PrintAnswerLine);
            const tasks::TaskChart chart = AnswerTasks(tasks, options.fields, separator, PrintTaskLine);
            if (chartFile) ReplaceFile(*chartFile, TaskChartSvg(chart, separator));
        },
        Progress::None);
}

// The answers of --dist and its questions (cli/question_options.h), each
// printed as it is computed, then with --chart=FILE the chart written
// (cli/chart_option.h). --chart=- writes the SVG alone to standard output
// instead, the answer of its area in it.
int AnswerTheQuestions(const Options& options, const QuestionOptions& questions,
                       const std::optional<std::string>& chartFile)
{
    return RunPrinting(
        [&] {
            if (chartFile && *chartFile == kChartToStandardOutput) {
                PrintBytes(ChartSvgOf(questions, options.fields, DecimalSeparator()));
                return;
            }
            if (!questions.questions.empty())
                AnswerQuestions(questions, options.fields, DecimalSeparator(), PrintAnswerLine);
            if (chartFile) WriteChartFile(*chartFile, questions, options.fields, DecimalSeparator());
        },
        Progress::None);
}

int Main(int argc, char** argv)
{
    EstablishFloatingPointSetting();
    // The C library speaks the user's language and character set, as it does
    // in the window (the texts of the system's exceptions).
    std::setlocale(LC_ALL, "");
    // The initial texts are written with a comma, so that is the separator
    // they calculate with whatever the locale; --sep chooses another.
    SetDecimalSeparator(',');
    platform::PrepareStandardStreams();

    Options options;
    QuestionOptions questions;
    TaskOptions tasks;
    std::optional<std::string> chartFile;
    for (const std::string& argument : platform::Utf8Arguments(argc, argv)) {
        const std::string_view arg = argument;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return OutputFailure();
        }
        if (arg == "--version") {
            std::fputs("kalmira-calc " KALMIRA_VERSION "\n", stdout);
            return OutputFailure();
        }
        if (arg == "--check") {
            options.check = true;
            continue;
        }
        if (arg.starts_with("--sep=")) {
            const auto separator = SeparatorFromArgument(arg.substr(6));
            if (const auto* refusal = std::get_if<std::string>(&separator)) return UsageError(*refusal);
            SetDecimalSeparator(std::get<char>(separator));
            continue;
        }
        if (auto file = ChartFileArgument(arg)) {
            chartFile = std::move(file);
            continue;
        }
        if (std::string refusal; ParseQuestionOption(arg, questions, refusal)) {
            if (!refusal.empty()) return UsageError(refusal);
            continue;
        }
        if (std::string refusal; ParseTaskOption(arg, tasks, refusal)) {
            if (!refusal.empty()) return UsageError(refusal);
            continue;
        }
        if (arg.starts_with("-")) return UsageError("unbekannte Option '" + std::string(arg) + "'");
        const auto eq = arg.find('=');
        if (eq == std::string_view::npos)
            return UsageError("FIELD=TEXT erwartet, nicht '" + std::string(arg) + "'");
        const std::string_view name = arg.substr(0, eq);
        const std::optional<Field> field = ParameterFieldNamed(name);
        if (!field) return UsageError("unbekanntes Feld '" + std::string(name) + "'");
        options.fields.emplace_back(*field, Cp1252FromUtf8(arg.substr(eq + 1)));
    }

    if (AsksTasks(tasks)) {
        if (const auto refusal = TaskUsageError(tasks, questions, options.check)) return UsageError(*refusal);
        if (chartFile) {
            // The file's checks are those of a chart of the binomial
            // distribution.
            QuestionOptions binomial = questions;
            binomial.distribution = FieldGroup::Binomial;
            if (const auto refusal = ChartUsageError(*chartFile, binomial, options.check))
                return UsageError(*refusal);
        }
        return AnswerTheTasks(options, questions, tasks, chartFile);
    }
    if (chartFile) {
        if (const auto refusal = ChartUsageError(*chartFile, questions, options.check))
            return UsageError(*refusal);
        return AnswerTheQuestions(options, questions, chartFile);
    }
    if (AsksQuestions(questions)) {
        if (const auto refusal = QuestionUsageError(questions, options.check)) return UsageError(*refusal);
        return AnswerTheQuestions(options, questions, std::nullopt);
    }
    return options.check ? RunChecks(options) : RunOneCalculation(options);
}

}  // namespace

int main(int argc, char** argv)
{
    // No exception ends the program unannounced: one that escapes the run's
    // own handling (out of memory while reading the arguments, say) is
    // reported as the window would report it.
    try {
        return Main(argc, argv);
    } catch (...) {
        try {
            const std::string text = Utf8FromCp1252(ErrorBoxTextOf(std::current_exception()));
            std::fprintf(stderr, "kalmira-calc: %s\n", text.c_str());
        } catch (...) {
            // No memory even for the message's text: the constant alone.
            std::fprintf(stderr, "kalmira-calc: %s.\n", kOutOfMemoryMessage);
        }
        return 1;
    }
}
