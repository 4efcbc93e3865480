// SPDX-License-Identifier: GPL-3.0-or-later
// Linux (and any POSIX system).
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/platform.h"

namespace kalmira::platform {

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// A closed pipe and a file grown beyond the size limit (ulimit -f) are write
// errors like any other (kalmira-calc ends with exit code 1 and says so), not
// a silent end by signal.
void PrepareStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) != 0;
}

namespace {
std::atomic<void (*)()> interruptHandler{nullptr};

extern "C" void OnSigint(int)
{
    if (auto handler = interruptHandler.load()) handler();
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
