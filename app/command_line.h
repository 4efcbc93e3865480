// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The options that print instead of opening the window: --help (or -h) and
// --version. Answered before the toolkit starts, so they work without a
// graphical session.

#include <optional>

namespace kalmira {

// When the command line holds --help, -h or --version: prints the usage or
// the version to standard output and returns the exit code (0, or 1 when
// the output could not be written). Otherwise nothing: the window opens.
std::optional<int> AnswerInformationOption(int argc, const char* const* argv);

}  // namespace kalmira
