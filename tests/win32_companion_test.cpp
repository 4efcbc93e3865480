// SPDX-License-Identifier: GPL-3.0-or-later
// "Tabelle und Diagramm" on Windows, driven in-process under Wine with the
// messages the system sends for keys and clicks: opened by Strg+T in a group
// and by the menu, beside the main window, the shared cases
// (tests/companion_cases.h) typed in and read back from its controls, the
// fields' filters, Enter and Escape, copying the table, saving through the
// save dialog's seam, and its work held on its own thread while both windows
// take input.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/meldung.h"
#include "companion_cases.h"
#include "companion_form/companion_form.h"
#include "numbertext/decimal_separator.h"
#include "win32/broken_lines.h"
#include "win32/companion_window.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "window/event_handler.h"

using namespace kalmira;

namespace {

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

void SetControlKey(bool down)
{
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

// A key posted to the focused control and dispatched through the loop, so
// that the windows' own key handling (PreTranslate) sees it.
void PostKey(MainWindow& window, UINT key, bool control = false)
{
    SetControlKey(control);
    PostMessageW(GetFocus(), WM_KEYDOWN, key, 1);
    Pump(window);
    PostMessageW(GetFocus(), WM_KEYUP, key, 0xC0000001);
    Pump(window);
    SetControlKey(false);
}

void TypeText(HWND field, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        SendMessageW(field, WM_CHAR, static_cast<unsigned char>(*c), 1);
}

std::string Utf8Text(HWND control)
{
    wchar_t text[1024] = {};
    GetWindowTextW(control, text, 1024);
    std::string out;
    for (const wchar_t* c = text; *c != 0; ++c) {
        // The texts here are in the Basic Multilingual Plane.
        const auto u = static_cast<unsigned>(*c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::wstring ListCell(HWND list, int row, int column)
{
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, column, text, 256);
    return text;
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

std::string FileContents(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    return read.str();
}

class Win32CompanionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDecimalSeparator(',');
        SetErrorBoxSink([this](const std::string& text) { errorBoxes.push_back(text); });
        window = std::make_unique<MainWindow>();
        companions = std::make_unique<Companions>(*window);
        window->SetCompanionHooks({[this](FieldGroup group) { companions->Open(group); },
                                   [this](Field field) { companions->FieldChanged(field); },
                                   [this](MSG& message) { return companions->PreTranslate(message); }});
        window->Show(SW_SHOWNORMAL);
        Pump(*window);
    }
    void TearDown() override
    {
        window->SetCompanionHooks({});
        companions.reset();
        window.reset();
        hold.reset();
        SetErrorBoxSink(nullptr);
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    }

    bool Settle(CompanionWindow& c)
    {
        return PumpUntil(*window, [&c] { return !c.Computing(); });
    }
    void SetMain(Field field, const char* text)
    {
        SetWindowTextW(window->Edit(field), WideFromCp1252(text).c_str());
    }
    void Click(CompanionWindow& c, CompanionControl control)
    {
        SendMessageW(c.Control(control), BM_CLICK, 0, 0);
        Pump(*window);
    }
    // Checks one choice, as a click would, without asking yet.
    static void Choose(CompanionWindow& c, CompanionControl choice)
    {
        for (const CompanionControlFacts& facts : CompanionControls())
            if (facts.kind == CompanionControlKind::Choice)
                SendMessageW(c.Control(facts.control), BM_SETCHECK,
                             facts.control == choice ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    void Type(CompanionWindow& c, CompanionControl field, const std::string& text)
    {
        SetWindowTextW(c.Control(field), WideFromCp1252(text).c_str());
    }
    // An entry chosen in a list, told to the window as the list tells it.
    void ChooseEntry(CompanionWindow& c, HWND list, const std::string& entry)
    {
        const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(WideFromUtf8(entry).c_str()));
        ASSERT_GE(index, 0) << entry;
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(c.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(list));
        Pump(*window);
    }
    // The task chosen from the list, then each input typed or chosen in the
    // control its kind is drawn as.
    void AskTask(CompanionWindow& c, tasks::TaskKind kind, const std::vector<std::string>& texts)
    {
        ChooseEntry(c, c.Control(CompanionControl::TaskList), tasks::TaskName(kind));
        const std::vector<tasks::TaskInput> inputs = tasks::TaskInputs(kind, ',');
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const HWND input = c.TaskInput(i);
            ASSERT_NE(input, nullptr);
            if (!inputs[i].choices.empty() && !inputs[i].typed)
                ChooseEntry(c, input, texts[i]);
            else
                SetWindowTextW(input, WideFromUtf8(texts[i]).c_str());
        }
    }
    // The binomial companion with n = 4, p = 0,5 and the table 0..4.
    CompanionWindow& BinomialFourHalf()
    {
        SetMain(Field::Edit_n_BinVert, "4");
        SetMain(Field::Edit_p_BinVert, "0,5");
        CompanionWindow& c = companions->Open(FieldGroup::Binomial);
        Type(c, CompanionControl::From, "0");
        Type(c, CompanionControl::To, "4");
        Type(c, CompanionControl::Step, "1");
        c.Refresh();
        Settle(c);
        return c;
    }

    std::vector<std::string> errorBoxes;
    std::vector<std::string> meldungen;
    ScopedMeldungSink meldungSink{[this](const std::string& text) { meldungen.push_back(text); }};
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<Companions> companions;
    std::optional<HoldCompanionWork> hold;
};

// Strg+T in a field of a group opens that group's companion, beside the
// main window where the screen has room, and the field keeps its text; the
// menu opens the focused group's; the entry is offered.
TEST_F(Win32CompanionTest, OpenedByTheKeyAndTheMenu)
{
    const HMENU menu = GetSubMenu(window->MenuBar(), 0);
    EXPECT_FALSE(GetMenuState(menu, MainWindow::MenuId(MenuCommand::Companion), MF_BYCOMMAND) & MF_GRAYED);
    const HWND sigma = window->Edit(Field::Edit_SigmNormalVert);
    SetFocus(sigma);
    Pump(*window);
    PostKey(*window, 'T', true);
    CompanionWindow* normal = companions->Find(FieldGroup::Normal);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(IsWindowVisible(normal->Handle()));
    EXPECT_EQ(Utf8Text(normal->Handle()), "Tabelle und Diagramm – Normalverteilung");
    EXPECT_EQ(Utf8Text(sigma), "2,5");
    ASSERT_TRUE(Settle(*normal));
    EXPECT_EQ(normal->ParametersText(), "Normalverteilung: μ = 0,7, σ = 2,5");

    // Beside the main window: on the work area, and covering none of the
    // main window where the area has room for both.
    RECT owner, mine;
    GetWindowRect(window->Handle(), &owner);
    GetWindowRect(normal->Handle(), &mine);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(window->Handle(), MONITOR_DEFAULTTONEAREST), &screen);
    EXPECT_GE(mine.left, screen.rcWork.left);
    EXPECT_LE(mine.right, screen.rcWork.right);
    EXPECT_GE(mine.top, screen.rcWork.top);
    EXPECT_LE(mine.bottom, screen.rcWork.bottom);
    RECT overlap;
    if (screen.rcWork.right - owner.right >= 500 || owner.left - screen.rcWork.left >= 500) {
        EXPECT_FALSE(IntersectRect(&overlap, &owner, &mine));
    }

    SetFocus(window->Edit(Field::Edit_kPoisson));
    SendMessageW(window->Handle(), WM_COMMAND, MainWindow::MenuId(MenuCommand::Companion), 0);
    Pump(*window);
    ASSERT_NE(companions->Find(FieldGroup::Poisson), nullptr);
    EXPECT_TRUE(IsWindowVisible(companions->Find(FieldGroup::Poisson)->Handle()));
    ASSERT_TRUE(Settle(*companions->Find(FieldGroup::Poisson)));
    // On "S t a r t", in no group, Strg+T opens nothing.
    SetFocus(window->StartButton());
    Pump(*window);
    PostKey(*window, 'T', true);
    EXPECT_EQ(companions->Find(FieldGroup::Binomial), nullptr);
    EXPECT_TRUE(errorBoxes.empty());
}

// A right click on a group box offers the entry, with its key named; chosen
// (by the keys a timer sends inside the menu's own loop, so that no hand is
// waited for), it opens the group's companion.
void CALLBACK ChooseFromTheMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    const HWND menu = FindWindowW(L"#32768", nullptr);
    if (menu == nullptr || !IsWindowVisible(menu)) return;
    KillTimer(nullptr, timer);
    PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

TEST_F(Win32CompanionTest, OpenedFromAGroupsContextMenu)
{
    const HWND box = window->Control("GroupBoxGeometrischeV");
    ASSERT_NE(box, nullptr);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ChooseFromTheMenu);
    SendMessageW(box, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(box), MAKELPARAM(-1, -1));
    KillTimer(nullptr, timer);
    Pump(*window);
    CompanionWindow* geometric = companions->Find(FieldGroup::Geometric);
    ASSERT_NE(geometric, nullptr);
    EXPECT_TRUE(IsWindowVisible(geometric->Handle()));
    ASSERT_TRUE(Settle(*geometric));
    EXPECT_EQ(geometric->ParametersText(), "Geometrische Verteilung: p = 0,03");
}

// The cases every companion answers alike, typed into this one and asked
// with its button (expected texts: tests/companion_cases.h).
TEST_F(Win32CompanionTest, AnswersTheSharedCases)
{
    for (const test::CompanionCase& asked : test::CompanionCases()) {
        SCOPED_TRACE(asked.name);
        for (const auto& [field, text] : asked.fields) SetMain(field, text);
        CompanionWindow& c = companions->Open(asked.group);
        ASSERT_TRUE(Settle(c));
        const CompanionControl choice =
            asked.question == CompanionQuestion::Interval   ? CompanionControl::IntervalChoice
            : asked.question == CompanionQuestion::Quantile ? CompanionControl::QuantileChoice
            : asked.question == CompanionQuestion::Task     ? CompanionControl::TaskChoice
                                                            : CompanionControl::UpperChoice;
        Choose(c, choice);
        if (asked.question == CompanionQuestion::Task) AskTask(c, asked.typed.task, asked.typed.taskTexts);
        Type(c, CompanionControl::A, asked.typed.a);
        Type(c, CompanionControl::B, asked.typed.b);
        Type(c, CompanionControl::Q, asked.typed.q);
        Type(c, CompanionControl::From, asked.typed.from);
        Type(c, CompanionControl::To, asked.typed.to);
        Type(c, CompanionControl::Step, asked.typed.step);
        Click(c, CompanionControl::Ask);
        ASSERT_TRUE(Settle(c));
        EXPECT_EQ(c.AnswerText(), asked.answer);
        EXPECT_EQ(c.MessageText(), asked.message);
        const HWND list = c.Control(CompanionControl::Table);
        if (asked.rows >= 0) {
            EXPECT_EQ(ListView_GetItemCount(list), asked.rows);
        }
        if (asked.rows > 0 && asked.firstRow[0] != nullptr) {
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(ListCell(list, 0, column),
                          WideFromUtf8(asked.firstRow[static_cast<std::size_t>(column)]));
        }
        // The chart is drawn where the parameters were read.
        EXPECT_EQ(c.ShownChart().has_value(), c.ParametersText().find(':') != std::string::npos);
        EXPECT_EQ(IsWindowEnabled(c.Control(CompanionControl::SaveCsv)) != 0, !c.ShownTable().rows.empty());
        // Closed, and the main window's fields back to their initial texts.
        SendMessageW(c.Handle(), WM_CLOSE, 0, 0);
        Pump(*window);
        for (const auto& [field, text] : asked.fields)
            SetMain(field, std::string(Facts(field).initialText).c_str());
    }
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_TRUE(meldungen.empty());
}

// The fields take what the main window's real fields take: "." becomes
// ",", a letter is refused, the step takes no sign; typed and pasted.
TEST_F(Win32CompanionTest, FieldsTurnPointsIntoCommas)
{
    CompanionWindow& c = companions->Open(FieldGroup::Normal);
    ASSERT_TRUE(Settle(c));
    struct Row {
        CompanionControl field;
        const char* typed;
        const char* shown;
    };
    const Row rows[] = {
        {CompanionControl::Q, "0.95", "0,95"},     {CompanionControl::Q, "0x.5", "0,5"},
        {CompanionControl::A, "-1.5", "-1,5"},     {CompanionControl::From, "-0.5", "-0,5"},
        {CompanionControl::Step, "-0.25", "0,25"},
    };
    for (const Row& row : rows) {
        const HWND field = c.Control(row.field);
        SetWindowTextW(field, L"");
        TypeText(field, row.typed);
        EXPECT_EQ(Utf8Text(field), row.shown) << row.typed;
    }
    // Pasted: the text through the filter, or nothing where a character is
    // refused.
    const auto paste = [&](const wchar_t* text) {
        if (!OpenClipboard(nullptr)) return;
        EmptyClipboard();
        const std::size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
        const HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
        memcpy(GlobalLock(data), text, bytes);
        GlobalUnlock(data);
        SetClipboardData(CF_UNICODETEXT, data);
        CloseClipboard();
        const HWND field = c.Control(CompanionControl::B);
        SetWindowTextW(field, L"");
        SendMessageW(field, WM_PASTE, 0, 0);
        return;
    };
    paste(L"2.25");
    EXPECT_EQ(Utf8Text(c.Control(CompanionControl::B)), "2,25");
    paste(L"2x");
    EXPECT_EQ(Utf8Text(c.Control(CompanionControl::B)), "");
}

// Enter in a field asks, as the default button; Escape closes and stops.
TEST_F(Win32CompanionTest, EnterAsksAndEscapeCloses)
{
    CompanionWindow& c = BinomialFourHalf();
    Choose(c, CompanionControl::QuantileChoice);
    SetFocus(c.Control(CompanionControl::Q));
    SetWindowTextW(c.Control(CompanionControl::Q), L"");
    TypeText(c.Control(CompanionControl::Q), "0.95");
    PostKey(*window, VK_RETURN);
    ASSERT_TRUE(Settle(c));
    // P(X <= 3) = 15/16 < 0,95 <= P(X <= 4) = 1.
    EXPECT_EQ(c.AnswerText(), "kleinstes k mit P(X ≤ k) ≥ 0,95: k = 4");
    PostKey(*window, VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(c.Handle()));
}

// Strg+C in the table copies the selected rows: the distribution, the
// captions, the cells, tab-separated (k = 1, 2: 4/16, 5/16, 15/16 and 6/16,
// 11/16, 11/16).
TEST_F(Win32CompanionTest, CopiesTheSelectedRows)
{
    CompanionWindow& c = BinomialFourHalf();
    const HWND list = c.Control(CompanionControl::Table);
    ASSERT_EQ(ListView_GetItemCount(list), 5);
    ListView_SetItemState(list, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, 2, LVIS_SELECTED, LVIS_SELECTED);
    SetFocus(list);
    PostKey(*window, 'C', true);
    EXPECT_EQ(FromClipboard(),
              L"Binomialverteilung; n = 4; p = 0,5\r\nk\tP(X = k)\tP(X ≤ k)\tP(X ≥ k)\r\n"
              L"1\t0,25\t0,3125\t0,9375\r\n2\t0,375\t0,6875\t0,6875\r\n");
}

// Saving through the save dialog (its seam): the suggested name, the ending
// added, the contents, "Gespeichert: …"; a folder refused in German;
// nothing to save said so, a good file left as it was.
TEST_F(Win32CompanionTest, SavesTheTableAndTheChart)
{
    CompanionWindow& c = BinomialFourHalf();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kalmira-companion-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::wstring suggested;
    std::wstring chosen = (folder / "tabelle").wstring();
    c.SetFileChooser([&](CompanionFile, const std::wstring& offered) -> std::optional<std::wstring> {
        suggested = offered;
        return chosen;
    });
    Click(c, CompanionControl::SaveCsv);
    EXPECT_TRUE(suggested.ends_with(L"binomial-n4-p0,5.csv")) << Cp1252FromWide(suggested);
    EXPECT_EQ(
        FileContents(folder / "tabelle.csv"),
        "\xEF\xBB\xBF"
        "Binomialverteilung; n = 4; p = 0,5\r\nk;P(X = k);P(X ≤ k);P(X ≥ k)\r\n0;0,0625;0,0625;1\r\n"
        "1;0,25;0,3125;0,9375\r\n2;0,375;0,6875;0,6875\r\n3;0,25;0,9375;0,3125\r\n4;0,0625;1;0,0625\r\n");
    EXPECT_EQ(c.SavedText(), "Gespeichert: " + (folder / "tabelle.csv").string());

    chosen = (folder / "bild").wstring();
    Click(c, CompanionControl::SaveChart);
    EXPECT_TRUE(suggested.ends_with(L"binomial-n4-p0,5.svg"));
    const std::string svg = FileContents(folder / "bild.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("<rect"), std::string::npos);
    // As a PNG picture of the chart's size: the signature, then IHDR with
    // the width and height (big-endian), 8-bit RGB; a zlib stream follows.
    ASSERT_TRUE(c.ShownChart().has_value());
    EXPECT_EQ(c.SaveChart((folder / "bild.PNG").string()), std::nullopt);
    const std::string png = FileContents(folder / "bild.PNG");
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 16), std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
    const auto be32 = [&png](std::size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), static_cast<unsigned>(c.ShownChart()->width));
    EXPECT_EQ(be32(20), static_cast<unsigned>(c.ShownChart()->height));
    EXPECT_EQ(png.substr(24, 2), std::string("\x08\x02", 2));
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));

    const std::optional<std::string> refused = c.SaveCsv(folder.string());
    ASSERT_TRUE(refused.has_value());
    EXPECT_TRUE(refused->ends_with("kann nicht geschrieben werden: ein Ordner.")) << *refused;
    EXPECT_EQ(c.SavedText(), "");

    // p = 2 is refused: no table, so nothing to save.
    SetMain(Field::Edit_p_BinVert, "2");
    ASSERT_TRUE(Settle(c));
    EXPECT_EQ(c.MessageText(), "p muss zwischen 0 und 1 liegen, ist aber 2.");
    EXPECT_FALSE(IsWindowEnabled(c.Control(CompanionControl::SaveCsv)));
    EXPECT_EQ(c.SaveCsv((folder / "tabelle.csv").string()),
              std::optional<std::string>("Es gibt keine Tabelle zum Speichern."));
    EXPECT_EQ(FileContents(folder / "tabelle.csv").substr(0, 3), "\xEF\xBB\xBF");
    std::filesystem::remove_all(folder);
}

