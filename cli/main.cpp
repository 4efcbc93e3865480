// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira-calc: one calculation run on the command line, reported line by line
// in the order things happen:
//   FIELD=TEXT     a result written into a read-out field
//   Meldung: TEXT  a message box shown
//   Fehler: TEXT   the error that ended the run, as the error box shows it
// With --check it runs the field checks instead, one line per field.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/meldung.h"
#include "common/run_control.h"
#include "input/UZahlenEditfeldCheck.h"
#include "numbertext/codepage.h"
#include "numbertext/decimal_separator.h"
#include "numbertext/errors.h"
#include "numbertext/fpu_setting.h"
#include "numbertext/number_texts.h"
#include "platform/platform.h"
#include "run/calculation_run.h"
#include "run/error_box_text.h"
#include "run/fields.h"

namespace {

using namespace kalmira;

constexpr const char* kUsage =
    "Usage: kalmira-calc [--sep=C] [FIELD=TEXT ...]\n"
    "       kalmira-calc --check [--sep=C] FIELD=TEXT ...\n"
    "\n"
    "Runs one calculation of the 16 parameter fields and prints, in order,\n"
    "  FIELD=TEXT     for each result written,\n"
    "  Meldung: TEXT  for each message box,\n"
    "  Fehler: TEXT   for the error that ends the run.\n"
    "\n"
    "With --check, checks each text as leaving the field would and prints\n"
    "  FIELD: ok  or  FIELD: Fehler an der Position N  (or FIELD: Fehler: TEXT).\n"
    "\n"
    "  --sep=C   decimal separator (default: the locale's, LC_NUMERIC)\n"
    "  --help    this text\n"
    "\n"
    "The initial texts are written with a decimal comma (0,7). Under a locale\n"
    "with a decimal point (C, C.UTF-8, en_US) give --sep=, to calculate with\n"
    "them, e.g.  kalmira-calc --sep=, Edit_n_BinVert=50\n"
    "\n"
    "A field not given keeps its initial text. Fields:\n";

// Standard output and the progress line on a terminal's standard error take
// turns, so that a result line never lands inside the progress line.
std::mutex outputLock;
bool progressShown = false;

void ClearProgressLine()
{
    if (progressShown) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        progressShown = false;
    }
}

void PrintLine(std::string_view prefix, const std::string& cp1252Text)
{
    std::lock_guard guard(outputLock);
    ClearProgressLine();
    const std::string utf8 = Utf8FromCp1252(cp1252Text);
    std::fwrite(prefix.data(), 1, prefix.size(), stdout);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Ctrl+C asks the run to stop; it does between two blocks of work.
std::atomic<RunControl*> interruptible{nullptr};

void OnInterrupt()
{
    if (RunControl* control = interruptible.load())
        control->RequestCancel();
}

// On a terminal, a run that takes more than a second shows how far it is.
class ProgressLine {
public:
    explicit ProgressLine(const RunControl& watched) : control(watched)
    {
        if (platform::StandardErrorIsTerminal())
            thread = std::thread([this] { Show(); });
    }
    ~ProgressLine()
    {
        {
            std::lock_guard guard(lock);
            done = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard guard(outputLock);
        ClearProgressLine();
    }

private:
    void Show()
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_lock guard(lock);
        while (!wake.wait_for(guard, std::chrono::milliseconds(200), [this] { return done; })) {
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                continue;
            std::lock_guard out(outputLock);
            std::fprintf(stderr, "\rBerechnung l\xC3\xA4uft \xE2\x80\xA6 %3d %% (Strg+C bricht ab)",
                         static_cast<int>(control.Progress() * 100.0));
            std::fflush(stderr);
            progressShown = true;
        }
    }
    const RunControl& control;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

void PrintUsage(std::FILE* to)
{
    std::fputs(kUsage, to);
    for (const auto& field : kParameterFields)
        std::fprintf(to, "  %.*s (initial \"%.*s\")\n", static_cast<int>(field.name.size()),
                     field.name.data(), static_cast<int>(field.initialText.size()),
                     field.initialText.data());
}

int UsageError(const std::string& what)
{
    std::fprintf(stderr, "kalmira-calc: %s\n", what.c_str());
    std::fputs("Try 'kalmira-calc --help'.\n", stderr);
    return 2;
}

// The parameter fields hold their texts; writing a read-out field prints it.
class PrintingFields : public FieldTexts {
public:
    PrintingFields()
    {
        for (const auto& field : kParameterFields)
            texts[std::string(field.name)] = std::string(field.initialText);
    }
    void Set(std::string_view field, std::string text) { texts[std::string(field)] = std::move(text); }
    std::string Text(std::string_view field) const override
    {
        const auto it = texts.find(std::string(field));
        return it == texts.end() ? std::string() : it->second;
    }
    void SetText(std::string_view field, const std::string& text) override
    {
        texts[std::string(field)] = text;
        PrintLine(std::string(field) + "=", text);
    }

private:
    std::map<std::string, std::string> texts;
};

struct Options {
    bool check = false;
    std::vector<std::pair<std::string, std::string>> fields;  // name, Windows-1252 text
};

// The line --check prints for one field: what leaving the field would show.
std::string CheckLine(const ParameterField& field, const std::string& text)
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
    } catch (const Exception& e) {
        return "Fehler: " + ErrorBoxText(e.Message());
    }
    return position <= 0 ? "ok" : "Fehler an der Position " + GanzAlsText(position);
}

