// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the error box shows for an error's message.

#include <string>

namespace kalmira {

// The message with "." appended when its last character, as an unsigned
// Windows-1252 byte, comes after "." (letters, digits, umlauts...); messages
// ending in ".", " ", "'", ")", "!", "," or "-" stay as they are.
std::string ErrorBoxText(const std::string& message);

}  // namespace kalmira
