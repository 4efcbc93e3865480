// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cstdio>
#include <string_view>

namespace kalmira {

namespace {

constexpr const char* kUsage =
    "Usage: kalmira [--maximized | --minimized | -iconic] [Qt options]\n"
    "       kalmira --help | --version\n"
    "\n"
    "Opens the window of Kalmira, the calculator for six probability\n"
    "distributions (binomial, hypergeometric, Poisson, geometric, normal and\n"
    "exponential), with German texts. Its menu has Tabelle und Diagramm for\n"
    "each distribution, Ergebnisse kopieren and the help page (F1).\n"
    "\n"
    "  --maximized           open the window maximised\n"
    "  --minimized, -iconic  open the window minimised\n"
    "  --help                this text\n"
    "  --version             the program's version\n"
    "\n"
    "The same calculation on the command line: kalmira-calc (kalmira-calc --help).\n";

int Print(const char* text)
{
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

}  // namespace

std::optional<int> AnswerInformationOption(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") return Print(kUsage);
        if (argument == "--version") return Print("kalmira " KALMIRA_VERSION "\n");
    }
    return std::nullopt;
}

}  // namespace kalmira
