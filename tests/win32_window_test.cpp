// SPDX-License-Identifier: GPL-3.0-or-later
// The window on Windows as a user meets it, driven in-process with the
// messages the system sends for keys and clicks: layout, texts, fonts,
// colours, tab order, Enter chains, key filters and field checks, the run off
// the window's thread, its progress dialog and how it stops. Boxes are
// recorded instead of shown.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/meldung.h"
#include "common/run_control.h"
#include "common/thread_start.h"
#include "encoding/cp1252_literal.h"
#include "initial_results.h"
#include "numbertext/decimal_separator.h"
#include "parameter_field_kinds.h"
#include "run/calculation_run.h"
#include "run/fields.h"
#include "win32/application_title.h"
#include "win32/boxes.h"
#include "win32/calculation_runner.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "window/event_handler.h"
#include "window_geometry_rules.h"
#include "window_layout_table.h"
#include "x87/fpu_setting.h"

using namespace kalmira;

namespace {

// ---- Driving the window ----

// Dispatches what is queued, as the program's loop does.
void Pump(MainWindow& window)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (window.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Pumps until `done` holds, waiting for messages in between; false if a
// minute passed first (a hang fails instead of blocking the suite).
bool PumpUntil(MainWindow& window, const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        Pump(window);
    }
    return true;
}

void SetModifiers(bool shift, bool control)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = shift ? 0x80 : 0;
    state[VK_CONTROL] = control ? 0x80 : 0;
    SetKeyboardState(state);
}

// A key as the system delivers it to the control with the focus: its press,
// the character it types (0: none), its release.
void PressKey(UINT key, wchar_t character = 0, bool shift = false)
{
    SetModifiers(shift, false);
    const HWND target = GetFocus();
    SendMessageW(target, WM_KEYDOWN, key, 1);
    if (character != 0 && GetFocus() == target) SendMessageW(target, WM_CHAR, character, 1);
    SendMessageW(target, WM_KEYUP, key, 0xC0000001);
    SetModifiers(false, false);
}

void TypeText(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        SendMessageW(GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
}

void Click(HWND control)
{
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

std::string Text(HWND control)
{
    wchar_t text[512] = {};
    GetWindowTextW(control, text, 512);
    return Cp1252FromWide(text);
}

void SetText(HWND control, const char* text)
{
    SetWindowTextW(control, WideFromCp1252(text).c_str());
}

// ---- The layout as the tables give it (window_layout_table.h) ----

using test::ControlRow;
using test::kControls;
using test::kTabSequence;

// The x87 control word's precision field: 3 is the 64-bit significand, 2
// the 53-bit one.
unsigned PrecisionField()
{
    unsigned short word;
    asm volatile("fnstcw %0" : "=m"(word));
    return (word >> 8) & 3u;
}

class Win32WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(',');
        SetErrorBoxSink([this](const std::string& text) { errorBoxes.push_back(text); });
        window = std::make_unique<MainWindow>();
        window->Show(SW_SHOWNORMAL);
        Pump(*window);
    }
    void TearDown() override
    {
        window.reset();
        HoldRunsAtResult(-1);
        SetErrorBoxSink(nullptr);
        // The window's end posts the quit message of its loop; the next test
        // starts without it.
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    HWND Named(const std::string& name) const { return window->Control(name); }
    std::string Focused() const
    {
        const HWND focus = GetFocus();
        for (const ControlRow& row : kControls)
            if (Named(row.name) == focus) return row.name;
        return "(none)";
    }
    bool RunEnds()
    {
        return PumpUntil(*window, [this] { return !window->Runner().Running(); });
    }

    std::vector<std::string> meldungen;
    std::vector<std::string> errorBoxes;
    ScopedMeldungSink meldungSink{[this](const std::string& text) { meldungen.push_back(text); }};
    std::unique_ptr<MainWindow> window;
};

TEST_F(Win32WindowTest, WindowItself)
{
    wchar_t title[64] = {};
    GetWindowTextW(window->Handle(), title, 64);
    EXPECT_EQ(std::wstring(title), L"   Kalmira 2019   ");
    RECT area;
    GetClientRect(window->Handle(), &area);
    EXPECT_EQ(area.right, 889);
    // The form's height below the menu bar; on a screen too low for it (Wine's
    // 768 lines) what the work area leaves below the title and menu bars, the
    // vertical scroll bar reaching the rest.
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->Handle(), MONITOR_DEFAULTTOPRIMARY), &screen));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window->Handle(), GWL_STYLE)), TRUE, 0);
    const LONG room = (screen.rcWork.bottom - screen.rcWork.top) - (frame.bottom - frame.top);
    EXPECT_EQ(area.bottom, std::min<LONG>(729, room));
    EXPECT_EQ((GetWindowLongW(window->Handle(), GWL_STYLE) & WS_VSCROLL) != 0, room < 729);
    GetClientRect(window->ClientArea(), &area);
    EXPECT_EQ(area.right, 889);
    EXPECT_EQ(area.bottom, 729);
    EXPECT_EQ(Focused(), "Btn_Berechne_Verteilungen");
    // The boxes' caption: the program file's name as the frame gives it.
    EXPECT_EQ(ApplicationTitle(L"C:\\Programme\\RECHNER.EXE"), L"Rechner");
    EXPECT_EQ(ApplicationTitle(L"ABC.DEF"), L"Abc");
    EXPECT_EQ(ApplicationTitle(L"/opt/stoch.neu"), L"stoch");
    EXPECT_EQ(ApplicationTitle(L"C:\\Programme\\Kalmira\\kalmira.exe"), L"kalmira");
}

