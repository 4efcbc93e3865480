// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Windows smaller than its form: the wheel scrolls it, and the
// control that gets the focus comes into view, as in the Qt window.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "numbertext/decimal_separator.h"
#include "win32/main_window.h"
#include "win32/scrolling.h"
#include "window/event_handler.h"

using namespace kalmira;

namespace {

// Where the view goes, worked out by hand from the rule: nothing moves while
// the stretch and its margins show; else just far enough; centred where they
// do not fit.
TEST(Win32Scrolling, PositionShowing)
{
    const struct {
        const char* name;
        int position, page, start, end, margin, expected;
    } rows[] = {
        {"shows already", 0, 300, 100, 150, 50, 0},
        {"below the view: its bottom margin at the view's bottom", 0, 300, 400, 450, 50, 500 - 300},
        {"above the view: its top margin at the view's top", 400, 300, 100, 150, 50, 50},
        {"wider than the view with its margins: centred", 0, 100, 100, 200, 50, 150 - 50},
        {"near the top: before the content's start, which the bar does not go to", 100, 300, 20, 60, 50, -30},
    };
    for (const auto& row : rows)
        EXPECT_EQ(PositionShowing(row.position, row.page, row.start, row.end, row.margin), row.expected)
            << row.name;
}

void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PressTab(bool shift)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(state);
    const HWND target = GetFocus();
    SendMessageW(target, WM_KEYDOWN, VK_TAB, 1);
    SendMessageW(target, WM_KEYUP, VK_TAB, 0xC0000001);
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
}

class Win32ScrollingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(',');
        SetErrorBoxSink([this](const std::string& text) { errorBoxes.push_back(text); });
        window = std::make_unique<MainWindow>();
        window->Show(SW_SHOWNORMAL);
        Pump();
    }
    void TearDown() override
    {
        window.reset();
        SetErrorBoxSink(nullptr);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    void MakeSmall()
    {
        SetWindowPos(window->Handle(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
        Pump();
    }
    // Whether the control lies wholly in the part of the window that shows
    // the form (scroll bars excluded).
    bool InView(HWND control) const
    {
        RECT shown, place;
        GetClientRect(window->Handle(), &shown);
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&place), 2);
        return place.left >= shown.left && place.top >= shown.top && place.right <= shown.right &&
               place.bottom <= shown.bottom;
    }
    // Where the client area lies: minus the bars' positions.
    POINT ClientAreaAt() const
    {
        RECT place;
        GetWindowRect(window->ClientArea(), &place);
        MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&place), 2);
        return {place.left, place.top};
    }

    std::vector<std::string> meldungen;
    std::vector<std::string> errorBoxes;
    ScopedMeldungSink meldungSink{[this](const std::string& text) { meldungen.push_back(text); }};
    std::unique_ptr<MainWindow> window;
};

// Round the whole tab chain, both ways, in a window of 400 x 300: every
// control reached shows.
TEST_F(Win32ScrollingTest, TheFocusedControlComesIntoView)
{
    MakeSmall();
    ASSERT_FALSE(InView(window->Control("Edit_ExpoFxLambdaErg")));
    for (const bool backwards : {false, true}) {
        SetFocus(window->StartButton());
        for (int press = 0; press < 31; ++press) {
            PressTab(backwards);
            const HWND focused = GetFocus();
            ASSERT_NE(focused, nullptr);
            EXPECT_TRUE(InView(focused)) << "press " << press << (backwards ? " backwards" : "");
        }
    }
    EXPECT_TRUE(meldungen.empty());
    EXPECT_TRUE(errorBoxes.empty());
}

// At 200 % the form is twice the window's size: "S t a r t", at its bottom
// right, shows as the window does.
TEST_F(Win32ScrollingTest, StartShowsWhenTheWindowShows)
{
    window->ScaleTo(192);
    SetFocus(nullptr);
    Pump();
    window->Show(SW_SHOWNORMAL);
    Pump();
    ASSERT_EQ(GetFocus(), window->StartButton());
    EXPECT_TRUE(InView(window->StartButton()));
}

// A notch of the wheel: the system's lines (Windows' and Wine's default 3) of
// 16 pixels; turned towards the user the view goes down, tilted right it goes
// right, and back.
TEST_F(Win32ScrollingTest, TheWheelMovesTheView)
{
    MakeSmall();
    SetFocus(window->Edit(Field::Edit_n_BinVert));
    Pump();
    const POINT before = ClientAreaAt();
    UINT lines = 0, characters = 0;
    SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    SystemParametersInfoW(SPI_GETWHEELSCROLLCHARS, 0, &characters, 0);
    ASSERT_GT(lines, 0u);
    ASSERT_GT(characters, 0u);
    const HWND focused = GetFocus();
    SendMessageW(focused, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(50, 50));
    EXPECT_EQ(ClientAreaAt().y, before.y - static_cast<LONG>(lines) * 16);
    EXPECT_EQ(GetScrollPos(window->Handle(), SB_VERT), -ClientAreaAt().y);
    SendMessageW(focused, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 50));
    EXPECT_EQ(ClientAreaAt().y, before.y);
    SendMessageW(focused, WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(50, 50));
    EXPECT_EQ(ClientAreaAt().x, before.x - static_cast<LONG>(characters) * 16);
    // Over a caption, which passes it on to its box.
    SendMessageW(window->Control("PanelnBinV"), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA),
                 MAKELPARAM(50, 50));
    EXPECT_EQ(ClientAreaAt().y, before.y - static_cast<LONG>(lines) * 16);
    // Beyond the top nothing moves.
    SendMessageW(focused, WM_MOUSEWHEEL, MAKEWPARAM(0, 10 * WHEEL_DELTA), MAKELPARAM(50, 50));
    EXPECT_EQ(ClientAreaAt().y, 0);
    // The focus stays where it was.
    EXPECT_EQ(GetFocus(), focused);
}

}  // namespace
