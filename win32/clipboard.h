// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's clipboard as text, for both windows: what a paste reads and
// what a copy writes (UTF-16, CF_UNICODETEXT).

#include <windows.h>

#include <string>

namespace kalmira {

// The clipboard's text, or "" where it holds none or cannot be opened.
std::wstring ClipboardText(HWND owner);
// Puts text on the clipboard; where the system refuses, nothing changes.
void SetClipboardText(HWND owner, const std::wstring& text);

}  // namespace kalmira