// A window started minimized (a shortcut's "Run: minimized") gets the focus
// on "S t a r t" once it is restored, and a window that comes back from
// another one gets its focus back where it was.
TEST_F(Win32WindowTest, TheFocusComesBackWithTheWindow)
{
    window.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    window = std::make_unique<MainWindow>();
    window->Show(SW_SHOWMINNOACTIVE);
    Pump(*window);
    EXPECT_TRUE(IsIconic(window->Handle()));
    ShowWindow(window->Handle(), SW_RESTORE);
    SetForegroundWindow(window->Handle());
    Pump(*window);
    EXPECT_EQ(Focused(), "Btn_Berechne_Verteilungen");

    SetFocus(window->Edit(Field::Edit_k_BinVert));
    const HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                       nullptr, nullptr, nullptr);
    SetActiveWindow(other);
    Pump(*window);
    EXPECT_NE(GetActiveWindow(), window->Handle());
    SetActiveWindow(window->Handle());
    Pump(*window);
    EXPECT_EQ(Focused(), "Edit_k_BinVert");
    DestroyWindow(other);
}

TEST_F(Win32WindowTest, EveryControl)
{
    int windows = 0;
    EnumChildWindows(
        window->ClientArea(), [](HWND, LPARAM count) { return ++*reinterpret_cast<int*>(count), TRUE; },
        reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(windows, 75);

    const HDC dc = CreateCompatibleDC(nullptr);
    const HBITMAP pixels = CreateCompatibleBitmap(GetDC(nullptr), 4, 4);
    SelectObject(dc, pixels);
    // The form around the outer box is white.
    SendMessageW(window->ClientArea(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 255, 255));
    for (const ControlRow& row : kControls) {
        SCOPED_TRACE(row.name);
        const HWND control = Named(row.name);
        ASSERT_NE(control, nullptr);
        const std::string kind = row.kind;
        const HWND parent = row.parent[0] == '\0' ? window->ClientArea() : Named(row.parent);
        EXPECT_EQ(GetParent(control), parent);

        RECT place;
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        EXPECT_EQ(place.right - place.left, row.width);
        EXPECT_EQ(place.bottom - place.top, row.height);

        wchar_t className[32] = {};
        GetClassNameW(control, className, 32);
        const std::map<std::string, std::wstring> classOf = {
            {"group", L"KalmiraContainer"}, {"button", L"Button"}, {"panel", L"Static"},
            {"label", L"Static"},           {"param", L"Edit"},    {"readout", L"Edit"},
            {"readonly", L"Edit"}};
        EXPECT_EQ(std::wstring(className), classOf.at(kind));
        wchar_t text[64] = {};
        GetWindowTextW(control, text, 64);
        EXPECT_EQ(std::wstring(text), WideFromUtf8(row.text));

        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_EQ(std::wstring(font.lfFaceName), WideFromUtf8(row.face));
        EXPECT_EQ(font.lfHeight, -row.pixels);
        EXPECT_EQ(font.lfWeight, FW_BOLD);

        const LONG style = GetWindowLongW(control, GWL_STYLE);
        const bool stop = kind == "param" || kind == "readout" || kind == "readonly" || kind == "button";
        EXPECT_EQ((style & WS_TABSTOP) != 0, stop);
        if (kind.starts_with("read") || kind == "param") {
            EXPECT_EQ((style & ES_READONLY) != 0, kind == "readonly");
        }

        // A panel shows what lies beneath it; a group box paints its light
        // blue itself.
        EXPECT_EQ((GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0, kind == "panel");
        if (kind == "group") {
            SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            EXPECT_EQ(GetPixel(dc, 1, 1), RGB(244, 250, 255));
        }
        // What the control paints its inside with, as it asks its box.
        const UINT ask = kind == "param" || kind == "readout" ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
        if (kind != "group" && kind != "button" && kind != "panel") {
            SendMessageW(parent, ask, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
            const COLORREF expected = kind == "param"   ? RGB(255, 255, 255)
                                      : kind == "label" ? RGB(244, 250, 255)
                                                        : RGB(255, 251, 240);
            EXPECT_EQ(GetBkColor(dc), expected);
        }
    }
    DeleteDC(dc);
    DeleteObject(pixels);
}

// The geometry the window really has keeps the layout's rules
// (window_geometry_rules.h).
TEST_F(Win32WindowTest, LayoutKeepsItsRules)
{
    std::vector<test::PlacedControl> placed;
    for (const ControlRow& row : kControls) {
        const HWND control = Named(row.name);
        ASSERT_NE(control, nullptr) << row.name;
        const HWND parent = row.parent[0] == '\0' ? window->ClientArea() : Named(row.parent);
        RECT place;
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
        placed.push_back({row.name, row.kind, row.parent, place.left, place.top, place.right - place.left,
                          place.bottom - place.top});
    }
    RECT client;
    GetClientRect(window->ClientArea(), &client);
    EXPECT_EQ(test::LayoutRuleViolations(placed, kTabSequence, client.right, client.bottom),
              std::vector<std::string>{});
}

TEST_F(Win32WindowTest, LabelsLieBeneathTheOtherControlsOfTheirBox)
{
    // In the Poisson box, from the bottom up: Label4 (the empty strip) beneath
    // Label1, which it overlaps; the panel "² = " above the labels it touches.
    const HWND box = Named("GroupBoxPoissonVert");
    std::vector<std::string> bottomUp;
    for (HWND w = GetWindow(GetWindow(box, GW_CHILD), GW_HWNDLAST); w != nullptr;
         w = GetWindow(w, GW_HWNDPREV))
        for (const ControlRow& row : kControls)
            if (Named(row.name) == w) bottomUp.push_back(row.name);
    const std::vector<std::string> labels(bottomUp.begin(), bottomUp.begin() + 6);
    EXPECT_EQ(labels, (std::vector<std::string>{"LabelPoissonVertErg", "Label4", "Label1",
                                                "LabelLambdaPoisson", "Label5", "Label6"}));
}

TEST_F(Win32WindowTest, TabSequenceBothWays)
{
    ASSERT_EQ(Focused(), kTabSequence.front());
    for (std::size_t i = 1; i <= kTabSequence.size(); ++i) {
        PressKey(VK_TAB, L'\t');
        EXPECT_EQ(Focused(), kTabSequence[i % kTabSequence.size()]);
    }
    for (std::size_t i = kTabSequence.size(); i-- > 0;) {
        PressKey(VK_TAB, L'\t', true);
        EXPECT_EQ(Focused(), kTabSequence[i]);
    }
    EXPECT_TRUE(meldungen.empty());
}

TEST_F(Win32WindowTest, EnterChainsThroughEachGroup)
{
    const std::vector<std::vector<std::string>> chains = {
        {"Edit_n_BinVert", "Edit_p_BinVert", "Edit_k_BinVert", "Edit_mue_BinVert"},
        {"Edit_NGross_Hyp", "Edit_M_Hyp", "Edit_nHyp", "Edit_kHyp", "Edit_HypergeoErg"},
        {"Edit_MuePoisson", "Edit_kPoisson", "Edit_PoissonErg"},
        {"Edit_p_GeoVert", "Edit_k_GeoVert", "Edit_GeometrErg"},
        {"Edit_xNormalVert", "Edit_MueNormalVert", "Edit_SigmNormalVert", "Edit_NormalvertErg"},
        {"Edit_LambdaExpoVert", "Edit_xExpoVert", "Edit_ExponentialErg"},
    };
    for (const auto& chain : chains) {
        SCOPED_TRACE(chain.front());
        const HWND last = Named(chain.back());
        SetText(last, "x");
        SetFocus(Named(chain.front()));
        for (std::size_t i = 1; i < chain.size(); ++i) {
            PressKey(VK_RETURN, L'\r');
            EXPECT_EQ(Focused(), chain[i]);
        }
        // The read-out field at the end has its whole text selected and keeps
        // the focus on Enter.
        DWORD from = 7, to = 7;
        SendMessageW(last, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 1u);
        PressKey(VK_RETURN, L'\r');
        EXPECT_EQ(Focused(), chain.back());
        EXPECT_EQ(Text(last), "x");
    }
    EXPECT_TRUE(meldungen.empty());
}

TEST_F(Win32WindowTest, ArrowsOnTheButtonVisitTheGroups)
{
    PressKey(VK_RIGHT);
    EXPECT_EQ(Focused(), "GroupBoxBinVert");
    PressKey(VK_TAB, L'\t');
    EXPECT_EQ(Focused(), "Edit_n_BinVert");
    SetFocus(window->StartButton());
    PressKey(VK_LEFT);
    EXPECT_EQ(Focused(), "GroupBoxExponentialVert");
    PressKey(VK_DOWN);
    EXPECT_EQ(Focused(), "Btn_Berechne_Verteilungen");
}

// Each parameter field filters keys and checks its text on leaving as its
// kind asks: integers take digits only, positive reals a decimal comma as
// well ("." typed becomes ","), signed reals a minus too; an integer field
// refuses "1,5" on leaving (at its second character), a real field takes it.
TEST_F(Win32WindowTest, EachParameterFieldFiltersAndChecksByItsKind)
{
    for (const test::ParameterFieldKind& row : test::kParameterFieldKinds) {
        SCOPED_TRACE(row.name);
        meldungen.clear();
        const HWND field = Named(row.name);
        SetFocus(field);
        SetText(field, "");
        TypeText("-1.5x");
        EXPECT_EQ(Text(field), test::WhatTypingLeaves(row.kind));

        SetText(field, "1,5");
        PressKey(VK_TAB, L'\t');
        if (test::RefusesOneFive(row.kind)) {
            EXPECT_EQ(meldungen, std::vector<std::string>{"Fehler an der Position 2"});
            EXPECT_EQ(Focused(), row.name);
            DWORD from = 7, to = 7;
            SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
            EXPECT_EQ(from, 0u);
            EXPECT_EQ(to, 3u);
        } else {
            EXPECT_TRUE(meldungen.empty());
            EXPECT_NE(Focused(), row.name);
        }
    }
}

TEST_F(Win32WindowTest, ReadOutFieldsTakeTypingExceptTheTwoReadOnlyOnes)
{
    SetFocus(Named("Edit_BinBnpkErg"));
    TypeText("abc");
    EXPECT_EQ(Text(Named("Edit_BinBnpkErg")), "");
    SetFocus(Named("Edit_PoissonErg"));
    TypeText("Abc -.1");
    EXPECT_EQ(Text(Named("Edit_PoissonErg")), "Abc -.1");
}

// The same run on a plain map of the fields' initial texts, on this thread:
// what kalmira-calc prints for them.
std::map<Field, std::string> ResultsOfTheInitialTexts()
{
    struct MapFields : FieldTexts {
        std::map<Field, std::string> texts;
        std::string Text(Field field) const override
        {
            const auto it = texts.find(field);
            return it != texts.end() ? it->second : std::string(Facts(field).initialText);
        }
        void SetText(Field field, const std::string& text) override { texts[field] = text; }
    } fields;
    RunCalculation(fields, ',');
    return fields.texts;
}

TEST_F(Win32WindowTest, StartFillsAllFourteenFieldsAsTheCalculationRunDoes)
{
    const std::map<Field, std::string> expected = ResultsOfTheInitialTexts();
    ASSERT_EQ(expected.size(), 14u);
    // The run is the code the window calls: its texts are held to the
    // independently checked results first.
    // Both lists are in the run's writing order.
    std::vector<std::string> lines;
    for (const FieldFacts& facts : kResultFields)
        lines.push_back(std::string(facts.name) + "=" + expected.at(facts.field));
    EXPECT_EQ(lines, test::kInitialResults);
    // Spot values by hand: 20 * 0,7 = 14; 1 - 0,97^35 = 0,65564158569...
    EXPECT_EQ(expected.at(Field::Edit_mue_BinVert), "14");
    EXPECT_EQ(expected.at(Field::Edit_GeoFpkErg), "0,655641585696");

    PressKey(VK_RETURN, L'\r');  // on the button, which has the focus
    ASSERT_TRUE(RunEnds());
    for (const auto& [field, text] : expected)
        EXPECT_EQ(Text(window->Edit(field)), text) << Facts(field).name;
    EXPECT_TRUE(meldungen.empty());
    EXPECT_TRUE(errorBoxes.empty());
}

// The window's texts and filters are made for the comma: it calculates with
// the comma whatever the process-wide separator (the locale's) is.
TEST_F(Win32WindowTest, TheWindowCalculatesWithTheCommaWhateverTheLocale)
{
    SetDecimalSeparator('.');
    Click(window->StartButton());
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_EQ(Text(window->Edit(Field::Edit_GeoFpkErg)), "0,655641585696");
}

// A system that refuses the run its thread slows the window down, never stops
// the run: it goes on the window's thread, to its end, before the click
// returns.
// As in the Qt window: without a thread the run is refused in the error box
// (on the window's thread nothing could stop it), and nothing is written.
TEST_F(Win32WindowTest, WithoutAThreadTheRunIsRefusedWithABox)
{
    const ScopedThreadStartLimit noThreads(0);
    Click(window->StartButton());
    EXPECT_FALSE(window->Runner().Running());
    EXPECT_EQ(Text(window->Edit(Field::Edit_mue_BinVert)), "");
    EXPECT_EQ(Text(window->Edit(Field::Edit_GeoFpkErg)), "");
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0],
              "Die Berechnung kann nicht beginnen: Das System gibt dem Programm keinen weiteren Thread. "
              "Schließen Sie andere Programme und versuchen Sie es noch einmal."_cp1252);
}

TEST_F(Win32WindowTest, SpaceAndClickPressTheButton)
{
    PressKey(VK_SPACE, L' ');
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(Text(window->Edit(Field::Edit_mue_BinVert)), "14");
    SetText(window->Edit(Field::Edit_mue_BinVert), "");
    Click(window->StartButton());
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(Text(window->Edit(Field::Edit_mue_BinVert)), "14");
}

TEST_F(Win32WindowTest, ARunStoppedByAnErrorLeavesTheLaterFields)
{
    const Field later[] = {Field::Edit_NormalvertErg, Field::Edit_PhiNormalVErg, Field::Edit_ExponentialErg,
                           Field::Edit_ExpoFxLambdaErg};
    for (const Field field : later) SetText(window->Edit(field), "alt");
    SetText(window->Edit(Field::Edit_SigmNormalVert), "0");
    Click(window->StartButton());
    ASSERT_TRUE(RunEnds());
    EXPECT_EQ(errorBoxes, std::vector<std::string>{"Gleitkommadivision durch Null."});
    EXPECT_EQ(Text(window->Edit(Field::Edit_GeoFpkErg)), "0,655641585696");
    for (const Field field : later) EXPECT_EQ(Text(window->Edit(field)), "alt");
}

TEST_F(Win32WindowTest, AClickOnStartFromABadFieldRunsNothing)
{
    const HWND p = window->Edit(Field::Edit_p_BinVert);
    SetText(p, "5,");
    SetFocus(p);
    Click(window->StartButton());
    Pump(*window);
    EXPECT_EQ(meldungen, std::vector<std::string>{"Fehler an der Position 2"});
    EXPECT_EQ(Focused(), "Edit_p_BinVert");
    EXPECT_FALSE(window->Runner().Running());
    EXPECT_EQ(Text(window->Edit(Field::Edit_mue_BinVert)), "");
}

TEST_F(Win32WindowTest, ScrollBarsInsteadOfStretching)
{
    RECT before;
    GetWindowRect(window->StartButton(), &before);
    MapWindowPoints(nullptr, window->ClientArea(), reinterpret_cast<POINT*>(&before), 2);
    SetWindowPos(window->Handle(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    Pump(*window);
    const LONG style = GetWindowLongW(window->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
    RECT area, after;
    GetClientRect(window->ClientArea(), &area);
    EXPECT_EQ(area.right, 889);
    EXPECT_EQ(area.bottom, 729);
    GetWindowRect(window->StartButton(), &after);
    MapWindowPoints(nullptr, window->ClientArea(), reinterpret_cast<POINT*>(&after), 2);
    EXPECT_TRUE(EqualRect(&before, &after));
}

// The window lies on the screen's work area, title bar included: at its
// designed place where it fits, else moved and sized onto it, as the Qt
// window places itself. Wine's screen without a display (1024 x 768) has
// room for the window's height, but not below its designed top of 135.
TEST_F(Win32WindowTest, TheWindowLiesOnTheScreen)
{
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window->Handle(), MONITOR_DEFAULTTOPRIMARY), &screen));
    const RECT& work = screen.rcWork;
    ASSERT_LT(work.bottom - work.top, 135 + 729) << "a screen this large shows nothing of the placement";
    RECT placed;
    GetWindowRect(window->Handle(), &placed);
    EXPECT_GE(placed.left, work.left);
    EXPECT_GE(placed.top, work.top);
    EXPECT_LE(placed.right, work.right);
    EXPECT_LE(placed.bottom, work.bottom);
    // The whole height fits there, but not below the designed top: moved up.
    EXPECT_LT(placed.top, 135);
}

// On a screen of 192 dpi (200 %) the layout is scaled as a whole: every
// place, size and font doubled (by hand from the layout's table), the client
// area with it.
TEST_F(Win32WindowTest, TheLayoutScalesAsAWholeWithTheScreen)
{
    window->ScaleTo(192);
    RECT place;
    GetWindowRect(window->StartButton(), &place);
    MapWindowPoints(nullptr, GetParent(window->StartButton()), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 1488);
    EXPECT_EQ(place.top, 1248);
    EXPECT_EQ(place.right - place.left, 242);
    EXPECT_EQ(place.bottom - place.top, 130);
    GetWindowRect(window->Edit(Field::Edit_p_BinVert), &place);
    MapWindowPoints(nullptr, GetParent(window->Edit(Field::Edit_p_BinVert)), reinterpret_cast<POINT*>(&place),
                    2);
    EXPECT_EQ(place.left, 304);
    EXPECT_EQ(place.top, 48);
    EXPECT_EQ(place.right - place.left, 114);
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window->StartButton(), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -40);
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Named("GroupBoxBinVert"), WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -30);
    RECT area;
    GetClientRect(window->ClientArea(), &area);
    EXPECT_EQ(area.right, 1778);
    EXPECT_EQ(area.bottom, 1458);

    window->ScaleTo(96);
    GetWindowRect(window->StartButton(), &place);
    MapWindowPoints(nullptr, GetParent(window->StartButton()), reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, 744);
    EXPECT_EQ(place.right - place.left, 121);
}

