// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's errors in the program's language: the C library's own texts
// (strerror) follow the locale and are English on most systems, the rest of
// every message German.

#include <string>

namespace kalmira {

// The German text (Windows-1252, no final period) of an errno value met
// while writing output or a file: a full disk or quota, a closed pipe or
// connection, a device fault, a missing permission, a read-only file system,
// a file too large, a closed or unwritable descriptor, and the errors of
// names and paths. Any other value: "Systemfehler N".
std::string SystemErrorText(int errorNumber);

}  // namespace kalmira
