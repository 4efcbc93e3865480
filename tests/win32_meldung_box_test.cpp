// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own message box on Windows: a long refusal in one line, the
// box at most half the screen wide, longer texts wrapped within that, the
// stop icon for errors, Enter and Escape close it. Each box is read and
// closed by a timer firing inside its own message loop, so none waits for a
// hand.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "win32/boxes.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "window/event_handler.h"

using namespace kalmira;

namespace {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    bool stopIcon = false;
    bool ownerEnabled = true;
    int width = 0;        // the whole box's
    int textWidth = 0;    // the text control's
    int textHeight = 0;   // the text control's
    int lineHeight = 0;   // of the text control's font
    int screenWidth = 0;  // the work area's
    bool closedByKey = true;
};

std::vector<SeenBox> seen;
HWND owner = nullptr;
// The key each box is closed with, in turn: Enter, then Escape.
UINT closingKeys[] = {VK_RETURN, VK_ESCAPE};

SeenBox Read(HWND box)
{
    SeenBox read;
    wchar_t text[1024] = {};
    GetWindowTextW(box, text, 1024);
    read.caption = text;
    read.ownerEnabled = IsWindowEnabled(owner) != FALSE;
    RECT place;
    GetWindowRect(box, &place);
    read.width = place.right - place.left;
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &screen);
    read.screenWidth = screen.rcWork.right - screen.rcWork.left;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (std::wstring(className) != L"Static") continue;
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            read.stopIcon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
            continue;
        }
        GetWindowTextW(child, text, 1024);
        read.text = text;
        RECT area;
        GetClientRect(child, &area);
        read.textWidth = area.right;
        read.textHeight = area.bottom;
        const HDC dc = GetDC(child);
        const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        TEXTMETRICW metrics;
        GetTextMetricsW(dc, &metrics);
        read.lineHeight = metrics.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(child, dc);
    }
    return read;
}

// The first time a box is met: read, then its key pressed on the focused
// button. Met again, the key did not close it: closed with OK instead.
BOOL CALLBACK ReadAndPressKey(HWND box, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(box, className, 16);
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(box)) return TRUE;
    if (GetPropW(box, L"Seen") != nullptr) {
        seen.back().closedByKey = false;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    SetPropW(box, L"Seen", box);
    seen.push_back(Read(box));
    const UINT key = closingKeys[(seen.size() - 1) % 2];
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
    return TRUE;
}

void CALLBACK Inspect(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), ReadAndPressKey, 0);
}

class Win32MeldungBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(',');
        window = std::make_unique<MainWindow>();
        window->Show(SW_SHOWNORMAL);
        InstallMessageBoxes(window->Handle());
        owner = window->Handle();
        seen.clear();
    }
    void TearDown() override
    {
        window.reset();
        SetMeldungSink(nullptr);
        SetErrorBoxSink(nullptr);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    std::unique_ptr<MainWindow> window;
};

// The hypergeometric refusal as the run gives it for N = 10 below M = 30
// (distributions/UDiskrVerteilungen.cpp), 87 characters: in the system's
// box it wrapped into three lines of about 270 pixels.
TEST_F(Win32MeldungBoxTest, ALongRefusalInOneLineAtMostHalfTheScreenWide)
{
    const char* refusal =
        "M=30  N=10  n=5  k=3#13(M >= k) und (NGr - M >= n - k) und (NGr >= n) nicht beachtet";
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Inspect);
    Meldung(refusal);
    ShowErrorBox("Gleitkommadivision durch Null");
    KillTimer(nullptr, timer);

    ASSERT_EQ(seen.size(), 2u);
    const SeenBox& box = seen[0];
    EXPECT_EQ(box.caption, L"kalmira_win32_window_tests");
    EXPECT_EQ(box.text, WideFromCp1252(refusal));
    EXPECT_FALSE(box.stopIcon);
    EXPECT_GT(box.lineHeight, 0);
    EXPECT_LT(box.textHeight, 2 * box.lineHeight) << "more than one line";
    EXPECT_LE(box.width, box.screenWidth / 2);
    EXPECT_FALSE(box.ownerEnabled);
    EXPECT_TRUE(box.closedByKey) << "Enter";
    // The error box: the stop icon, the text with its full stop.
    EXPECT_EQ(seen[1].text, L"Gleitkommadivision durch Null.");
    EXPECT_TRUE(seen[1].stopIcon);
    EXPECT_LT(seen[1].textHeight, 2 * seen[1].lineHeight);
    EXPECT_TRUE(seen[1].closedByKey) << "Escape";
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
}

// A text longer than half the screen holds wraps there: the box stays at
// most half the screen wide and grows in height, its line breaks kept.
TEST_F(Win32MeldungBoxTest, ALongerTextWrapsWithinHalfTheScreen)
{
    std::string text;
    for (int i = 0; i < 12; ++i) text += "Ein sehr langer Satz, der nicht in eine Zeile passt. ";
    text += "\nUnd eine zweite Zeile.";
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Inspect);
    Meldung(text);
    KillTimer(nullptr, timer);

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_LE(seen[0].width, seen[0].screenWidth / 2);
    EXPECT_GE(seen[0].textHeight, 3 * seen[0].lineHeight);
    EXPECT_TRUE(seen[0].closedByKey);
}

}  // namespace