// ---- The editing keys, the paste through the filter, the menu bar ----

// A key with Ctrl held, as the system delivers it: the press, the control
// code it types, the release.
void PressControlKey(UINT key, wchar_t code)
{
    SetModifiers(false, true);
    const HWND target = GetFocus();
    SendMessageW(target, WM_KEYDOWN, key, 1);
    SendMessageW(target, WM_CHAR, code, 1);
    SendMessageW(target, WM_KEYUP, key, 0xC0000001);
    SetModifiers(false, false);
}

void PutOnClipboard(const wchar_t* text)
{
    const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(data), text, bytes);
    GlobalUnlock(data);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

std::wstring FromClipboard()
{
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Typing "9", Ctrl+A, "5" gives "5"; copy, cut and undo act as in every
// field.
TEST_F(Win32WindowTest, EditingKeysWorkInTheFields)
{
    const HWND n = window->Edit(Field::Edit_n_BinVert);
    SetFocus(n);
    SetText(n, "");
    TypeText("9");
    PressControlKey('A', 1);
    TypeText("5");
    EXPECT_EQ(Text(n), "5");
    TypeText("7");
    PressControlKey('A', 1);
    PressControlKey('C', 3);
    EXPECT_EQ(FromClipboard(), L"57");
    PressControlKey('X', 24);
    EXPECT_EQ(Text(n), "");
    PressControlKey('Z', 26);
    EXPECT_EQ(Text(n), "57");
    // The other control keys still type nothing.
    PressControlKey('B', 2);
    EXPECT_EQ(Text(n), "57");
    EXPECT_TRUE(meldungen.empty());
}

// Every way of pasting puts the text through the field's filter (the cases
// of input_check_test.cpp): Ctrl+V, Shift+Insert, the context menu's and the
// menu bar's Einfügen (WM_PASTE both).
TEST_F(Win32WindowTest, APasteGoesThroughTheFieldsFilter)
{
    const struct {
        Field field;
        const wchar_t* clipboard;
        const char* expected;
    } cases[] = {
        {Field::Edit_p_BinVert, L"0.25", "120,25"},
        {Field::Edit_n_BinVert, L"abc", "12"},
        {Field::Edit_xNormalVert, L"-3", "12-3"},
    };
    for (const char* route : {"Ctrl+V", "Shift+Insert", "WM_PASTE", "menu"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(route) + " " + c.expected);
            const HWND field = window->Edit(c.field);
            SetText(field, "12");
            SetFocus(field);
            SendMessageW(field, EM_SETSEL, 2, 2);
            PutOnClipboard(c.clipboard);
            if (std::string(route) == "Ctrl+V") {
                PressControlKey('V', 22);
            } else if (std::string(route) == "Shift+Insert") {
                PressKey(VK_INSERT, 0, true);
            } else if (std::string(route) == "WM_PASTE") {
                SendMessageW(field, WM_PASTE, 0, 0);
            } else {
                SendMessageW(window->Handle(), WM_COMMAND, MainWindow::MenuId(MenuCommand::Paste), 0);
            }
            EXPECT_EQ(Text(field), c.expected);
        }
    }
    // What a paste brings is checked on leaving as typed text is.
    const HWND p = window->Edit(Field::Edit_p_BinVert);
    SetText(p, "");
    SetFocus(p);
    PutOnClipboard(L"5.");
    PressControlKey('V', 22);
    EXPECT_EQ(Text(p), "5,");
    PressKey(VK_TAB, L'\t');
    EXPECT_EQ(meldungen, std::vector<std::string>{"Fehler an der Position 2"});
    EXPECT_EQ(GetFocus(), p);
}

