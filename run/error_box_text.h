// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the error box shows for an error. The window and kalmira-calc both
// turn every error that ends a run or a handler into text here, so the two
// always say the same.

#include <exception>
#include <string>

namespace kalmira {

// The message of an allocation failure (ASCII, so the same in every code).
inline constexpr char kOutOfMemoryMessage[] = "Zu wenig Arbeitsspeicher";

// The message (Windows-1252) of an error that left a run or a handler:
//  - the program's own errors: their message;
//  - an allocation failure: kOutOfMemoryMessage;
//  - any other standard exception: its text, which the C library writes in
//    the locale's character set (UTF-8 on today's systems), converted to
//    Windows-1252 ("?" for what the code page lacks);
//  - anything else: "Unbekannter Fehler".
// `error` must not be null.
std::string ErrorMessage(const std::exception_ptr& error);

// The message with "." appended when its last character, as an unsigned
// Windows-1252 byte, comes after "." (letters, digits, umlauts...); messages
// ending in ".", " ", "'", ")", "!", "," or "-" stay as they are.
std::string ErrorBoxText(const std::string& message);

// ErrorBoxText(ErrorMessage(error)).
std::string ErrorBoxTextOf(const std::exception_ptr& error);

// The caption of the box for an error while the window is being built,
// before any handler runs; the program then ends with exit code 1.
inline constexpr const char* kStartupErrorCaption = "Anwendungsfehler";

}  // namespace kalmira
