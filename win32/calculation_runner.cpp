// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/calculation_runner.h"

#include <commctrl.h>

#include <memory>
#include <string>

#include "form/main_form.h"
#include "win32/application_title.h"
#include "win32/boxes.h"
#include "win32/look.h"
#include "win32/native_text.h"
#include "window/event_handler.h"

namespace kalmira {

namespace {

constexpr UINT kRunCall = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
constexpr int kProgressSteps = 1000;
constexpr wchar_t kProgressClass[] = L"KalmiraProgress";

// The one runner whose run is going; the hook on the boxes' loops asks it.
CalculationRunner* running = nullptr;

// The call a kRunCall message hands over, performed once.
void Perform(LPARAM handed)
{
    const std::unique_ptr<std::function<void()>> perform(reinterpret_cast<std::function<void()>*>(handed));
    (*perform)();
}

std::wstring WindowText(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsInput(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST && message != WM_SYSKEYDOWN &&
            message != WM_SYSKEYUP && message != WM_SYSCHAR) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEMOVE);
}

// The boxes of a run have message loops of their own; input to the window
// that arrives there is held back as in the window's loop.
LRESULT CALLBACK BoxInputHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code >= 0 && running != nullptr && running->HoldsBack(*reinterpret_cast<const MSG*>(lParam)))
        return TRUE;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK ProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* runner = reinterpret_cast<CalculationRunner*>(GetWindowLongPtrW(dialog, GWLP_USERDATA));
    switch (message) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL && runner != nullptr) runner->Cancel();
            return 0;
        case WM_CLOSE:
            // The dialog's close button is its Abbrechen; the runner removes it.
            if (runner != nullptr) runner->Cancel();
            return 0;
        default:
            return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

}  // namespace

std::string CalculationRunner::WindowFields::Text(Field field) const
{
    return Cp1252FromWide(WindowText(edits[static_cast<std::size_t>(field)]));
}

void CalculationRunner::WindowFields::SetText(Field field, const std::string& text)
{
    SetWindowTextW(edits[static_cast<std::size_t>(field)], WideFromCp1252(text).c_str());
}

CalculationRunner::CalculationRunner(HWND fieldsWindow, const FieldEdits& fieldEdits)
    : window(fieldsWindow), fields(fieldEdits)
{
}

CalculationRunner::~CalculationRunner()
{
    life.StopAndWait();
}

// Calls reach the window's thread as a message posted to the window.
bool CalculationRunner::Post(std::function<void()> perform)
{
    auto* handed = new std::function<void()>(std::move(perform));
    if (!PostMessageW(window, kRunCall, 0, reinterpret_cast<LPARAM>(handed))) {
        delete handed;  // the window is gone: nobody will perform it
        return false;
    }
    return true;
}

void CalculationRunner::RunBegan()
{
    running = this;
    boxInputHook = SetWindowsHookExW(WH_MSGFILTER, BoxInputHook, nullptr, GetCurrentThreadId());
    SetTimer(window, kProgressTimer, 50, nullptr);
}

void CalculationRunner::RunOver()
{
    KillTimer(window, kProgressTimer);
    if (boxInputHook != nullptr) UnhookWindowsHookEx(boxInputHook);
    boxInputHook = nullptr;
    if (running == this) running = nullptr;
    if (progress != nullptr) DestroyWindow(progress);
    progress = nullptr;
}

void CalculationRunner::ShowProgress(double fraction)
{
    if (progress == nullptr) MakeProgressDialog();
    SendDlgItemMessageW(progress, 1, PBM_SETPOS, static_cast<WPARAM>(fraction * kProgressSteps), 0);
    if (!IsWindowVisible(progress)) ShowWindow(progress, SW_SHOWNA);
}

void CalculationRunner::HideProgress()
{
    if (progress != nullptr) ShowWindow(progress, SW_HIDE);
}

void CalculationRunner::ShowErrorBox(const std::string& message)
{
    kalmira::ShowErrorBox(message);
}

void CalculationRunner::CloseRunBoxes()
{
    CloseBoxesOwnedBy(window);
}

void CalculationRunner::MakeProgressDialog()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass{};
    if (!GetClassInfoW(instance, kProgressClass, &windowClass)) {
        windowClass.lpfnWndProc = ProgressProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kProgressClass;
        RegisterClassW(&windowClass);
    }
    // Not modal: the window is kept from input by HoldsBack anyway, and a
    // disabled window could not be closed, where closing is to end the
    // program at once. Drawn in the form's font, scaled as the window is.
    const int dpi = DpiOf(window);
    const auto scaled = [dpi](int length) { return ScaledToDpi(length, dpi); };
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, scaled(340), scaled(112)};
    AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT owner{};
    GetWindowRect(window, &owner);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // It never takes the keys from the window (Escape there stops the run);
    // Abbrechen is for the mouse.
    progress = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_NOACTIVATE, kProgressClass,
                               ApplicationTitle().c_str(), style, (owner.left + owner.right - width) / 2,
                               (owner.top + owner.bottom - height) / 2, width, height, window, nullptr,
                               instance, nullptr);
    SetWindowLongPtrW(progress, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const auto font = reinterpret_cast<WPARAM>(NativeFont(MainForm().form.font, dpi));
    const HWND text =
        CreateWindowExW(0, L"STATIC", WideFromUtf8(kProgressText).c_str(), WS_CHILD | WS_VISIBLE, scaled(12),
                        scaled(12), scaled(316), scaled(20), progress, nullptr, instance, nullptr);
    const HWND bar =
        CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, scaled(12), scaled(38), scaled(316),
                        scaled(18), progress, reinterpret_cast<HMENU>(1), instance, nullptr);
    SendMessageW(bar, PBM_SETRANGE32, 0, kProgressSteps);
    const HWND cancel = CreateWindowExW(0, L"BUTTON", WideFromUtf8(kProgressCancel).c_str(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, scaled(240),
                                        scaled(72), scaled(88), scaled(28), progress,
                                        reinterpret_cast<HMENU>(IDCANCEL), instance, nullptr);
    for (HWND control : {text, cancel}) SendMessageW(control, WM_SETFONT, font, FALSE);
}

bool CalculationRunner::HoldsBack(const MSG& message)
{
    if (!life.Running() || !IsInput(message.message)) return false;
    const bool escape = message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE;
    if (message.hwnd == window || IsChild(window, message.hwnd)) {
        // Before the progress dialog is up, Escape stops the run too.
        if (escape) life.Cancel();
        return true;
    }
    if (progress != nullptr && (message.hwnd == progress || IsChild(progress, message.hwnd)) && escape) {
        life.Cancel();
        return true;
    }
    return false;
}

bool CalculationRunner::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case kRunCall:
            Perform(lParam);
            return true;
        case WM_TIMER:
            if (wParam != kProgressTimer) return false;
            life.UpdateProgress();
            return true;
        default:
            return false;
    }
}

}  // namespace kalmira
