// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/look.h"

#include <map>
#include <string>
#include <tuple>

#include "win32/native_text.h"

namespace kalmira {

int ScaledToDpi(int length, int dpi)
{
    return MulDiv(length, dpi, 96);
}

int DpiOf(HWND window)
{
    // Looked up rather than imported: older systems lack it, and the program
    // must still start there.
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) return static_cast<int>(dpi);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HFONT NativeFont(const Font& font, int dpi)
{
    static std::map<std::tuple<std::string_view, int, FontStyle>, HFONT> made;
    const int pixels = ScaledToDpi(font.pixels, dpi);
    HFONT& handle = made[{font.face, pixels, font.style}];
    if (handle == nullptr) {
        const std::wstring face = WideFromUtf8(font.face);
        // The Symbol face has its own character set; asked for with any other,
        // the font mapper would pick a text face instead.
        const DWORD charset = font.face == "Symbol" ? SYMBOL_CHARSET : DEFAULT_CHARSET;
        handle = CreateFontW(-pixels, 0, 0, 0, font.style == FontStyle::Bold ? FW_BOLD : FW_NORMAL, FALSE,
                             FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, face.c_str());
    }
    return handle;
}

COLORREF NativeColour(Colour colour)
{
    if (const auto rgb = ColourValue(colour)) return RGB(rgb->red, rgb->green, rgb->blue);
    return GetSysColor(COLOR_WINDOW);
}

HBRUSH SolidBrushOf(COLORREF colour)
{
    static std::map<COLORREF, HBRUSH> made;
    HBRUSH& brush = made[colour];
    if (brush == nullptr) brush = CreateSolidBrush(colour);
    return brush;
}

}  // namespace kalmira
