// SPDX-License-Identifier: GPL-3.0-or-later
// kalmira.exe: start-up, the message loop and shutdown of the window on
// Windows.
#include <windows.h>

#include <commctrl.h>  // after windows.h, whose types it uses

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "encoding/codepage.h"
#include "numbertext/decimal_separator.h"
#include "platform/platform.h"
#include "run/error_box_text.h"
#include "run/fields.h"
#include "win32/boxes.h"
#include "win32/calculation_runner.h"
#include "win32/companion_window.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "x87/fpu_setting.h"

namespace {

using namespace kalmira;

// The show state: what the launcher handed over (a shortcut's "Run:
// maximized"), unless the command line asks for one as the window on Linux
// takes it: "--maximized", or "--minimized" / "-iconic". Anything else is
// ignored; the program has no options of its own.
int RequestedShowCommand(int handedOver)
{
    int command = handedOver;
    for (const std::string& argument : platform::Utf8Arguments(0, nullptr)) {
        if (argument == "--maximized")
            command = SW_SHOWMAXIMIZED;
        else if (argument == "--minimized" || argument == "-iconic")
            command = SW_SHOWMINIMIZED;
    }
    return command;
}

// For the desktop test: with KALMIRA_READOUTS naming a file, the read-outs'
// texts go there as the window closes, one "FIELD=TEXT" line each in the
// order the run writes them, as kalmira-calc prints them.
void WriteReadOutsOnClose(MainWindow& window)
{
    const wchar_t* path = _wgetenv(L"KALMIRA_READOUTS");
    if (path == nullptr || *path == L'\0') return;
    window.SetOnDestroy([&window, file = std::wstring(path)] {
        std::string lines;
        for (const FieldFacts& facts : kResultFields) {
            wchar_t text[256] = {};
            GetWindowTextW(window.Edit(facts.field), text, 256);
            lines += std::string(facts.name) + "=" + Utf8FromCp1252(Cp1252FromWide(text)) + "\n";
        }
        if (FILE* out = _wfopen(file.c_str(), L"wb")) {
            std::fwrite(lines.data(), 1, lines.size(), out);
            std::fclose(out);
        }
    });
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand)
{
    // 1. The floating-point setting and the decimal separator.
    EstablishFloatingPointSetting();
    SetDecimalSeparator(kWindowSeparator);
    // 2. The system's controls the window uses beside its own.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // COM for the screen readers' requests (win32/accessibility.h) and the
    // shell's; without it the window works, unheard.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));

    // 3. The window, 4. the boxes owned by it.
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>();
    } catch (...) {
        MessageBoxW(nullptr, WideFromCp1252(ErrorMessage(std::current_exception())).c_str(),
                    WideFromCp1252(kStartupErrorCaption).c_str(), MB_OK | MB_ICONSTOP);
        return 1;
    }
    InstallMessageBoxes(window->Handle());
    WriteReadOutsOnClose(*window);
    // "Tabelle und Diagramm" of each group, made when first opened.
    auto companions = std::make_unique<Companions>(*window);
    window->SetCompanionHooks({[&companions](FieldGroup group) { companions->Open(group); },
                               [&companions](Field field) { companions->FieldChanged(field); },
                               [&companions](MSG& message) { return companions->PreTranslate(message); }});

    // 5. Shown with the focus on "S t a r t", 6. the message loop; closing the
    // window ends it, and a run still going is stopped before the window goes.
    window->Show(RequestedShowCommand(showCommand));
    const int code = RunMessageLoop(*window);
    window->SetCompanionHooks({});
    companions.reset();
    window.reset();
    if (com) CoUninitialize();
    return code;
}
