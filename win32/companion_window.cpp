// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/companion_window.h"
#include "win32/clipboard.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "chart/svg_writer.h"
#include "encoding/codepage.h"
#include "form/companion_placement.h"
#include "numbertext/decimal_separator.h"
#include "run/error_box_text.h"
#include "run/window_calls.h"
#include "win32/accessibility.h"
#include "win32/broken_lines.h"
#include "win32/companion_tasks.h"
#include "win32/look.h"
#include "win32/main_window.h"
#include "win32/native_text.h"
#include "win32/png_file.h"
#include "window/event_handler.h"

namespace kalmira {

namespace {

constexpr wchar_t kCompanionClass[] = L"KalmiraCompanion";
constexpr wchar_t kChartClass[] = L"KalmiraChart";
// A call of the work's thread, its std::function in lParam.
constexpr UINT kPostedCall = WM_APP + 20;
constexpr UINT_PTR kWorkingNoteTimer = 1;
constexpr int kFirstId = 100;  // a control's id: kFirstId + its CompanionControl
constexpr int kControlCount = static_cast<int>(CompanionControl::Close) + 1;
constexpr WPARAM kMaxFieldLength = 8192;
// The task inputs' ids (CompanionTasks), beyond the controls'.
constexpr int kFirstTaskInputId = kFirstId + 100;
// A task input's own edit procedure: its field or the edit part of its list,
// which the list made.
constexpr wchar_t kSystemProcProperty[] = L"KalmiraSystemProc";

int IdOf(CompanionControl control)
{
    return kFirstId + static_cast<int>(control);
}

bool Down(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// As the main window's procedures: nothing leaves a message procedure as a
// C++ exception; what a handler did not catch goes to the error box.
template <class Handle>
LRESULT Guarded(const Handle& handle) noexcept
{
    try {
        return handle();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        RunEventHandler([&] { ShowErrorBox(ErrorMessage(error)); });
    }
    return 0;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// The main window's parameter texts as the companion reads them.
class WindowFields : public FieldTexts {
public:
    explicit WindowFields(const MainWindow& window) : window(window) {}
    std::string Text(Field field) const override { return Cp1252FromWide(WindowText(window.Edit(field))); }
    void SetText(Field, const std::string&) override {}

private:
    const MainWindow& window;
};

// Line ends as the clipboard of Windows has them.
std::wstring WithCrLf(const std::string& utf8)
{
    std::wstring text;
    for (const wchar_t c : WideFromUtf8(utf8)) {
        if (c == L'\n') text += L'\r';
        text += c;
    }
    return text;
}

void RegisterClasses(HINSTANCE instance, WNDPROC windowProc, WNDPROC chartProc)
{
    WNDCLASSW windowClass{};
    if (GetClassInfoW(instance, kCompanionClass, &windowClass)) return;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kCompanionClass;
    RegisterClassW(&windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = chartProc;
    windowClass.hIcon = nullptr;
    windowClass.hbrBackground = nullptr;
    windowClass.lpszClassName = kChartClass;
    RegisterClassW(&windowClass);
}

// The message font of the desktop, which has the Greek letters and "≤".
HFONT MessageFont(int dpi, bool vertical)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    if (font.lfHeight == 0) font.lfHeight = -12;
    font.lfHeight = MulDiv(font.lfHeight, dpi, 96);
    if (vertical) font.lfEscapement = font.lfOrientation = 900;
    return CreateFontIndirectW(&font);
}

// The answer's lines: a task answers in several, one under the other.
int AnswerLines(const std::wstring& text)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
}

int LineHeight(HWND window, HFONT font)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return static_cast<int>(metrics.tmHeight);
}

// The colours of the SVG writer; greyed while a new chart is made.
constexpr COLORREF kBarColour = RGB(0xb8, 0xc7, 0xd9);
constexpr COLORREF kShadedColour = RGB(0x2f, 0x6d, 0xb5);
constexpr COLORREF kAreaColour = RGB(0x82, 0xa7, 0xd3);  // the shaded colour at 0.6 on white
constexpr COLORREF kCurveColour = RGB(0x1d, 0x3f, 0x6e);
COLORREF Greyed(COLORREF colour, bool greyed)
{
    if (!greyed) return colour;
    const int grey = (GetRValue(colour) + GetGValue(colour) + GetBValue(colour)) / 3;
    const int light = grey + (255 - grey) * 5 / 8;
    return RGB(light, light, light);
}

}  // namespace

// ---- Building ----

CompanionWindow::CompanionWindow(MainWindow& owner, FieldGroup group)
    : owner(owner), group(group), controls(kControlCount, nullptr), fieldProcs(kControlCount, nullptr)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance, WindowProc, ChartProc);
    dpi = DpiOf(owner.Handle());
    font = MessageFont(dpi, false);
    verticalFont = MessageFont(dpi, true);
    RECT frame{0, 0, ScaledToDpi(760, dpi), ScaledToDpi(720, dpi)};
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window =
        CreateWindowExW(WS_EX_CONTROLPARENT, kCompanionClass, WideFromUtf8(CompanionTitle(group)).c_str(),
                        style, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                        frame.bottom - frame.top, owner.Handle(), nullptr, instance, this);
    if (window == nullptr)
        throw std::runtime_error("Das Fenster \"Tabelle und Diagramm\" kann nicht entstehen.");
    Build();
    session = std::make_unique<CompanionSession>(static_cast<CompanionView&>(*this));
    chooseFile = [this](CompanionFile file, const std::wstring& suggested) -> std::optional<std::wstring> {
        const bool csv = file == CompanionFile::Csv;
        const std::wstring title = WideFromUtf8(csv ? kCsvDialogTitle : kChartDialogTitle);
        std::wstring filter = WideFromUtf8(csv ? kCsvFilter : kSvgFilter);
        filter += L'\0';
        filter += csv ? L"*.csv" : L"*.svg";
        filter += L'\0';
        std::wstring name(32768, L'\0');
        std::copy(suggested.begin(), suggested.begin() + std::min<std::size_t>(suggested.size(), 32767),
                  name.begin());
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window;
        dialog.lpstrFilter = filter.c_str();
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(name.size());
        dialog.lpstrTitle = title.c_str();
        dialog.lpstrDefExt = csv ? L"csv" : L"svg";
        dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER;
        if (!GetSaveFileNameW(&dialog)) return std::nullopt;
        return std::wstring(name.c_str());
    };
}