std::wstring MenuText(HMENU menu, UINT position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

// The menus and their entries (by hand, as in the Qt window's test), and the
// form below the menu bar at its designed size.
TEST_F(Win32WindowTest, MenuBarAboveTheForm)
{
    const HMENU bar = GetMenu(window->Handle());
    ASSERT_EQ(bar, window->MenuBar());
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    EXPECT_EQ(MenuText(bar, 0), L"&Datei");
    EXPECT_EQ(MenuText(bar, 1), L"&Bearbeiten");
    EXPECT_EQ(MenuText(bar, 2), L"&Hilfe");
    std::vector<std::wstring> entries;
    for (int m = 0; m < 3; ++m) {
        const HMENU menu = GetSubMenu(bar, m);
        for (int i = 0; i < GetMenuItemCount(menu); ++i)
            if (!(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR))
                entries.push_back(MenuText(menu, static_cast<UINT>(i)));
    }
    EXPECT_EQ(entries, (std::vector<std::wstring>{
                           L"&Tabelle und Diagramm …\tStrg+T", L"Ergebnisse &kopieren", L"&Beenden\tStrg+Q",
                           L"&Rückgängig\tStrg+Z", L"&Ausschneiden\tStrg+X", L"&Kopieren\tStrg+C",
                           L"&Einfügen\tStrg+V", L"&Löschen\tEntf", L"Alles &auswählen\tStrg+A",
                           L"&Hilfe\tF1", L"Ü&ber Kalmira"}));
    // A window without its companions (none hooked in here) does not offer
    // "Tabelle und Diagramm".
    EXPECT_TRUE(GetMenuState(GetSubMenu(bar, 0), MainWindow::MenuId(MenuCommand::Companion), MF_BYCOMMAND) &
                MF_GRAYED);
}

TEST_F(Win32WindowTest, TooltipsOnTheParameterFields)
{
    const HWND tips = window->ToolTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0), 16);
    wchar_t text[160] = {};
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = GetParent(window->Edit(Field::Edit_n_BinVert));
    tool.uId = reinterpret_cast<UINT_PTR>(window->Edit(Field::Edit_n_BinVert));
    tool.lpszText = text;
    SendMessageW(tips, TTM_GETTEXTW, 160, reinterpret_cast<LPARAM>(&tool));
    EXPECT_EQ(std::wstring(text), L"n: Anzahl der Versuche, 0 bis 2147483647");
}