int RunChecks(const Options& options)
{
    for (const auto& [name, text] : options.fields)
        PrintLine(name + ": ", CheckLine(*FindParameterField(name), text));
    return 0;
}

// Exit code 0, or 130 when Ctrl+C stopped the run (the lines printed so far
// stand).
int RunOneCalculation(const Options& options)
{
    PrintingFields fields;
    for (const auto& [name, text] : options.fields)
        fields.Set(name, text);
    ScopedMeldungSink sink([](const std::string& text) { PrintLine("Meldung: ", text); });
    RunControl control;
    ScopedRunControl scope(&control);
    interruptible.store(&control);
    platform::CatchInterrupt(OnInterrupt);
    int code = 0;
    {
        ProgressLine progress(control);
        try {
            RunCalculation(fields);
        } catch (const RunCancelled&) {
            code = 130;
        } catch (const Exception& e) {
            PrintLine("Fehler: ", ErrorBoxText(e.Message()));
        } catch (const std::bad_alloc&) {
            PrintLine("Fehler: ", ErrorBoxText("Zu wenig Arbeitsspeicher"));
        }
    }
    platform::StopCatchingInterrupt();
    interruptible.store(nullptr);
    if (code == 130)
        std::fputs("kalmira-calc: abgebrochen\n", stderr);
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    EstablishFloatingPointSetting();
    ReadDecimalSeparatorFromLocale();
    platform::PrepareStandardStreams();

    Options options;
    for (const std::string& argument : platform::Utf8Arguments(argc, argv)) {
        const std::string_view arg = argument;
        if (arg == "--help" || arg == "-h") {
            PrintUsage(stdout);
            return 0;
        }
        if (arg == "--check") {
            options.check = true;
            continue;
        }
        if (arg.starts_with("--sep=")) {
            const std::string separator = Cp1252FromUtf8(arg.substr(6));
            if (separator.size() != 1)
                return UsageError("--sep takes exactly one character");
            SetDecimalSeparator(separator[0]);
            continue;
        }
        if (arg.starts_with("-"))
            return UsageError("unknown option '" + std::string(arg) + "'");
        const auto eq = arg.find('=');
        if (eq == std::string_view::npos)
            return UsageError("expected FIELD=TEXT, got '" + std::string(arg) + "'");
        const std::string_view name = arg.substr(0, eq);
        if (FindParameterField(name) == nullptr)
            return UsageError("unknown field '" + std::string(name) + "'");
        options.fields.emplace_back(std::string(name), Cp1252FromUtf8(arg.substr(eq + 1)));
    }

    const int code = options.check ? RunChecks(options) : RunOneCalculation(options);
    std::fflush(stdout);
    return code;
}
