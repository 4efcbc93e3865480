// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The argument of --sep: one character that can serve as the decimal
// separator of the number texts.

#include <string>
#include <string_view>
#include <variant>

namespace kalmira {

// The separator as a Windows-1252 byte, or why the argument (UTF-8) cannot be
// one: not exactly one character, a character outside the code page, "?"
// (which the arguments' characters outside the code page become), or one
// that already means something in a number text or cannot be told apart from
// its surroundings (digits, blanks, the soft hyphen and other control or
// space characters, "+", "-", "E", "e", "#", "$").
std::variant<char, std::string> SeparatorFromArgument(std::string_view utf8);

}  // namespace kalmira