// After one run with the initial texts: every parameter and result, the
// values from tests/initial_results.h, one a line ended by CR LF.
TEST_F(Win32WindowTest, ErgebnisseKopieren)
{
    Click(window->StartButton());
    ASSERT_TRUE(RunEnds());
    PutOnClipboard(L"");
    SendMessageW(window->Handle(), WM_COMMAND, MainWindow::MenuId(MenuCommand::CopyResults), 0);
    EXPECT_EQ(FromClipboard(),
              L"Binomialverteilung\r\nn\t20\r\np\t0,7\r\nk\t8\r\n"
              L"Erwartungswert μ\t14\r\nStandardabweichung σ\t2,0493902\r\n"
              L"P(X = k)\t0,0038592819309\r\nP(X ≤ k)\t0,00513816153512\r\n\r\n"
              L"Hypergeometrische Verteilung\r\nN\t50\r\nM\t30\r\nnHyp\t5\r\nkHyp\t3\r\n"
              L"P(X = k)\t0,364080877494\r\nP(X ≤ k)\t0,674051803885\r\n\r\n"
              L"Poissonverteilung\r\nλ\t4\r\nk\t8\r\n"
              L"P(X = k)\t0,0297701813049\r\nP(X ≤ k)\t0,978636565512\r\n\r\n"
              L"Geometrische Verteilung\r\np\t0,03\r\nk\t35\r\n"
              L"P(X = k)\t0,0106502602362\r\nP(X ≤ k)\t0,655641585696\r\n\r\n"
              L"Normalverteilung\r\nx\t1,5\r\nμ\t0,7\r\nσ\t2,5\r\n"
              L"Dichte φ(x)\t0,151612210461\r\nΦ(x) = P(X ≤ x)\t0,625515834723\r\n\r\n"
              L"Exponentialverteilung\r\nλ\t0,02\r\nx\t20\r\n"
              L"Dichte f(x)\t0,0134064009207\r\nP(X ≤ x)\t0,329679953964\r\n");
}

