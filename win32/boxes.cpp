// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/boxes.h"

#include "common/meldung.h"
#include "run/run_life_cycle.h"
#include "win32/application_title.h"
#include "win32/meldung_box.h"
#include "win32/native_text.h"
#include "window/event_handler.h"

namespace kalmira {

namespace {

void ShowBox(const std::wstring& title, HWND owner, const std::string& text, BoxIcon icon)
{
    if (ShowingBoxOfARun() && owner != nullptr) {
        // The box disables its owner before its own message loop starts; this
        // arrives in that loop and undoes it.
        PostMessageW(owner, kEnableAgain, 0, 0);
    }
    ShowMeldungBox(owner, title, WideFromCp1252(text), icon);
}

BOOL CALLBACK CloseIfOwnedBy(HWND window, LPARAM owner)
{
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // The boxes are dialogs of the system's dialog class.
    if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner) && std::wstring(className) == L"#32770")
        PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

}  // namespace

void InstallMessageBoxes(HWND owner)
{
    const std::wstring title = ApplicationTitle();
    SetMeldungSink([title, owner](const std::string& text) { ShowBox(title, owner, text, BoxIcon::None); });
    SetErrorBoxSink([title, owner](const std::string& text) { ShowBox(title, owner, text, BoxIcon::Stop); });
}

void CloseBoxesOwnedBy(HWND owner)
{
    EnumThreadWindows(GetCurrentThreadId(), CloseIfOwnedBy, reinterpret_cast<LPARAM>(owner));
}

}  // namespace kalmira
