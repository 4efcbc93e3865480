// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/meldung_box.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "win32/look.h"

namespace kalmira {

namespace {

// The layout's lengths at 96 dpi, as the Qt window's box has them: margins
// of 16 (12 below the button), 16 between the text and the button.
constexpr int kMargin = 16;
constexpr int kBottomMargin = 12;
constexpr int kSpacing = 16;
constexpr int kIconGap = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonPadding = 10;  // above and below the button's caption, together

constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFOREGROUND;

struct BoxContent {
    const std::wstring& title;
    const std::wstring& text;
    BoxIcon icon;
    HWND owner;
    HFONT font = nullptr;  // made for the box, gone with it
};

HFONT MessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

// The text's size in `font`: its widest line, its lines' height; within
// `width`, wrapped at words, where that is given.
SIZE TextSize(HWND box, HFONT font, const std::wstring& text, int width = 0)
{
    const HDC dc = GetDC(box);
    const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    RECT area{0, 0, width > 0 ? width : SHRT_MAX, 0};
    UINT format = DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_LEFT;
    if (width > 0) format |= DT_WORDBREAK;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    return {area.right - area.left, area.bottom - area.top};
}

HWND MakeChild(HWND box, const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, HFONT font)
{
    const HWND child = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                       GetModuleHandleW(nullptr), nullptr);
    if (child != nullptr && font != nullptr)
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// Makes the box's controls and sizes it round them, centred on the screen.
void LayOut(HWND box, BoxContent& content)
{
    const int dpi = DpiOf(content.owner != nullptr ? content.owner : box);
    const auto scaled = [dpi](int length) { return ScaledToDpi(length, dpi); };
    content.font = MessageFont();
    SetWindowTextW(box, content.title.c_str());

    // 1. The screen, half of which the box may take.
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(
        MonitorFromWindow(content.owner != nullptr ? content.owner : box, MONITOR_DEFAULTTOPRIMARY), &screen);
    const RECT& work = screen.rcWork;
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, kBoxStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int frameWidth = frame.right - frame.left;

    // 2. The icon and the text: one line as wide as the widest, within what
    // half the screen leaves.
    const bool withIcon = content.icon == BoxIcon::Stop;
    const int iconSize = GetSystemMetrics(SM_CXICON);
    const int besideText = 2 * scaled(kMargin) + (withIcon ? iconSize + scaled(kIconGap) : 0);
    const int roomForText =
        std::max(static_cast<int>(work.right - work.left) / 2 - frameWidth - besideText, scaled(100));
    SIZE text = TextSize(box, content.font, content.text);
    text.cx += 2;  // the static control's own room round its text
    if (text.cx > roomForText) {
        text = TextSize(box, content.font, content.text, roomForText);
        text.cx = roomForText;
    }

    // 3. The button, centred below.
    const SIZE caption = TextSize(box, content.font, L"OK");
    const int buttonWidth =
        std::max(scaled(kButtonWidth), static_cast<int>(caption.cx) + scaled(2 * kButtonPadding));
    const int buttonHeight = caption.cy + scaled(kButtonPadding) + 4;
    const int rowHeight = std::max(static_cast<int>(text.cy), withIcon ? iconSize : 0);
    const int width = std::max(besideText + static_cast<int>(text.cx), buttonWidth + 2 * scaled(kMargin));
    const int height = scaled(kMargin) + rowHeight + scaled(kSpacing) + buttonHeight + scaled(kBottomMargin);

    int left = scaled(kMargin);
    if (withIcon) {
        const HWND icon = MakeChild(box, L"STATIC", nullptr, SS_ICON, -1, nullptr);
        SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_HAND)), 0);
        SetWindowPos(icon, nullptr, left, scaled(kMargin) + (rowHeight - iconSize) / 2, iconSize, iconSize,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        left += iconSize + scaled(kIconGap);
    }
    const HWND shown =
        MakeChild(box, L"STATIC", content.text.c_str(), SS_LEFT | SS_NOPREFIX, -1, content.font);
    SetWindowPos(shown, nullptr, left, scaled(kMargin) + (rowHeight - text.cy) / 2, text.cx, text.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const HWND ok =
        MakeChild(box, L"BUTTON", L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, content.font);
    SetWindowPos(ok, nullptr, (width - buttonWidth) / 2, height - scaled(kBottomMargin) - buttonHeight,
                 buttonWidth, buttonHeight, SWP_NOZORDER | SWP_NOACTIVATE);

    // 4. The box round them, centred on the screen.
    RECT outer{0, 0, width, height};
    AdjustWindowRectEx(&outer, kBoxStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = outer.bottom - outer.top;
    SetWindowPos(box, nullptr, work.left + (work.right - work.left - outerWidth) / 2,
                 work.top + (work.bottom - work.top - outerHeight) / 2, outerWidth, outerHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetFocus(ok);
}

INT_PTR CALLBACK BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_INITDIALOG: {
            auto* content = reinterpret_cast<BoxContent*>(lParam);
            SetWindowLongPtrW(box, DWLP_USER, lParam);
            LayOut(box, *content);
            return FALSE;  // the focus is set: on OK
        }
        case WM_COMMAND:
            // OK, Enter (the default button) and Escape (IDCANCEL) all close it.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(box, IDOK);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(box, IDOK);
            return TRUE;
        case WM_DESTROY:
            if (auto* content = reinterpret_cast<BoxContent*>(GetWindowLongPtrW(box, DWLP_USER))) {
                if (content->font != nullptr) DeleteObject(content->font);
                content->font = nullptr;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void ShowMeldungBox(HWND owner, const std::wstring& title, const std::wstring& text, BoxIcon icon)
{
    // A template with no controls (they are made as the box opens, sized to
    // the text), no menu, the dialog class, an empty title. DWORD-aligned.
    std::vector<DWORD> storage(16, 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(storage.data());
    dialog->style = kBoxStyle;
    dialog->dwExtendedStyle = WS_EX_DLGMODALFRAME;
    dialog->cdit = 0;
    dialog->cx = 100;
    dialog->cy = 50;
    BoxContent content{title, text, icon, owner};
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog, owner, BoxProc,
                            reinterpret_cast<LPARAM>(&content));
}

}  // namespace kalmira