CompanionWindow::~CompanionWindow()
{
    // Waits for the work; then nothing is posted any more.
    session.reset();
    if (window != nullptr) DestroyWindow(window);
    DeleteObject(font);
    DeleteObject(verticalFont);
}

void CompanionWindow::Build()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const WindowFields mainFields(owner);
    const auto make = [&](const wchar_t* className, const std::string& text, DWORD style, int id) {
        const HWND made =
            CreateWindowExW(0, className, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10,
                            10, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    // In the order of the controls' table, which is the tab order; the
    // caption before a field comes just before it, so that its letter leads
    // there, and "Tabelle" just before the table.
    bool firstChoice = true;
    for (const CompanionControlFacts& facts : CompanionControls()) {
        // The school's tasks where the distribution has them; their inputs
        // are made with their list.
        if (IsTaskControl(facts.control) && !OffersTasks(group)) continue;
        if (facts.control == CompanionControl::TaskInput) continue;
        const int id = IdOf(facts.control);
        const std::string caption = CaptionOf(facts.control, group);
        HWND made = nullptr;
        switch (facts.kind) {
            case CompanionControlKind::Label:
                // The message line is drawn here (PaintMessage): the static's
                // own word break cuts a word wider than the line off.
                made = make(L"STATIC", "",
                            SS_NOPREFIX | (facts.control == CompanionControl::Message ? SS_OWNERDRAW
                                                                                      : SS_LEFTNOWORDWRAP),
                            id);
                break;
            case CompanionControlKind::Button:
                made = make(
                    L"BUTTON", caption,
                    WS_TABSTOP | (facts.control == CompanionControl::Ask ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                    id);
                break;
            case CompanionControlKind::Choice:
                // The tasks' choice, after the fields, is a group of its own
                // for Tab; OnCommand unchecks the others.
                made = make(L"BUTTON", caption,
                            BS_AUTORADIOBUTTON | (firstChoice || facts.control == CompanionControl::TaskChoice
                                                      ? WS_GROUP | WS_TABSTOP
                                                      : 0),
                            id);
                firstChoice = false;
                break;
            case CompanionControlKind::Field: {
                captions.push_back(make(L"STATIC", caption, SS_RIGHT, -1));
                made = CreateWindowExW(
                    WS_EX_CLIENTEDGE, L"EDIT",
                    WideFromCp1252(InitialText(facts.control, mainFields, group, DecimalSeparator())).c_str(),
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, 0, 0, 10, 10, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
                SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
                SendMessageW(made, EM_SETLIMITTEXT, kMaxFieldLength, 0);
                SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
                fieldProcs[static_cast<std::size_t>(facts.control)] = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(made, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc)));
                break;
            }
            case CompanionControlKind::Chart:
                made = CreateWindowExW(0, kChartClass, WideFromUtf8(facts.spoken).c_str(),
                                       WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, this);
                break;
            case CompanionControlKind::Table:
                captions.push_back(make(L"STATIC", std::string(kTableCaption), SS_LEFT, -1));
                made = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                                       WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | LVS_REPORT |
                                           LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                                       0, 0, 10, 10, window,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
                SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
                ListView_SetExtendedListViewStyle(made, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
                break;
            case CompanionControlKind::List:  // the tasks' list, and their inputs after it
                taskControls = std::make_unique<CompanionTasks>(window, font, id, kFirstTaskInputId);
                made = taskControls->List();
                for (const HWND edit : taskControls->TypedFields()) {
                    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
                    SetPropW(edit, kSystemProcProperty,
                             reinterpret_cast<HANDLE>(SetWindowLongPtrW(
                                 edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FieldProc))));
                }
                taskControls->ShowInputs(DecimalSeparator());
                break;
        }
        controls[static_cast<std::size_t>(facts.control)] = made;
        AnswerScreenReaders(made, SpokenControlOf(facts.control, group));
    }
    SendMessageW(Control(CompanionControl::Message), WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    Button_SetCheck(Control(CompanionControl::UpperChoice), BST_CHECKED);
    EnableWindow(Control(CompanionControl::SaveCsv), FALSE);
    EnableWindow(Control(CompanionControl::SaveChart), FALSE);
    Layout();
}

HWND CompanionWindow::Control(CompanionControl control) const
{
    return controls[static_cast<std::size_t>(control)];
}

HWND CompanionWindow::TaskInput(std::size_t i) const
{
    return taskControls ? taskControls->Input(i) : nullptr;
}

// The controls in rows, as the Qt companion lays them out: the chart and
// the table share the height left, 3 to 2.
void CompanionWindow::Layout()
{
    RECT area;
    GetClientRect(window, &area);
    const auto s = [this](int length) { return ScaledToDpi(length, dpi); };
    const int width = static_cast<int>(area.right);
    const int margin = s(8), gap = s(6), line = s(24);
    const auto put = [](HWND control, int left, int top, int w, int h) {
        SetWindowPos(control, nullptr, left, top, std::max(w, 0), std::max(h, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const auto at = [this](CompanionControl control) { return Control(control); };
    int y = margin;
    // 1. The parameters and Aktualisieren.
    put(at(CompanionControl::Refresh), width - margin - s(120), y, s(120), line);
    put(at(CompanionControl::Parameters), margin, y + s(4), width - 3 * margin - s(120), s(20));
    y += line + gap;
    // 2. The choices.
    // Each choice as wide as its caption and its round button.
    {
        const HDC dc = GetDC(window);
        const HGDIOBJ old = SelectObject(dc, font);
        int x = margin;
        for (const CompanionControlFacts& facts : CompanionControls()) {
            if (facts.kind != CompanionControlKind::Choice || IsTaskControl(facts.control)) continue;
            const std::wstring caption = WideFromUtf8(CaptionOf(facts.control, group));
            SIZE size{};
            GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
            const int choiceWidth = static_cast<int>(size.cx) + s(28);
            put(at(facts.control), x, y, choiceWidth, line);
            x += choiceWidth + gap;
        }
        SelectObject(dc, old);
        ReleaseDC(window, dc);
    }
    y += line + gap;
    // 3. a, b, q and Berechnen; 5. the table's range: caption and field.
    const auto fields = [&](std::initializer_list<CompanionControl> row, std::size_t firstCaption, int x,
                            int captionWidth) {
        std::size_t caption = firstCaption;
        for (const CompanionControl field : row) {
            put(captions[caption++], x, y + s(4), captionWidth, s(20));
            x += captionWidth + s(4);
            put(at(field), x, y, s(90), line);
            x += s(90) + gap * 2;
        }
        return x;
    };
    const int askAt =
        fields({CompanionControl::A, CompanionControl::B, CompanionControl::Q}, 0, margin, s(20));
    put(at(CompanionControl::Ask), askAt, y, s(110), line);
    y += line + gap;
    // 3a. The tasks' choice and list on one row, the task's inputs on the next.
    if (taskControls) {
        const std::wstring caption = WideFromUtf8(CaptionOf(CompanionControl::TaskChoice, group));
        const HDC dc = GetDC(window);
        const HGDIOBJ old = SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(window, dc);
        const int choiceWidth = static_cast<int>(size.cx) + s(28);
        put(at(CompanionControl::TaskChoice), margin, y, choiceWidth, line);
        y += taskControls->Layout(margin + choiceWidth + gap, margin, y, line, gap, dpi);
    }
    // 4. The answer (a task's in lines) and the message, then the chart.
    const int answerHeight = std::max(
        s(20), AnswerLines(WindowText(at(CompanionControl::Answer))) * LineHeight(window, font) + s(4));
    put(at(CompanionControl::Answer), margin, y, width - 2 * margin, answerHeight);
    y += answerHeight;
    const int fixedBelow = line + gap + gap + line + margin;
    // The message as tall as its lines, two at least, and at most what
    // leaves the chart and the table their least height: the window stays
    // as large as it is, within the screen.
    const int messageRoom = static_cast<int>(area.bottom) - y - gap - fixedBelow - gap - s(120);
    const int messageHeight = std::max(std::min(MessageHeight(width - 2 * margin), messageRoom), s(36));
    put(at(CompanionControl::Message), margin, y, width - 2 * margin, messageHeight);
    y += messageHeight + gap;
    const int shared = std::max(static_cast<int>(area.bottom) - y - fixedBelow - gap, s(120));
    const int chartHeight = shared * 3 / 5;
    put(at(CompanionControl::Chart), margin, y, width - 2 * margin, chartHeight);
    y += chartHeight + gap;
    put(captions[6], margin, y + s(4), s(60), s(20));
    fields({CompanionControl::From, CompanionControl::To, CompanionControl::Step}, 3, margin + s(64), s(80));
    y += line + gap;
    const int tableHeight = shared - chartHeight;
    const HWND list = at(CompanionControl::Table);
    put(list, margin, y, width - 2 * margin, tableHeight);
    const int column = std::max((width - 2 * margin - GetSystemMetrics(SM_CXVSCROLL) - s(4)) / 4, s(40));
    for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(list, i, column);
    y += tableHeight + gap;
    // 6. Saving and closing.
    put(at(CompanionControl::SaveCsv), margin, y, s(160), line);
    put(at(CompanionControl::SaveChart), margin + s(166), y, s(170), line);
    put(at(CompanionControl::Saved), margin + s(342), y + s(4), width - 3 * margin - s(342) - s(110), s(20));
    put(at(CompanionControl::Close), width - margin - s(110), y, s(110), line);
}

// Beside the main window where the screen has room (form/companion_placement).
void CompanionWindow::PlaceBesideOwner()
{
    RECT owned, mine;
    GetWindowRect(owner.Handle(), &owned);
    GetWindowRect(window, &mine);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(owner.Handle(), MONITOR_DEFAULTTONEAREST), &screen);
    const RECT& work = screen.rcWork;
    RECT least{0, 0, ScaledToDpi(480, dpi), ScaledToDpi(420, dpi)};
    AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
    const Geometry placed =
        PlaceBeside({owned.left, owned.top, owned.right - owned.left, owned.bottom - owned.top},
                    {mine.right - mine.left, mine.bottom - mine.top},
                    {least.right - least.left, least.bottom - least.top},
                    {work.left, work.top, work.right - work.left, work.bottom - work.top});
    SetWindowPos(window, nullptr, placed.left, placed.top, placed.width, placed.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void CompanionWindow::Open()
{
    if (!placed) {
        PlaceBesideOwner();
        placed = true;
    }
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    if (GetFocus() == nullptr || !IsChild(window, GetFocus())) SetFocus(Control(CompanionControl::Refresh));
    Refresh();
}

// ---- Asking ----

CompanionQuestion CompanionWindow::Asked() const
{
    for (const CompanionControlFacts& facts : CompanionControls())
        if (facts.kind == CompanionControlKind::Choice && Control(facts.control) != nullptr &&
            Button_GetCheck(Control(facts.control)) == BST_CHECKED)
            return QuestionOf(facts.control);
    return QuestionOf(CompanionControl::UpperChoice);
}

void CompanionWindow::Refresh()
{
    const auto typed = [this](CompanionControl field) { return Cp1252FromWide(WindowText(Control(field))); };
    CompanionTexts texts{typed(CompanionControl::A),  typed(CompanionControl::B),
                         typed(CompanionControl::Q),  typed(CompanionControl::From),
                         typed(CompanionControl::To), typed(CompanionControl::Step)};
    if (taskControls) {
        texts.task = taskControls->Chosen();
        texts.taskTexts = taskControls->Texts();
    }
    RECT chartArea;
    GetClientRect(Control(CompanionControl::Chart), &chartArea);
    CompanionRead read = ReadCompanion(WindowFields(owner), group, Asked(), texts, DecimalSeparator(),
                                       chartArea.right, chartArea.bottom);
    SetWindowTextW(Control(CompanionControl::Parameters), WideFromUtf8(read.parametersText).c_str());
    if (!read.snapshot) {
        session->Forget();
        SetAnswerText(L"");
        answerMessage = read.message;
        tableMessage.clear();
        ShowMessages();
        chart.reset();
        InvalidateRect(Control(CompanionControl::Chart), nullptr, TRUE);
        EnableWindow(Control(CompanionControl::SaveChart), FALSE);
        SetTable({});
        return;
    }
    session->Submit(std::move(*read.snapshot));
}

void CompanionWindow::ShowMessages()
{
    ShowMessage(ShownMessage(answerMessage, tableMessage));
}

void CompanionWindow::ShowMessage(const std::string& text)
{
    const HWND line = Control(CompanionControl::Message);
    SetWindowTextW(line, WideFromUtf8(text).c_str());
    Layout();
    InvalidateRect(line, nullptr, TRUE);
}

// ---- The message line ----

int CompanionWindow::MessageHeight(int width) const
{
    // A minimized window has no width to break into.
    if (width <= 0) return 0;
    const HWND line = Control(CompanionControl::Message);
    const HDC dc = GetDC(line);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring text = WindowText(line);
    const std::size_t lines = text.empty() ? 0 : BrokenLines(dc, text, width).size();
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    return static_cast<int>(lines) * static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);
}

// In the refusals' red, broken into lines as BrokenLines breaks it; the
// lines below the control's height are left out.
void CompanionWindow::PaintMessage(const DRAWITEMSTRUCT& item) const
{
    const HDC dc = item.hDC;
    const RECT& area = item.rcItem;
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, RGB(0xb0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int step = static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);
    int top = static_cast<int>(area.top);
    for (const std::wstring& shown :
         BrokenLines(dc, WindowText(item.hwndItem), static_cast<int>(area.right - area.left))) {
        if (top + step > area.bottom) break;
        ExtTextOutW(dc, area.left, top, ETO_CLIPPED, &area, shown.c_str(), static_cast<UINT>(shown.size()),
                    nullptr);
        top += step;
    }
    SelectObject(dc, old);
}

std::string CompanionWindow::AnswerText() const
{
    return Utf8FromWide(WindowText(Control(CompanionControl::Answer)));
}
std::string CompanionWindow::MessageText() const
{
    return Utf8FromWide(WindowText(Control(CompanionControl::Message)));
}
std::string CompanionWindow::SavedText() const
{
    return Utf8FromWide(WindowText(Control(CompanionControl::Saved)));
}
std::string CompanionWindow::ParametersText() const
{
    return Utf8FromWide(WindowText(Control(CompanionControl::Parameters)));
}

// ---- The session's calls ----

void CompanionWindow::Post(std::function<void()> call)
{
    auto* posted = new std::function<void()>(std::move(call));
    if (!PostMessageW(window, kPostedCall, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

void CompanionWindow::StartWorkingNote()
{
    SetTimer(window, kWorkingNoteTimer, 500, nullptr);
}

void CompanionWindow::StopWorkingNote()
{
    KillTimer(window, kWorkingNoteTimer);
}

// A task's answer of other lines than the last one's lays the window out
// anew: the chart and the table make room for it.
void CompanionWindow::SetAnswerText(const std::wstring& text)
{
    const HWND answer = Control(CompanionControl::Answer);
    const bool otherLines = AnswerLines(text) != AnswerLines(WindowText(answer));
    SetWindowTextW(answer, text.c_str());
    if (otherLines) Layout();
}

void CompanionWindow::ShowAnswer(const CompanionAnswer& result)
{
    SetAnswerText(WideFromUtf8(result.answer));
    answerMessage = result.message;
    ShowMessages();
    chart = result.chart;
    chartGreyed = false;
    InvalidateRect(Control(CompanionControl::Chart), nullptr, TRUE);
    EnableWindow(Control(CompanionControl::SaveChart), chart.has_value());
}

void CompanionWindow::ShowTable(const CompanionTable& result)
{
    if (result.chosenRange) {
        SetWindowTextW(Control(CompanionControl::From), WideFromCp1252((*result.chosenRange)[0]).c_str());
        SetWindowTextW(Control(CompanionControl::To), WideFromCp1252((*result.chosenRange)[1]).c_str());
        SetWindowTextW(Control(CompanionControl::Step), WideFromCp1252((*result.chosenRange)[2]).c_str());
    }
    tableMessage = result.message;
    ShowMessages();
    if (session->Last()) SetTable(TableTextOf(*session->Last(), result));
    EnableWindow(Control(CompanionControl::Table), TRUE);
}

void CompanionWindow::SetTable(CompanionTableText text)
{
    table = std::move(text);
    const HWND list = Control(CompanionControl::Table);
    cells.clear();
    cells.reserve(table.rows.size());
    for (const auto& row : table.rows) {
        std::vector<std::wstring> line;
        for (const std::string& cell : row) line.push_back(WideFromUtf8(cell));
        cells.push_back(std::move(line));
    }
    // The columns' captions, right-aligned numbers.
    while (ListView_DeleteColumn(list, 0)) {
    }
    RECT area;
    GetClientRect(list, &area);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        std::wstring caption = WideFromUtf8(table.columns[i]);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = i == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
        column.cx = std::max<int>((area.right - GetSystemMetrics(SM_CXVSCROLL)) / 4, 40);
        column.pszText = caption.data();
        ListView_InsertColumn(list, static_cast<int>(i), &column);
    }
    ListView_SetItemCountEx(list, static_cast<int>(cells.size()), 0);
    InvalidateRect(list, nullptr, TRUE);
    EnableWindow(Control(CompanionControl::SaveCsv), !table.rows.empty());
}

void CompanionWindow::ShowWorking(bool answerOwed, bool tableOwed)
{
    const HWND answer = Control(CompanionControl::Answer);
    if (!answerOwed && !tableOwed) {
        chartGreyed = false;
        InvalidateRect(Control(CompanionControl::Chart), nullptr, TRUE);
        EnableWindow(Control(CompanionControl::Table), TRUE);
        if (AnswerText() == kWorkingText) SetWindowTextW(answer, L"");
        return;
    }
    if (answerOwed) {
        SetWindowTextW(answer, WideFromUtf8(kWorkingText).c_str());
        chartGreyed = true;
        InvalidateRect(Control(CompanionControl::Chart), nullptr, TRUE);
    }
    if (tableOwed) EnableWindow(Control(CompanionControl::Table), FALSE);
}

void CompanionWindow::ShowNoThread()
{
    SetWindowTextW(Control(CompanionControl::Answer), L"");
    answerMessage = kNoThreadForTheRun;
    tableMessage.clear();
    ShowMessages();
}

// ---- Copying and saving ----

void CompanionWindow::CopySelection()
{
    const HWND list = Control(CompanionControl::Table);
    std::vector<std::pair<int, int>> selected;
    for (int row = ListView_GetNextItem(list, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(list, row, LVNI_SELECTED))
        for (int column = 0; column < static_cast<int>(table.columns.size()); ++column)
            selected.emplace_back(row, column);
    const std::string text = SelectionText(table, selected);
    if (!text.empty()) SetClipboardText(window, WithCrLf(text));
}

std::optional<std::string> CompanionWindow::WriteFile(const std::string& path, std::string_view contents)
{
    if (const std::optional<std::string> failed = SaveFile(path, contents)) {
        SetWindowTextW(Control(CompanionControl::Saved), L"");
        return failed;
    }
    SetWindowTextW(Control(CompanionControl::Saved), WideFromUtf8(kalmira::SavedText(path)).c_str());
    return std::nullopt;
}

std::optional<std::string> CompanionWindow::SaveCsv(const std::string& path)
{
    if (table.rows.empty()) return std::string(kNoTableToSave);
    return WriteFile(path, CsvContents(table));
}

std::optional<std::string> CompanionWindow::SaveChart(const std::string& path)
{
    if (!chart) return std::string(kNoChartToSave);
    if (!IsPngName(path)) return WriteFile(path, ChartSvg(*chart));
    // The picture as the view draws it, at the size the chart was made for.
    const int width = std::max(1, static_cast<int>(chart->width));
    const int height = std::max(1, static_cast<int>(chart->height));
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;  // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HBITMAP picture = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || picture == nullptr || bits == nullptr) {
        if (picture != nullptr) DeleteObject(picture);
        if (dc != nullptr) DeleteDC(dc);
        return std::string(kNoPngWritten);
    }
    const HGDIOBJ old = SelectObject(dc, picture);
    const RECT area{0, 0, width, height};
    DrawChartOn(dc, area, false);
    GdiFlush();
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++i) {
        rgb[3 * i] = pixels[4 * i + 2];  // BGRX in the section
        rgb[3 * i + 1] = pixels[4 * i + 1];
        rgb[3 * i + 2] = pixels[4 * i];
    }
    SelectObject(dc, old);
    DeleteObject(picture);
    DeleteDC(dc);
    return WriteFile(path, PngOfRgb(width, height, rgb));
}

std::wstring CompanionWindow::SuggestedPath(CompanionFile file) const
{
    const std::wstring name =
        WideFromUtf8(SuggestedName(session->Last(), file == CompanionFile::Csv ? "csv" : "svg"));
    wchar_t folder[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK ||
        folder[0] == 0)
        return name;
    std::wstring path = folder;
    if (path.back() != L'\\') path += L'\\';
    return path + name;
}

void CompanionWindow::AskCsvFile()
{
    const std::optional<std::wstring> chosen =
        chooseFile(CompanionFile::Csv, SuggestedPath(CompanionFile::Csv));
    if (!chosen || chosen->empty()) return;
    const std::string path = CsvFilePath(Utf8FromWide(*chosen));
    // A failure shows over a refusal of the answer, which comes back with the
    // next save that succeeds.
    if (const std::optional<std::string> failed = SaveCsv(path))
        ShowMessage(*failed);
    else
        ShowMessages();
}

void CompanionWindow::AskChartFile()
{
    const std::optional<std::wstring> chosen =
        chooseFile(CompanionFile::Chart, SuggestedPath(CompanionFile::Chart));
    if (!chosen || chosen->empty()) return;
    const std::string path = ChartFilePath(Utf8FromWide(*chosen), false);
    if (const std::optional<std::string> failed = SaveChart(path))
        ShowMessage(*failed);
    else
        ShowMessages();
}

// ---- Input ----

void CompanionWindow::OnCommand(int id, int code)
{
    const auto control = static_cast<CompanionControl>(id - kFirstId);
    if (id == IDCANCEL) {
        ShowWindow(window, SW_HIDE);
        session->Stop();
        return;
    }
    if (id == IDOK) {
        Refresh();
        return;
    }
    if (taskControls && taskControls->OnCommand(id, code) != CompanionTasks::Change::None) {
        OnTaskCommand(id, code);
        return;
    }
    if (id < kFirstId || id >= kFirstId + kControlCount || code != BN_CLICKED) return;
    // Every choice asks at once, the only one checked.
    if (FactsOf(control).kind == CompanionControlKind::Choice) {
        for (const CompanionControlFacts& facts : CompanionControls())
            if (facts.kind == CompanionControlKind::Choice && Control(facts.control) != nullptr)
                Button_SetCheck(Control(facts.control),
                                facts.control == control ? BST_CHECKED : BST_UNCHECKED);
        Refresh();
        return;
    }
    switch (control) {
        case CompanionControl::Refresh:
        case CompanionControl::Ask:
            Refresh();
            break;
        case CompanionControl::SaveCsv:
            AskCsvFile();
            break;
        case CompanionControl::SaveChart:
            AskChartFile();
            break;
        case CompanionControl::Close:
            ShowWindow(window, SW_HIDE);
            session->Stop();
            break;
        default:
            break;
    }
}

// Another task shows its inputs, checks the tasks' choice and asks; an
// input chosen from its list asks where the tasks are the choice, once the
// list has written the entry into its edit part (after this notification).
void CompanionWindow::OnTaskCommand(int id, int code)
{
    const HWND choice = Control(CompanionControl::TaskChoice);
    if (taskControls->OnCommand(id, code) == CompanionTasks::Change::Task) {
        taskControls->ShowInputs(DecimalSeparator());
        Layout();
        OnCommand(IdOf(CompanionControl::TaskChoice), BN_CLICKED);
        return;
    }
    Post([this, choice] {
        if (Button_GetCheck(choice) == BST_CHECKED) Refresh();
    });
}

namespace {

// The control whose filter a field has: a task input's edit is the one
// outside the controls' ids.
CompanionControl FieldControlOf(HWND field)
{
    const int id = GetDlgCtrlID(field);
    return id >= kFirstId && id < kFirstId + kControlCount ? static_cast<CompanionControl>(id - kFirstId)
                                                           : CompanionControl::TaskInput;
}

}  // namespace

void CompanionWindow::PasteInto(HWND field)
{
    const CompanionControl control = FieldControlOf(field);
    const std::optional<std::string> kept =
        EinfuegeText(FilterOf(control), Cp1252FromWide(ClipboardText(window)));
    if (!kept) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(WideFromCp1252(*kept).c_str()));
}

LRESULT CALLBACK CompanionWindow::FieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CompanionWindow*>(GetWindowLongPtrW(field, GWLP_USERDATA));
    return Guarded([&] { return self->OnFieldMessage(field, message, wParam, lParam); });
}

LRESULT CompanionWindow::OnFieldMessage(HWND field, UINT message, WPARAM wParam, LPARAM lParam)
{
    const CompanionControl control = FieldControlOf(field);
    const WNDPROC systemProc = control == CompanionControl::TaskInput
                                   ? reinterpret_cast<WNDPROC>(GetPropW(field, kSystemProcProperty))
                                   : fieldProcs[static_cast<std::size_t>(control)];
    switch (message) {
        case WM_CHAR: {
            // Strg+V pastes through the filter; Strg+A selects all; the
            // other editing keys are the edit control's.
            if (wParam == 22) {
                PasteInto(field);
                return 0;
            }
            if (wParam == 1) {
                SendMessageW(field, EM_SETSEL, 0, -1);
                return 0;
            }
            if (wParam == 3 || wParam == 24 || wParam == 26) break;
            if (wParam == '\r' || wParam == 27 || wParam == '\t') return 0;
            char key = Cp1252FromWide(std::wstring(1, static_cast<wchar_t>(wParam)))[0];
            FilterCompanionKey(control, key);
            if (key == 0) {
                MessageBeep(MB_OK);
                return 0;
            }
            return CallWindowProcW(systemProc, field, WM_CHAR, WideFromCp1252(std::string(1, key))[0],
                                   lParam);
        }
        case WM_KEYDOWN:
            if (wParam == VK_INSERT && Down(VK_SHIFT) && !Down(VK_CONTROL)) {
                PasteInto(field);
                return 0;
            }
            break;
        case WM_PASTE:
            PasteInto(field);
            return 0;
        case WM_NCDESTROY:
            if (control == CompanionControl::TaskInput) RemovePropW(field, kSystemProcProperty);
            break;
        default:
            break;
    }
    return CallWindowProcW(systemProc, field, message, wParam, lParam);
}

bool CompanionWindow::PreTranslate(MSG& message)
{
    if (window == nullptr || (message.hwnd != window && !IsChild(window, message.hwnd))) return false;
    // Strg+C or Strg+Einfg in the table copies its selected rows.
    if (message.message == WM_KEYDOWN && message.hwnd == Control(CompanionControl::Table) &&
        Down(VK_CONTROL) && (message.wParam == 'C' || message.wParam == VK_INSERT)) {
        RunEventHandler([this] { CopySelection(); });
        return true;
    }
    return IsDialogMessageW(window, &message) != 0;
}

// ---- The chart ----

void CompanionWindow::PaintChart()
{
    const HWND view = Control(CompanionControl::Chart);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(view, &paint);
    RECT area;
    GetClientRect(view, &area);
    DrawChartOn(dc, area, chartGreyed);
    EndPaint(view, &paint);
}

// The chart on white, stretched to `area` where it was made for another
// size (a new one is coming).
void CompanionWindow::DrawChartOn(HDC dc, const RECT& area, bool greyed)
{
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (chart && chart->width > 0 && chart->height > 0) {
        const double sx = area.right / chart->width, sy = area.bottom / chart->height;
        const auto X = [sx](double x) { return static_cast<int>(std::lround(x * sx)); };
        const auto Y = [sy](double y) { return static_cast<int>(std::lround(y * sy)); };
        const auto fill = [&](const Box& box, COLORREF colour) {
            if (box.width <= 0 || box.height <= 0) return;
            RECT r{X(box.left), Y(box.top), X(box.left + box.width), Y(box.top + box.height)};
            if (r.right == r.left) r.right = r.left + 1;
            FillRect(dc, &r, SolidBrushOf(Greyed(colour, greyed)));
        };
        // 1. Bars with their asked parts.
        for (const Bar& bar : chart->bars) {
            fill(bar.box, kBarColour);
            if (bar.shaded > 0) fill(bar.shadedBox, kShadedColour);
        }
        // 2. The asked area and the curve.
        const auto points = [&](const std::vector<Point>& from) {
            std::vector<POINT> to;
            to.reserve(from.size());
            for (const Point& p : from) to.push_back({X(p.x), Y(p.y)});
            return to;
        };
        if (!chart->shadedOutline.empty()) {
            const std::vector<POINT> outline = points(chart->shadedOutline);
            const HGDIOBJ oldBrush = SelectObject(dc, SolidBrushOf(Greyed(kAreaColour, greyed)));
            const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
            Polygon(dc, outline.data(), static_cast<int>(outline.size()));
            SelectObject(dc, oldPen);
            SelectObject(dc, oldBrush);
        }
        if (!chart->curve.empty()) {
            const std::vector<POINT> curve = points(chart->curve);
            const HPEN pen =
                CreatePen(PS_SOLID, std::max(1, MulDiv(3, dpi, 192)), Greyed(kCurveColour, greyed));
            const HGDIOBJ oldPen = SelectObject(dc, pen);
            Polyline(dc, curve.data(), static_cast<int>(curve.size()));
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        // 3. Axes, ticks and labels.
        const HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
        const Box& plot = chart->plot;
        const double bottom = plot.top + plot.height;
        MoveToEx(dc, X(plot.left), Y(bottom), nullptr);
        LineTo(dc, X(plot.left + plot.width), Y(bottom));
        MoveToEx(dc, X(plot.left), Y(plot.top), nullptr);
        LineTo(dc, X(plot.left), Y(bottom));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, greyed ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
        const auto text = [&](double x, double y, const std::string& utf8, Anchor anchor, bool vertical) {
            const std::wstring shown = WideFromUtf8(utf8);
            SelectObject(dc, vertical ? verticalFont : font);
            SetTextAlign(dc, TA_BASELINE | (anchor == Anchor::Start    ? TA_LEFT
                                            : anchor == Anchor::Middle ? TA_CENTER
                                                                       : TA_RIGHT));
            TextOutW(dc, X(x), Y(y), shown.c_str(), static_cast<int>(shown.size()));
        };
        const HGDIOBJ oldFont = SelectObject(dc, font);
        for (const Tick& tick : chart->xTicks) {
            MoveToEx(dc, X(tick.position), Y(bottom), nullptr);
            LineTo(dc, X(tick.position), Y(bottom + 5));
            text(tick.position, bottom + 18, tick.label, Anchor::Middle, false);
        }
        for (const Tick& tick : chart->yTicks) {
            MoveToEx(dc, X(plot.left - 5), Y(tick.position), nullptr);
            LineTo(dc, X(plot.left), Y(tick.position));
            text(plot.left - 8, tick.position + 4, tick.label, Anchor::End, false);
        }
        for (const Label& label : chart->labels)
            text(label.at.x, label.at.y, label.text, label.anchor, label.vertical);
        SelectObject(dc, oldFont);
        SelectObject(dc, oldPen);
    }
}

LRESULT CALLBACK CompanionWindow::ChartProc(HWND view, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(
            view, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* self = reinterpret_cast<CompanionWindow*>(GetWindowLongPtrW(view, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(view, message, wParam, lParam);
    return Guarded([&]() -> LRESULT {
        switch (message) {
            case WM_PAINT:
                self->PaintChart();
                return 0;
            case WM_ERASEBKGND:
                return 1;
            case WM_SIZE:
                // A window dragged larger gives many sizes in a row; each new
                // one stops the chart being made for the one before.
                if (self->session && IsWindowVisible(self->window))
                    self->session->ResizeChart(LOWORD(lParam), HIWORD(lParam));
                return 0;
            default:
                return DefWindowProcW(view, message, wParam, lParam);
        }
    });
}

// ---- The window's messages ----

LRESULT CALLBACK CompanionWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CompanionWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CompanionWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return self->OnMessage(message, wParam, lParam); });
}

LRESULT CompanionWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case kPostedCall: {
            std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
            RunEventHandler(*call);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kWorkingNoteTimer) {
                KillTimer(window, kWorkingNoteTimer);
                RunEventHandler([this] { session->WorkingNoteDue(); });
            }
            return 0;
        case DM_GETDEFID:
            return MAKELRESULT(IdOf(CompanionControl::Ask), DC_HASDEFID);
        case WM_COMMAND:
            RunEventHandler([&] { OnCommand(LOWORD(wParam), HIWORD(wParam)); });
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->hwndFrom == Control(CompanionControl::Table) && header->code == LVN_GETDISPINFOW) {
                auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
                const auto row = static_cast<std::size_t>(info->item.iItem);
                const auto column = static_cast<std::size_t>(info->item.iSubItem);
                if ((info->item.mask & LVIF_TEXT) && row < cells.size() && column < cells[row].size() &&
                    info->item.cchTextMax > 0) {
                    const std::wstring& cell = cells[row][column];
                    const std::size_t n = std::min<std::size_t>(
                        cell.size(), static_cast<std::size_t>(info->item.cchTextMax) - 1);
                    std::copy_n(cell.c_str(), n, info->item.pszText);
                    info->item.pszText[n] = L'\0';
                }
                return 0;
            }
            break;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->hwndItem == Control(CompanionControl::Message)) {
                PaintMessage(*item);
                return TRUE;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
            if (reinterpret_cast<HWND>(lParam) == Control(CompanionControl::Message)) {
                const auto dc = reinterpret_cast<HDC>(wParam);
                SetTextColor(dc, RGB(0xb0, 0, 0));
                SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
            }
            break;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            RECT least{0, 0, ScaledToDpi(480, dpi), ScaledToDpi(420, dpi)};
            AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
            limits->ptMinTrackSize = {least.right - least.left, least.bottom - least.top};
            return 0;
        }
        case WM_CLOSE:
            // Closing hides it and stops its work; opening it again refreshes.
            ShowWindow(window, SW_HIDE);
            session->Stop();
            return 0;
        case WM_DESTROY:
            // With the main window: the work ends before the controls go, and
            // calls it posted are dropped here.
            session.reset();
            for (MSG posted; PeekMessageW(&posted, window, kPostedCall, kPostedCall, PM_REMOVE);)
                delete reinterpret_cast<std::function<void()>*>(posted.lParam);
            return 0;
        case WM_NCDESTROY:
            window = nullptr;
            break;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// ---- The six ----

Companions::Companions(MainWindow& owner) : owner(owner) {}

Companions::~Companions() = default;

CompanionWindow& Companions::Open(FieldGroup group)
{
    CompanionWindow* companion = Find(group);
    if (companion == nullptr) {
        windows.erase(std::remove_if(windows.begin(), windows.end(),
                                     [group](const auto& w) { return w->Group() == group; }),
                      windows.end());
        windows.push_back(std::make_unique<CompanionWindow>(owner, group));
        companion = windows.back().get();
    }
    companion->Open();
    return *companion;
}

CompanionWindow* Companions::Find(FieldGroup group) const
{
    for (const auto& companion : windows)
        if (companion->Group() == group && companion->Handle() != nullptr) return companion.get();
    return nullptr;
}

bool Companions::PreTranslate(MSG& message)
{
    for (const auto& companion : windows)
        if (companion->PreTranslate(message)) return true;
    return false;
}

void Companions::FieldChanged(Field field)
{
    CompanionWindow* companion = Find(Facts(field).group);
    if (companion != nullptr && IsWindowVisible(companion->Handle())) companion->Refresh();
}

}  // namespace kalmira