// The school's tasks in the binomial distribution's window: after
// Berechnen in the tab order, a task chosen from the list shows its inputs
// and is asked at once, its answer's lines all shown above the chart, an
// entry chosen from an input's list is asked, the region shaded, and
// another choice unchecks the tasks'. Expected values at n = 4, p = 1/2 by
// hand: μ = 2, σ = 1, so the 2σ range is {0; …; 4}; P(X ≤ 0) = 1/16 = α puts
// {0} in the left test's region; P(X ≥ 1) = 15/16.
TEST_F(Win32CompanionTest, OffersTheTasksOfTheBinomialDistribution)
{
    CompanionWindow& c = BinomialFourHalf();
    const HWND choice = c.Control(CompanionControl::TaskChoice);
    const HWND list = c.Control(CompanionControl::TaskList);
    ASSERT_NE(choice, nullptr);
    ASSERT_NE(list, nullptr);
    // Tab: Berechnen, the choice, the list, the test's four inputs, von.
    std::vector<HWND> chain{c.Control(CompanionControl::Ask)};
    for (int i = 0; i < 7; ++i) chain.push_back(GetNextDlgTabItem(c.Handle(), chain.back(), FALSE));
    const std::vector<HWND> expected{c.Control(CompanionControl::Ask),
                                     choice,
                                     list,
                                     c.TaskInput(0),
                                     c.TaskInput(1),
                                     c.TaskInput(2),
                                     c.TaskInput(3),
                                     c.Control(CompanionControl::From)};
    EXPECT_EQ(chain, expected);

    // The σ range: one input, a list of the usual c that takes a typed one
    // too, its keys through the fields' filter.
    ChooseEntry(c, list, tasks::TaskName(tasks::TaskKind::SigmaRange));
    EXPECT_EQ(Button_GetCheck(choice), BST_CHECKED);
    EXPECT_EQ(Button_GetCheck(c.Control(CompanionControl::UpperChoice)), BST_UNCHECKED);
    const HWND factor = c.TaskInput(0);
    ASSERT_NE(factor, nullptr);
    EXPECT_EQ(c.TaskInput(1), nullptr);
    EXPECT_TRUE(IsWindowVisible(factor));
    EXPECT_EQ(SendMessageW(factor, CB_GETCOUNT, 0, 0), 6);
    COMBOBOXINFO parts{};
    parts.cbSize = sizeof parts;
    ASSERT_TRUE(GetComboBoxInfo(factor, &parts));
    SetWindowTextW(factor, L"");
    TypeText(parts.hwndItem, "1.5x");
    EXPECT_EQ(Utf8Text(factor), "1,5");
    ChooseEntry(c, factor, "2");
    ASSERT_TRUE(Settle(c));
    const std::string answer = c.AnswerText();
    EXPECT_NE(answer.find("Werte k mit μ − 2σ ≤ k ≤ μ + 2σ = {0; …; 4}\n"), std::string::npos) << answer;
    // Every line shown: the answer's control holds them, the chart below.
    const HWND answerLine = c.Control(CompanionControl::Answer);
    const int lines = 1 + static_cast<int>(std::count(answer.begin(), answer.end(), '\n'));
    ASSERT_GE(lines, 6);
    const HDC dc = GetDC(answerLine);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(answerLine, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(answerLine, dc);
    RECT answerArea, chartArea;
    GetWindowRect(answerLine, &answerArea);
    GetWindowRect(c.Control(CompanionControl::Chart), &chartArea);
    EXPECT_GE(answerArea.bottom - answerArea.top, lines * metrics.tmHeight);
    EXPECT_GE(chartArea.top, answerArea.bottom);

    // The left test at α = P(X ≤ 0): the bar of 0 shaded, no other.
    AskTask(c, tasks::TaskKind::Test, {"links", "0,0625", "0,5", ""});
    Click(c, CompanionControl::Ask);
    ASSERT_TRUE(Settle(c));
    EXPECT_EQ(c.AnswerText().rfind("Ablehnungsbereich = {0}\n", 0), 0u) << c.AnswerText();
    ASSERT_TRUE(c.ShownChart().has_value());
    ASSERT_EQ(c.ShownChart()->bars.size(), 5u);
    for (const Bar& bar : c.ShownChart()->bars) EXPECT_EQ(bar.shaded > 0, bar.first == 0) << bar.first;

    // Obere Seite clicked: the tasks' choice unchecked, the tail asked.
    Type(c, CompanionControl::A, "1");
    Click(c, CompanionControl::UpperChoice);
    ASSERT_TRUE(Settle(c));
    EXPECT_EQ(Button_GetCheck(choice), BST_UNCHECKED);
    EXPECT_EQ(c.AnswerText(), "P(X ≥ 1) = 0,9375");

    // Another distribution's window offers no tasks.
    CompanionWindow& normal = companions->Open(FieldGroup::Normal);
    ASSERT_TRUE(Settle(normal));
    EXPECT_EQ(normal.Control(CompanionControl::TaskChoice), nullptr);
    EXPECT_EQ(normal.Control(CompanionControl::TaskList), nullptr);
    EXPECT_EQ(normal.TaskInput(0), nullptr);
    EXPECT_TRUE(errorBoxes.empty());
}

// A message that quotes 600 typed characters (one word far wider than the
// line) wraps within the window, all of its lines shown, as the Qt
// companion's does; the window keeps its size within the screen's work area.
TEST_F(Win32CompanionTest, LongMessagesWrapAndTheWindowStaysOnTheScreen)
{
    CompanionWindow& c = BinomialFourHalf();
    RECT before;
    GetWindowRect(c.Handle(), &before);
    const std::string typed(600, 'x');
    Type(c, CompanionControl::A, typed);
    Click(c, CompanionControl::Ask);
    ASSERT_TRUE(Settle(c));
    Pump(*window);
    const std::wstring message = WideFromUtf8(c.MessageText());
    ASSERT_NE(message.find(std::wstring(600, L'x')), std::wstring::npos) << c.MessageText();

    // The window where it was, within the work area.
    RECT after;
    GetWindowRect(c.Handle(), &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(c.Handle(), MONITOR_DEFAULTTONEAREST), &screen);
    EXPECT_GE(after.left, screen.rcWork.left);
    EXPECT_GE(after.top, screen.rcWork.top);
    EXPECT_LE(after.right, screen.rcWork.right);
    EXPECT_LE(after.bottom, screen.rcWork.bottom);

    // The line within the window, tall enough for the whole text at its
    // width: the text's width in the line's font (measured by the system)
    // over the line's width, three lines at least (600 characters are wider
    // than any screen here).
    const HWND line = c.Control(CompanionControl::Message);
    RECT client, shown;
    GetClientRect(c.Handle(), &client);
    GetWindowRect(line, &shown);
    MapWindowPoints(nullptr, c.Handle(), reinterpret_cast<POINT*>(&shown), 2);
    EXPECT_GE(shown.left, 0);
    EXPECT_LE(shown.right, client.right);
    const int width = shown.right - shown.left, height = shown.bottom - shown.top;
    const HDC screenDc = GetDC(line);
    const HGDIOBJ oldFont =
        SelectObject(screenDc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
    SIZE whole{};
    GetTextExtentPoint32W(screenDc, message.c_str(), static_cast<int>(message.size()), &whole);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screenDc, &metrics);
    SelectObject(screenDc, oldFont);
    ReleaseDC(line, screenDc);
    const int step = metrics.tmHeight + metrics.tmExternalLeading;
    const int lines = height / step;
    EXPECT_GE(lines, 3);
    EXPECT_GE(static_cast<long>(lines) * width, whole.cx);

    // Drawn: each of the lines the text needs at least has red ink in it,
    // the last one included (a word cut off at the edge leaves them blank).
    const HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP picture = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(picture, nullptr);
    const HGDIOBJ oldPicture = SelectObject(dc, picture);
    SendMessageW(line, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const auto inked = [&](int top) {
        for (int y = top; y < top + step && y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = pixels[y * width + x];
                // Red, more or less smoothed into the face's grey.
                if (((pixel >> 16) & 0xff) > ((pixel >> 8) & 0xff) + 40) return true;
            }
        return false;
    };
    const int needed = static_cast<int>((whole.cx + width - 1) / width);
    for (int i = 0; i < needed; ++i) EXPECT_TRUE(inked(i * step)) << "line " << i + 1 << " of " << needed;
    SelectObject(dc, oldPicture);
    DeleteObject(picture);
    DeleteDC(dc);
}

// The lines of a text: at blanks where the words fit, within a word wider
// than the line where the line is full. Expected values from the widths the
// system measures for the font (its characters' widths, not the breaking).
TEST(BrokenLines, BreakAtBlanksAndWithinTooLongWords)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    const auto extent = [dc](const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    // 600 x at a width of 100 x and a half: six lines of 100.
    const int x = extent(L"x");
    ASSERT_GT(x, 0);
    ASSERT_EQ(extent(std::wstring(100, L'x')), 100 * x);
    std::vector<std::wstring> lines = BrokenLines(dc, std::wstring(600, L'x'), 100 * x + x / 2);
    EXPECT_EQ(lines, std::vector<std::wstring>(6, std::wstring(100, L'x')));
    // Words that fit break at the blank, which goes with the break; a word
    // wider than the line after them starts a line of its own.
    const int twoWords = extent(L"eins zwei");
    EXPECT_EQ(BrokenLines(dc, L"eins zwei drei", twoWords),
              (std::vector<std::wstring>{L"eins zwei", L"drei"}));
    const std::wstring word(30, L'x');
    lines = BrokenLines(dc, L"eins " + word, 20 * x);
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"eins", std::wstring(20, L'x'), std::wstring(10, L'x')}));
    // A line break in the text ends a line; a narrow width still holds one
    // character a line.
    EXPECT_EQ(BrokenLines(dc, L"eins\nzwei", 1000), (std::vector<std::wstring>{L"eins", L"zwei"}));
    EXPECT_EQ(BrokenLines(dc, L"ab", 0), (std::vector<std::wstring>{L"a", L"b"}));
    SelectObject(dc, old);
    DeleteDC(dc);
}

