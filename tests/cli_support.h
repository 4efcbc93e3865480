// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// kalmira-calc run as a user runs it, for the command-line tests.

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace kalmira::test {

struct Outcome {
    std::string out;
    int exitCode;
};

// Runs the tool with arguments already quoted for the shell. `redirect`
// says what the pipe reads (standard output unless it redirects), `environment`
// is a list of VARIABLE=VALUE words for the tool.
inline Outcome RunCalc(const std::string& arguments, const std::string& redirect = "2>/dev/null",
                       const std::string& environment = "")
{
    const std::string command =
        "env " + environment + " '" + std::string(KALMIRA_CALC) + "' " + arguments + " " + redirect;
    Outcome o{"", -1};
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return o;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) o.out.append(buffer, n);
    const int status = pclose(pipe);
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}

}  // namespace kalmira::test
