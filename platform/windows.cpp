// SPDX-License-Identifier: GPL-3.0-or-later
// Windows (built with MinGW-w64).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace kalmira::platform {

namespace {

std::string Utf8FromWide(const wchar_t* wide)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating zero
    return utf8;
}

}  // namespace

// The C runtime's own wide form of the command line, split by the same rules
// as argv. (CommandLineToArgvW would do too, but it lives in shell32, whose
// loading costs more than the whole run of a short calculation.)
extern "C" int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards,
                              int* startInfo);

std::vector<std::string> Utf8Arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** wide = nullptr;
    wchar_t** environment = nullptr;
    int startInfo = 0;  // new-handler mode, left as it is
    if (__wgetmainargs(&count, &wide, &environment, 0, &startInfo) < 0 || wide == nullptr)
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
    return arguments;
}

namespace {

// The console's state as found, put back at exit: the code page and the mode
// belong to the console window, which outlives this program.
UINT originalOutputCodePage = 0;
HANDLE errorConsole = INVALID_HANDLE_VALUE;
DWORD originalErrorMode = 0;
bool errorShowsEscapes = false;

void RestoreConsole()
{
    if (originalOutputCodePage != 0) SetConsoleOutputCP(originalOutputCodePage);
    if (errorConsole != INVALID_HANDLE_VALUE) SetConsoleMode(errorConsole, originalErrorMode);
}

bool IsConsole(DWORD which, DWORD& mode)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

void PrepareStandardStreams()
{
    // In text mode the C runtime writes CR LF for every LF; transcripts must be
    // the same bytes as on Linux.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);

    DWORD outputMode = 0, errorMode = 0;
    const bool outputConsole = IsConsole(STD_OUTPUT_HANDLE, outputMode);
    const bool errorIsConsole = IsConsole(STD_ERROR_HANDLE, errorMode);
    if (outputConsole || errorIsConsole) {
        originalOutputCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
    if (errorIsConsole) {
        errorConsole = GetStdHandle(STD_ERROR_HANDLE);
        originalErrorMode = errorMode;
        // Consoles before Windows 10 lack escape sequences: no progress line.
        errorShowsEscapes = SetConsoleMode(errorConsole, errorMode | ENABLE_PROCESSED_OUTPUT |
                                                             ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    if (originalOutputCodePage != 0 || errorConsole != INVALID_HANDLE_VALUE) std::atexit(RestoreConsole);
}

bool StandardErrorIsTerminal()
{
    return errorShowsEscapes;
}

namespace {

std::atomic<void (*)()> interruptHandler{nullptr};

// Called by the system on a thread of its own.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;  // closing the console or logging off ends the program
    if (auto handler = interruptHandler.load()) handler();
    return TRUE;
}

}  // namespace

void CatchInterrupt(void (*handler)())
{
    interruptHandler.store(handler);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void StopCatchingInterrupt()
{
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    interruptHandler.store(nullptr);
}

void WriteErrorAndExit(const char* text, std::size_t length, int code)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
    _exit(code);
}

}  // namespace kalmira::platform