// While its work is held, as a large chart would keep it for seconds, the
// main window takes typing; closing the companion stops the work, and a
// main window closed with a work held ends.
TEST_F(Win32CompanionTest, AHeldWorkLeavesBothWindowsUsable)
{
    SetMain(Field::Edit_n_BinVert, "4");
    SetMain(Field::Edit_p_BinVert, "0,5");
    hold.emplace();
    CompanionWindow& c = companions->Open(FieldGroup::Binomial);
    ASSERT_TRUE(PumpUntil(*window, [] { return HoldCompanionWork::Arrived() == 1; }));
    EXPECT_TRUE(c.Computing());
    const HWND k = window->Edit(Field::Edit_k_BinVert);
    SetWindowTextW(k, L"");
    TypeText(k, "3");
    EXPECT_EQ(Utf8Text(k), "3");
    SendMessageW(c.Handle(), WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil(*window, [&c] { return !c.Computing(); }));
    EXPECT_EQ(HoldCompanionWork::StoppedWhileHeld(), 1);
    // Opened again, held again, and the main window closed: the work stops.
    companions->Open(FieldGroup::Binomial);
    ASSERT_TRUE(PumpUntil(*window, [] { return HoldCompanionWork::Arrived() == 2; }));
    SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(HoldCompanionWork::StoppedWhileHeld(), 2);
    EXPECT_EQ(companions->Find(FieldGroup::Binomial), nullptr);
    EXPECT_TRUE(errorBoxes.empty());
}

}  // namespace
