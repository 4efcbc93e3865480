// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Everything that differs between Linux and Windows, in one place: the
// command line, the standard streams and the console, and Ctrl+C. posix.cpp and windows.cpp implement it; the
// build compiles the one for its target, so no other file needs to ask which system it runs on.

#include <cstddef>
#include <string>
#include <vector>

namespace kalmira::platform {

// The program's arguments after its name, as UTF-8 texts. Linux passes the
// bytes as typed; Windows hands a program its arguments in the ANSI code page,
// so there they are read from the wide command line instead.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Standard output and error carry exactly the bytes written (no CR added
// before LF), and a console shows them as UTF-8 and understands the escape
// sequences that redraw the progress line. What is changed on the console is
// put back when the program exits.
// Writing to a closed pipe or beyond the file size limit fails like any other
// write (Linux would end the program by SIGPIPE or SIGXFSZ).
void PrepareStandardStreams();

// Whether standard error is a terminal a person watches, able to show the
// progress line (after PrepareStandardStreams).
bool StandardErrorIsTerminal();

// Ctrl+C (and on Windows Ctrl+Break) calls `handler` instead of ending the
// program, until StopCatchingInterrupt. The handler runs in a signal handler
// or on a thread of its own: it may only touch atomics.
void CatchInterrupt(void (*handler)());
void StopCatchingInterrupt();

// Writes `text` to standard error in one system call and ends the program with
// `code` at once, running nothing else: safe in an interrupt handler, also
// while the main thread is stuck in a write nobody reads.
[[noreturn]] void WriteErrorAndExit(const char* text, std::size_t length, int code);

}  // namespace kalmira::platform