// F1 and Hilfe open the page installed beside the program; Strg+Q and
// Beenden close the window.
TEST_F(Win32WindowTest, HelpAndQuit)
{
    std::vector<std::wstring> opened;
    window->SetHelpOpener([&](const std::wstring& path) { opened.push_back(path); });
    SetFocus(window->Edit(Field::Edit_n_BinVert));
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_F1, 1);
    Pump(*window);
    SendMessageW(window->Handle(), WM_COMMAND, MainWindow::MenuId(MenuCommand::Help), 0);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_TRUE(opened[0].ends_with(L"\\kalmira-hilfe.html")) << Cp1252FromWide(opened[0]);
    EXPECT_NE(GetFileAttributesW(opened[0].c_str()), INVALID_FILE_ATTRIBUTES) << "not beside the program";

    SetModifiers(false, true);
    PostMessageW(GetFocus(), WM_KEYDOWN, 'Q', 1);
    Pump(*window);
    SetModifiers(false, false);
    EXPECT_FALSE(IsWindow(window->Handle()));
}

// ---- The real boxes, read and closed by a timer that fires inside their own
// message loops, so none waits for a hand ----

struct SeenBox {
    std::wstring caption;
    std::wstring text;
    bool stopIcon;
    bool windowEnabled;  // the main window's, while the box is open
};
std::vector<SeenBox> seenBoxes;
HWND boxOwner = nullptr;

