// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The box in which the program's messages show (Meldung's and the error
// box's), a dialog of the program's own: the system's message box wraps its
// text at about 270 pixels and cannot be told another width, so a run's long
// refusal would fill a narrow, tall box. As the Qt window's box: the text in
// the desktop's message-box font, one line as wide as its longest, up to
// half the screen's width for the whole box (beyond that it wraps, its line
// breaks kept); the stop icon before an error; one "OK" button, which Enter
// and Escape press too; centred on the screen; modal to its owner.

#include <windows.h>

#include <string>

namespace kalmira {

enum class BoxIcon { None, Stop };

// Shows the box, captioned `title`, and returns when it is closed. It
// disables `owner` while it is open, as the system's boxes do.
void ShowMeldungBox(HWND owner, const std::wstring& title, const std::wstring& text, BoxIcon icon);

}  // namespace kalmira
