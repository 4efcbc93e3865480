// SPDX-License-Identifier: GPL-3.0-or-later
// Linux (and any POSIX system).
#include "platform/platform.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "numbertext/codepage.h"

namespace kalmira::platform {

std::string UserDecimalSeparatorUtf8()
{
    // A locale object of our own: the answer must not depend on whether
    // the program has called setlocale before.
    locale_t loc = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return {};
    const std::string radix = nl_langinfo_l(RADIXCHAR, loc);
    const std::string codeset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    // The answer is in the locale's own character set; the 8-bit sets of the
    // Western locales agree with Windows-1252 where separators are concerned.
    return codeset == "UTF-8" ? radix : Utf8FromCp1252(radix);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A closed pipe is a write error like any other (kalmira-calc ends with exit
// code 1 and says so), not a silent end by signal.
void PrepareStandardStreams() { std::signal(SIGPIPE, SIG_IGN); }

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

namespace {
std::atomic<void (*)()> interruptHandler{nullptr};

extern "C" void OnSigint(int)
{
    if (auto handler = interruptHandler.load())
        handler();
}
}  // namespace

void CatchInterrupt(void (*handler)())
{
    interruptHandler.store(handler);
    std::signal(SIGINT, OnSigint);
}

void StopCatchingInterrupt()
{
    std::signal(SIGINT, SIG_DFL);
    interruptHandler.store(nullptr);
}

void WriteErrorAndExit(const char* text, std::size_t length, int code)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, length);
    _exit(code);
}

}  // namespace kalmira::platform