BOOL CALLBACK ReadAndClose(HWND box, LPARAM)
{
    wchar_t className[16] = {};
    GetClassNameW(box, className, 16);
    // Each box once, though the timer may fire again before it has gone.
    if (std::wstring(className) != L"#32770" || !IsWindowVisible(box) || GetPropW(box, L"Seen") != nullptr)
        return TRUE;
    SetPropW(box, L"Seen", box);
    SeenBox seen{{}, {}, false, IsWindowEnabled(boxOwner) != FALSE};
    wchar_t text[256] = {};
    GetWindowTextW(box, text, 256);
    seen.caption = text;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        GetClassNameW(child, className, 16);
        if (std::wstring(className) != L"Static" || !IsWindowVisible(child)) continue;
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            seen.stopIcon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
        } else {
            GetWindowTextW(child, text, 256);
            seen.text = text;
        }
    }
    seenBoxes.push_back(seen);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return TRUE;
}

void CALLBACK CloseBoxes(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), ReadAndClose, 0);
}

TEST_F(Win32WindowTest, BoxesBearTheProgramsNameTheErrorBoxTheStopIcon)
{
    InstallMessageBoxes(window->Handle());
    seenBoxes.clear();
    boxOwner = window->Handle();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseBoxes);
    // A field's check: modal to the window.
    Meldung("Fehler an der Position 2");
    ShowErrorBox("Gleitkommadivision durch Null");
    // A run's boxes (N = 10 below M = 30, refused by the term and by the
    // sum): the window stays enabled, so that it can be closed while one is
    // open.
    SetText(window->Edit(Field::Edit_NGross_Hyp), "10");
    Click(window->StartButton());
    ASSERT_TRUE(RunEnds());
    KillTimer(nullptr, timer);

    // The title of this program's file, kalmira_win32_window_tests.exe.
    const std::wstring title = L"kalmira_win32_window_tests";
    ASSERT_EQ(seenBoxes.size(), 4u);
    EXPECT_EQ(seenBoxes[0].caption, title);
    EXPECT_EQ(seenBoxes[0].text, L"Fehler an der Position 2");
    EXPECT_FALSE(seenBoxes[0].stopIcon);
    EXPECT_FALSE(seenBoxes[0].windowEnabled);
    EXPECT_EQ(seenBoxes[1].caption, title);
    EXPECT_EQ(seenBoxes[1].text, L"Gleitkommadivision durch Null.");
    EXPECT_TRUE(seenBoxes[1].stopIcon);
    EXPECT_EQ(seenBoxes[2].caption, title);
    EXPECT_TRUE(seenBoxes[2].text.starts_with(L"M=30  N=10  n=5  k=3")) << seenBoxes[2].text;
    EXPECT_FALSE(seenBoxes[2].stopIcon);
    EXPECT_TRUE(seenBoxes[2].windowEnabled);
    EXPECT_TRUE(seenBoxes[3].text.starts_with(L"M=30  N=10  n=5  k=0")) << seenBoxes[3].text;
    EXPECT_TRUE(seenBoxes[3].windowEnabled);
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
}

