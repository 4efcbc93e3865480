// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Texts cross between the core's Windows-1252 and the system's UTF-16 here.
// One character the user sees is one byte of the core's text, so error
// positions match what the field shows.

#include <string>
#include <string_view>

namespace kalmira {

std::wstring WideFromCp1252(std::string_view text);

// A character outside the code page, a surrogate pair included, becomes one
// "?".
std::string Cp1252FromWide(std::wstring_view text);

// The layout's texts (UTF-8) as the system shows them.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace kalmira