// Über Kalmira: the version and the licence in a box modal to the window.
TEST_F(Win32WindowTest, AboutBoxNamesVersionAndLicence)
{
    seenBoxes.clear();
    boxOwner = window->Handle();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseBoxes);
    SendMessageW(window->Handle(), WM_COMMAND, MainWindow::MenuId(MenuCommand::About), 0);
    KillTimer(nullptr, timer);
    ASSERT_EQ(seenBoxes.size(), 1u);
    EXPECT_EQ(seenBoxes[0].caption, L"Über Kalmira");
    EXPECT_TRUE(seenBoxes[0].text.starts_with(WideFromUtf8("Kalmira " KALMIRA_VERSION "\n")))
        << Cp1252FromWide(seenBoxes[0].text);
    EXPECT_NE(seenBoxes[0].text.find(L"GPL-3.0-or-later"), std::wstring::npos);
    EXPECT_FALSE(seenBoxes[0].windowEnabled);
}

// Windows starts threads at 53-bit precision (Wine at 64-bit); the run's
// thread computes with the 64-bit significand whichever it was given.
TEST(Win32RunThread, ComputesWithTheSixtyFourBitSignificand)
{
    unsigned run = 0;
    std::thread([&] {
        const unsigned short asWindowsStartsThreads = 0x027F;  // 53 bits, nearest, all masked
        asm volatile("fldcw %0" : : "m"(asWindowsStartsThreads));
        RunThreadBody([&] { run = PrecisionField(); });
    }).join();
    EXPECT_EQ(run, 3u);

    unsigned started = 0;
    auto thread = StartRunThread([&] { started = PrecisionField(); });
    ASSERT_TRUE(thread.has_value());
    thread->join();
    EXPECT_EQ(started, 3u);
}

// ---- A long run: n = 1000000, k = 499004, p = 0,5, the cumulative
// binomial takes a while (the accurate value cannot settle its text: the
// loop runs), and the hold keeps the run there until it is stopped ----

class Win32LongRunTest : public Win32WindowTest {
protected:
    void StartLongRun()
    {
        SetText(window->Edit(Field::Edit_n_BinVert), "1000000");
        SetText(window->Edit(Field::Edit_k_BinVert), "499004");
        SetText(window->Edit(Field::Edit_p_BinVert), "0,5");
        HoldRunsAtResult(ResultIndex(Field::Edit_BinFnpkErg));
        Click(window->StartButton());
        ASSERT_TRUE(window->Runner().Running());
    }
    bool ProgressShown()
    {
        return PumpUntil(*window, [this] {
            const HWND progress = window->Runner().ProgressDialog();
            return progress != nullptr && IsWindowVisible(progress);
        });
    }
};

TEST_F(Win32LongRunTest, ProgressAppearsAndAbbrechenStopsTheRun)
{
    StartLongRun();
    ASSERT_TRUE(ProgressShown());
    const HWND progress = window->Runner().ProgressDialog();
    wchar_t text[64] = {};
    GetWindowTextW(GetWindow(progress, GW_CHILD), text, 64);
    EXPECT_EQ(std::wstring(text), L"Berechnung läuft …");
    const HWND abbrechen = GetDlgItem(progress, IDCANCEL);
    GetWindowTextW(abbrechen, text, 64);
    EXPECT_EQ(std::wstring(text), L"Abbrechen");
    SendMessageW(abbrechen, BM_CLICK, 0, 0);
    ASSERT_TRUE(RunEnds());
    // Written before the long sum: the mean; after it nothing, and no box.
    EXPECT_EQ(Text(window->Edit(Field::Edit_mue_BinVert)), "500000");
    EXPECT_EQ(Text(window->Edit(Field::Edit_BinFnpkErg)), "");
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_TRUE(meldungen.empty());
}

TEST_F(Win32LongRunTest, InputIsHeldBackAndEscapeStopsTheRun)
{
    StartLongRun();
    const HWND n = window->Edit(Field::Edit_n_BinVert);
    PostMessageW(n, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(n, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PostMessageW(n, WM_CHAR, '7', 1);
    Pump(*window);
    EXPECT_EQ(Focused(), "Btn_Berechne_Verteilungen");
    EXPECT_EQ(Text(n), "1000000");
    ASSERT_TRUE(window->Runner().Running());
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(RunEnds());
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(Win32LongRunTest, ClosingTheWindowEndsTheLoopWithCodeZero)
{
    StartLongRun();
    PostMessageW(window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(RunMessageLoop(*window), 0);
    EXPECT_FALSE(IsWindow(window->Handle()));
    window->Runner().StopAndWait();
    EXPECT_FALSE(window->Runner().Running());
}

}  // namespace
