// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/main_window.h"
#include "win32/clipboard.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/meldung.h"
#include "companion_form/companion_form.h"
#include "encoding/codepage.h"
#include "encoding/cp1252_literal.h"
#include "form/field_texts.h"
#include "form/window_placement.h"
#include "run/error_box_text.h"
#include "win32/accessibility.h"
#include "win32/boxes.h"
#include "win32/look.h"
#include "win32/native_text.h"
#include "win32/scrolling.h"
#include "window/event_handler.h"

namespace kalmira {

namespace {

constexpr wchar_t kFormClass[] = L"KalmiraForm";
constexpr wchar_t kContainerClass[] = L"KalmiraContainer";
// The most characters a field holds, as in the window on Linux.
constexpr WPARAM kMaxFieldLength = 8192;
constexpr int kScrollLine = 16;
// The room left round a control the focus scrolls into view, as the Qt
// window's scroll area leaves it.
constexpr int kFocusMargin = 50;

bool Down(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// Every message procedure runs through here: the handlers of the window
// catch their own errors (RunEventHandler), and this is the last line behind
// them, so that no C++ exception ever unwinds through the system's dispatch.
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

void RegisterClasses(HINSTANCE instance, WNDPROC formProc, WNDPROC containerProc)
{
    WNDCLASSW windowClass{};
    if (GetClassInfoW(instance, kFormClass, &windowClass)) return;
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = formProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = LoadIconW(instance, L"MAINICON");
    windowClass.lpszClassName = kFormClass;
    RegisterClassW(&windowClass);
    // The client area and the group boxes: containers that paint their own
    // colour and pass what their controls tell them on to the window.
    windowClass.style = 0;
    windowClass.lpfnWndProc = containerProc;
    windowClass.hIcon = nullptr;
    windowClass.lpszClassName = kContainerClass;
    RegisterClassW(&windowClass);
}

bool IsEditingCommand(MenuCommand command)
{
    return command == MenuCommand::Undo || command == MenuCommand::Cut || command == MenuCommand::Copy ||
           command == MenuCommand::Paste || command == MenuCommand::Delete ||
           command == MenuCommand::SelectAll;
}

// The text on the clipboard, empty when it holds none.
// The folder of the running program, with its final backslash.
std::wstring ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

}  // namespace

// A control made from the description, and for a field its exit check's view
// of it.
struct MainWindow::ControlRecord : CheckedField {
    MainWindow* owner = nullptr;
    const kalmira::Control* description = nullptr;  // null for the client area
    HWND handle = nullptr;
    WNDPROC systemProc = nullptr;  // the control's own procedure, behind ours
    COLORREF background = 0;       // what it paints its inside with
    COLORREF container = 0;        // what its container paints with
    HFONT font = nullptr;          // a container's own, as WM_SETFONT gave it
    FieldHandlers handlers{};
    bool inExit = false;
    bool focusTakenBack = false;

    bool Is(ControlKind kind) const { return description != nullptr && description->kind == kind; }

    std::string Text() const override { return Cp1252FromWide(WindowText(handle)); }
    void SetFocus() override
    {
        if (inExit) focusTakenBack = true;
        ::SetFocus(handle);
        SendMessageW(handle, EM_SETSEL, 0, -1);
    }
};

MainWindow::MainWindow()
{
    openHelp = [this](const std::wstring& path) {
        const auto opened = reinterpret_cast<INT_PTR>(
            ShellExecuteW(form, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (opened <= 32) Meldung("Die Hilfe konnte nicht geöffnet werden: "_cp1252 + Cp1252FromWide(path));
    };
    BuildForm();
    BuildControls();
    runner = std::make_unique<CalculationRunner>(form, edits);
}

MainWindow::~MainWindow()
{
    // The run reads and writes this window's fields: it ends before they go.
    runner->StopAndWait();
    if (IsWindow(form)) DestroyWindow(form);
    if (menuKeys != nullptr) DestroyAcceleratorTable(menuKeys);
}

void MainWindow::BuildForm()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterClasses(instance, FormProc, ContainerProc);
    const Form& description = MainForm().form;
    // Made for a 96-dpi screen; BuildControls scales it to the screen's. The
    // scroll bars come and go with the window's size (UpdateScrollBars).
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    BuildMenu();
    RECT frame{0, 0, description.clientWidth, description.clientHeight};
    AdjustWindowRectEx(&frame, style, TRUE, 0);
    form = CreateWindowExW(0, kFormClass, WideFromUtf8(description.title).c_str(), style, description.left,
                           description.top, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                           menuBar, instance, this);
    if (form == nullptr) throw std::runtime_error("Fenster nicht erzeugt");

    auto area = std::make_unique<ControlRecord>();
    area->owner = this;
    area->background = area->container = NativeColour(description.colour);
    client =
        CreateWindowExW(0, kContainerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                        description.clientWidth, description.clientHeight, form, nullptr, instance, nullptr);
    if (client == nullptr) throw std::runtime_error("Fenster nicht erzeugt");
    area->handle = client;
    SetWindowLongPtrW(client, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(area.get()));
    SendMessageW(client, WM_SETFONT, reinterpret_cast<WPARAM>(NativeFont(description.font)), FALSE);
    controls.push_back(std::move(area));
}

// The menus of the description; a key named after a tab. F1 and Strg+Q are
// keys of the window (menuKeys); the editing keys belong to the fields.
// "Tabelle und Diagramm" is greyed: this window has none yet.
void MainWindow::BuildMenu()
{
    menuBar = CreateMenu();
    std::vector<ACCEL> keys;
    for (const Menu& description : MainMenu()) {
        const HMENU menu = CreatePopupMenu();
        for (const MenuEntry& entry : description.entries) {
            if (entry.separatorBefore) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            std::string text(entry.text);
            if (!entry.key.empty()) text += "\t" + std::string(entry.key);
            // "Tabelle und Diagramm" is offered once the companions are there
            // (SetCompanionHooks).
            const UINT flags = MF_STRING | (entry.command == MenuCommand::Companion ? MF_GRAYED : 0);
            AppendMenuW(menu, flags, MenuId(entry.command), WideFromUtf8(text).c_str());
        }
        AppendMenuW(menuBar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu),
                    WideFromUtf8(description.title).c_str());
    }
    keys.push_back({FVIRTKEY, VK_F1, static_cast<WORD>(MenuId(MenuCommand::Help))});
    keys.push_back({FVIRTKEY | FCONTROL, 'Q', static_cast<WORD>(MenuId(MenuCommand::Quit))});
    menuKeys = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void MainWindow::BuildToolTips()
{
    toolTips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    if (toolTips == nullptr) return;  // the window works without them
    for (const FieldFacts& facts : kParameterFields) {
        std::wstring text = WideFromUtf8(ToolTipOf(facts.field));
        TOOLINFOW tool{};
        tool.cbSize = TTTOOLINFOW_V2_SIZE;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = GetParent(Edit(facts.field));
        tool.uId = reinterpret_cast<UINT_PTR>(Edit(facts.field));
        tool.lpszText = text.data();
        SendMessageW(toolTips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    // Long enough for the longest text in one line.
    SendMessageW(toolTips, TTM_SETMAXTIPWIDTH, 0, 600);
}

void MainWindow::BuildControls()
{
    const FormDescription& description = MainForm();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    int id = 100;
    for (const kalmira::Control& control : description.controls) {
        // 1. The parent, made before.
        ControlRecord* parent = control.parent.empty() ? controls.front().get() : nullptr;
        for (const auto& made : controls)
            if (made->description != nullptr && made->description->name == control.parent)
                parent = made.get();

        // 2. The window of the control's kind.
        const wchar_t* windowClass = kContainerClass;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
        DWORD extended = 0;
        switch (control.kind) {
            case ControlKind::GroupBox:
                break;
            case ControlKind::Button:
                windowClass = L"BUTTON";
                style |= BS_PUSHBUTTON | WS_TABSTOP;
                break;
            case ControlKind::Panel:
                // Centred both ways, on whatever lies beneath it.
                windowClass = L"STATIC";
                style |= SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX;
                extended = WS_EX_TRANSPARENT;
                break;
            case ControlKind::Label:
                // One line from the top-left corner: what does not fit is cut
                // off, never wrapped out of sight.
                windowClass = L"STATIC";
                style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX;
                break;
            case ControlKind::Edit:
                windowClass = L"EDIT";
                style |= ES_AUTOHSCROLL | WS_TABSTOP | (control.readOnly ? ES_READONLY : 0);
                extended = WS_EX_CLIENTEDGE;
                break;
        }
        const HWND handle = CreateWindowExW(
            extended, windowClass, WideFromUtf8(control.caption).c_str(), style, control.place.left,
            control.place.top, control.place.width, control.place.height, parent->handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance, nullptr);
        if (handle == nullptr) throw std::runtime_error("Fenster nicht erzeugt");

        // 3. Its record: colours, font, handlers, and the procedure that
        // catches its focus moves.
        auto record = std::make_unique<ControlRecord>();
        record->owner = this;
        record->description = &control;
        record->handle = handle;
        record->container = parent->background;
        record->background =
            control.colour == Colour::Inherited ? parent->background : NativeColour(control.colour);
        SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.get()));
        SendMessageW(handle, WM_SETFONT, reinterpret_cast<WPARAM>(NativeFont(control.font)), FALSE);
        if (control.kind == ControlKind::Edit || control.kind == ControlKind::Button)
            record->systemProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
        if (control.kind == ControlKind::Edit) SendMessageW(handle, EM_LIMITTEXT, kMaxFieldLength, 0);
        AnswerScreenReaders(handle, SpokenControlOf(control));
        if (control.field) {
            record->handlers = HandlersFor(Facts(*control.field).kind);
            edits[static_cast<std::size_t>(*control.field)] = handle;
        }
        if (control.kind == ControlKind::Button) button = handle;
        if (control.kind == ControlKind::GroupBox && !control.parent.empty()) groups.push_back(handle);
        if (IsTabStop(control.kind)) tabStops.push_back(handle);
        controls.push_back(std::move(record));
    }

    // 4. Labels beneath the other controls of their box: each put at the
    // bottom, the last first, leaves the first at the bottom.
    for (auto it = description.labelsBottomUp.rbegin(); it != description.labelsBottomUp.rend(); ++it)
        SetWindowPos(Control(*it), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    lastFocus = button;
    BuildToolTips();
    ScaleTo(DpiOf(form));
    PlaceOnScreen();
}

// The client area the content needs at the designed place, where the whole
// window lies on the screen's work area; else moved and sized onto it, the
// scroll bars reaching the rest (as the Qt window places itself). The frame
// is known exactly here, and the layout's units scale with the screen.
void MainWindow::PlaceOnScreen()
{
    const Form& designed = MainForm().form;
    Form scaled = designed;
    scaled.clientWidth = ScaledToDpi(designed.clientWidth, dpi);
    scaled.clientHeight = ScaledToDpi(designed.clientHeight, dpi);
    scaled.left = ScaledToDpi(designed.left, dpi);
    scaled.top = ScaledToDpi(designed.top, dpi);

    // The frame includes the menu bar: the client area below it keeps the
    // layout's size.
    RECT around{0, 0, 0, 0};
    AdjustWindowRectEx(&around, static_cast<DWORD>(GetWindowLongW(form, GWL_STYLE)), menuBar != nullptr, 0);
    const FrameMargins frame{-around.left, -around.top, around.right, around.bottom};

    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    const HMONITOR monitor = MonitorFromPoint(POINT{scaled.left, scaled.top}, MONITOR_DEFAULTTOPRIMARY);
    if (!GetMonitorInfoW(monitor, &screen)) {
        SetWindowPos(form, nullptr, scaled.left, scaled.top, scaled.clientWidth + frame.left + frame.right,
                     scaled.clientHeight + frame.top + frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const RECT& work = screen.rcWork;
    const WindowPlacement placed =
        PlaceWindow(scaled, frame, GetSystemMetrics(SM_CXVSCROLL),
                    {work.left, work.top, work.right - work.left, work.bottom - work.top});
    SetWindowPos(form, nullptr, placed.frameLeft, placed.frameTop,
                 placed.clientWidth + frame.left + frame.right,
                 placed.clientHeight + frame.top + frame.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::ScaleTo(int newDpi)
{
    dpi = newDpi;
    const Form& description = MainForm().form;
    for (const auto& control : controls) {
        if (control->description == nullptr) {
            SetWindowPos(control->handle, nullptr, 0, 0, ScaledToDpi(description.clientWidth, dpi),
                         ScaledToDpi(description.clientHeight, dpi),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            SendMessageW(control->handle, WM_SETFONT,
                         reinterpret_cast<WPARAM>(NativeFont(description.font, dpi)), FALSE);
            continue;
        }
        const Geometry& place = control->description->place;
        SetWindowPos(control->handle, nullptr, ScaledToDpi(place.left, dpi), ScaledToDpi(place.top, dpi),
                     ScaledToDpi(place.width, dpi), ScaledToDpi(place.height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(control->handle, WM_SETFONT,
                     reinterpret_cast<WPARAM>(NativeFont(control->description->font, dpi)), FALSE);
    }
    UpdateScrollBars();
    InvalidateRect(form, nullptr, TRUE);
}

HWND MainWindow::Control(std::string_view name) const
{
    for (const auto& control : controls)
        if (control->description != nullptr && control->description->name == name) return control->handle;
    return nullptr;
}

MainWindow::ControlRecord* MainWindow::RecordOf(HWND control) const
{
    if (control == nullptr || (control != client && !IsChild(client, control))) return nullptr;
    return reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(control, GWLP_USERDATA));
}

void MainWindow::FocusLast()
{
    SetFocus(lastFocus != nullptr && IsWindow(lastFocus) ? lastFocus : button);
}

void MainWindow::Show(int showCommand)
{
    ShowWindow(form, showCommand);
    lastFocus = button;
    if (!IsIconic(form)) SetFocus(button);
}

// ---- Focus moves ----

void MainWindow::SelectNext()
{
    Tab(true);
}

bool MainWindow::MayLeaveFocusedField()
{
    ControlRecord* field = RecordOf(GetFocus());
    if (field == nullptr || field->handlers.onExit == nullptr) return true;
    field->inExit = true;
    field->focusTakenBack = false;
    // An error in the check (a scan overflowing) is shown by the error box and
    // the move goes on, as no position message was given.
    RunEventHandler([&] { field->handlers.onExit(*field); });
    field->inExit = false;
    return !field->focusTakenBack;
}

void MainWindow::FocusStop(HWND stop)
{
    SetFocus(stop);
    // A field reached by the keyboard has its whole text selected.
    if (const ControlRecord* record = RecordOf(stop); record != nullptr && record->Is(ControlKind::Edit))
        SendMessageW(stop, EM_SETSEL, 0, -1);
}

void MainWindow::Tab(bool forward)
{
    const HWND focused = GetFocus();
    const auto count = static_cast<std::ptrdiff_t>(tabStops.size());
    // A group holding the focus (reached with the arrows on the button)
    // continues with its own first stop on Tab, and with the stop before it on
    // Shift+Tab.
    for (const HWND group : groups) {
        if (focused != group) continue;
        std::ptrdiff_t first = 0;
        while (first < count && GetParent(tabStops[static_cast<std::size_t>(first)]) != group) ++first;
        FocusStop(tabStops[static_cast<std::size_t>(forward ? first : (first + count - 1) % count)]);
        return;
    }
    if (!MayLeaveFocusedField()) return;  // the focus is back in the field
    std::ptrdiff_t at = 0;
    while (at < count && tabStops[static_cast<std::size_t>(at)] != focused) ++at;
    if (at == count) at = forward ? count - 1 : 0;  // from outside the chain: its first or last stop
    FocusStop(tabStops[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)]);
}

void MainWindow::ArrowFromButton(bool forward)
{
    std::vector<HWND> ring{button};
    ring.insert(ring.end(), groups.begin(), groups.end());
    const auto count = static_cast<std::ptrdiff_t>(ring.size());
    for (std::ptrdiff_t at = 0; at < count; ++at)
        if (ring[static_cast<std::size_t>(at)] == GetFocus()) {
            SetFocus(ring[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)]);
            return;
        }
}

// ---- Typing ----

LRESULT MainWindow::TypeInto(ControlRecord& field, WPARAM character, LPARAM lParam)
{
    // The key as the filters know it: control codes as they come (Backspace 8,
    // Enter 13, Ctrl+Enter 10, Escape 27, Ctrl+A..Z 1..26, Ctrl+Backspace
    // 127), characters by their Windows-1252 code, "?" when it has none.
    const char typed = character < 32 || character == 127
                           ? static_cast<char>(character)
                           : Cp1252FromUnicode(static_cast<char32_t>(character));
    char key = typed;
    RunEventHandler([&] { field.handlers.onKeyPress(*this, key); });
    if (key == 0) return 0;
    // The editing keys, as every field acts on them; the paste goes through
    // the field's filter (WM_PASTE).
    if (key == typed && IstBearbeitungstaste(key)) {
        switch (key) {
            case 1:
                SendMessageW(field.handle, EM_SETSEL, 0, -1);
                break;
            case 3:
                SendMessageW(field.handle, WM_COPY, 0, 0);
                break;
            case 22:
                SendMessageW(field.handle, WM_PASTE, 0, 0);
                break;
            case 24:
                SendMessageW(field.handle, WM_CUT, 0, 0);
                break;
            default:
                SendMessageW(field.handle, EM_UNDO, 0, 0);
                break;
        }
        return 0;
    }
    // Of the control codes a single-line field acts on Backspace alone; Enter
    // has moved the focus already.
    if (key == typed && static_cast<unsigned char>(key) < 32 && key != 8) return 0;
    const WPARAM shown = key == typed ? character : UnicodeFromCp1252(static_cast<unsigned char>(key));
    return CallWindowProcW(field.systemProc, field.handle, WM_CHAR, shown, lParam);
}

void MainWindow::PasteInto(ControlRecord& field)
{
    std::optional<std::string> inserted;
    const std::string pasted = Cp1252FromWide(ClipboardText(form));
    RunEventHandler([&] { inserted = EinfuegeText(field.handlers.onKeyPress, pasted); });
    if (!inserted) {
        MessageBeep(MB_OK);
        return;
    }
    SendMessageW(field.handle, EM_REPLACESEL, TRUE,
                 reinterpret_cast<LPARAM>(WideFromCp1252(*inserted).c_str()));
}

// ---- The menu ----

void MainWindow::OnMenuCommand(MenuCommand command)
{
    if (IsEditingCommand(command)) {
        const ControlRecord* field = RecordOf(GetFocus());
        if (field == nullptr || !field->Is(ControlKind::Edit)) return;
        switch (command) {
            case MenuCommand::Undo:
                SendMessageW(field->handle, EM_UNDO, 0, 0);
                break;
            case MenuCommand::Cut:
                SendMessageW(field->handle, WM_CUT, 0, 0);
                break;
            case MenuCommand::Copy:
                SendMessageW(field->handle, WM_COPY, 0, 0);
                break;
            case MenuCommand::Paste:
                SendMessageW(field->handle, WM_PASTE, 0, 0);
                break;
            case MenuCommand::Delete:
                SendMessageW(field->handle, WM_CLEAR, 0, 0);
                break;
            default:
                SendMessageW(field->handle, EM_SETSEL, 0, -1);
                break;
        }
        return;
    }
    switch (command) {
        case MenuCommand::Companion:
            OpenCompanion(FocusedGroup().value_or(FieldGroup::Binomial));
            break;
        case MenuCommand::CopyResults:
            CopyResults();
            break;
        case MenuCommand::Quit:
            PostMessageW(form, WM_CLOSE, 0, 0);
            break;
        case MenuCommand::Help:
            ShowHelp();
            break;
        case MenuCommand::About:
            ShowAbout();
            break;
        default:
            break;
    }
}

void MainWindow::UpdateEditMenu(HMENU menu)
{
    const ControlRecord* field = RecordOf(GetFocus());
    const bool isField = field != nullptr && field->Is(ControlKind::Edit);
    const bool writable = isField && (GetWindowLongW(field->handle, GWL_STYLE) & ES_READONLY) == 0;
    DWORD from = 0, to = 0;
    if (isField)
        SendMessageW(field->handle, EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                     reinterpret_cast<LPARAM>(&to));
    const bool selected = from != to;
    const auto set = [menu](MenuCommand command, bool enabled) {
        EnableMenuItem(menu, MenuId(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    set(MenuCommand::Undo, writable && SendMessageW(field->handle, EM_CANUNDO, 0, 0) != 0);
    set(MenuCommand::Cut, writable && selected);
    set(MenuCommand::Copy, isField && selected);
    set(MenuCommand::Paste, writable && IsClipboardFormatAvailable(CF_UNICODETEXT));
    set(MenuCommand::Delete, writable && selected);
    set(MenuCommand::SelectAll, isField && GetWindowTextLengthW(field->handle) > 0);
}

void MainWindow::CopyResults()
{
    class WindowTexts : public FieldTexts {
    public:
        explicit WindowTexts(const MainWindow& w) : window(w) {}
        std::string Text(Field field) const override
        {
            return Cp1252FromWide(WindowText(window.Edit(field)));
        }
        void SetText(Field, const std::string&) override {}

    private:
        const MainWindow& window;
    };
    std::string text;
    for (const std::string& line : ResultLines(WindowTexts(*this))) text += line + "\r\n";
    SetClipboardText(form, WideFromUtf8(text));
}

void MainWindow::ShowHelp()
{
    openHelp(ProgramFolder() + WideFromUtf8(kHelpFileName));
}

void MainWindow::ShowAbout()
{
    MessageBoxW(form, WideFromUtf8(AboutText()).c_str(), WideFromUtf8(kAboutTitle).c_str(),
                MB_OK | MB_ICONINFORMATION);
}

// ---- Message procedures ----

LRESULT CALLBACK MainWindow::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->form = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return self->OnFormMessage(message, wParam, lParam); });
}

LRESULT MainWindow::OnFormMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (runner && runner->HandleMessage(message, wParam, lParam)) return 0;
    LRESULT result = 0;
    if (OnChildMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_SIZE:
            if (client != nullptr) UpdateScrollBars();
            // Restored from the task bar (a window started minimized, say): the
            // system activated it while it was still an icon, which gives no
            // control the focus.
            if (wParam != SIZE_MINIMIZED && GetActiveWindow() == form &&
                (GetFocus() == nullptr || GetFocus() == form))
                FocusLast();
            return 0;
        case WM_ACTIVATE:
            // Back from another window or a box: the focus goes where it was
            // (the first time, to "S t a r t").
            if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
                FocusLast();
                return 0;
            }
            break;
        case WM_DPICHANGED: {
            // Moved to a screen of another scale: the layout follows, and the
            // window takes the size and place the system suggests for it.
            ScaleTo(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(form, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_COMMAND:
            // An entry of the menu bar, or its key.
            if (lParam == 0 && LOWORD(wParam) >= kFirstMenuId &&
                LOWORD(wParam) <= MenuId(MenuCommand::About)) {
                const auto command = static_cast<MenuCommand>(LOWORD(wParam) - kFirstMenuId);
                RunEventHandler([&] { OnMenuCommand(command); });
                return 0;
            }
            break;
        case WM_INITMENUPOPUP:
            UpdateEditMenu(reinterpret_cast<HMENU>(wParam));
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // Turned over any control: the fields and the button hand it on
            // here, the others pass it to their containers.
            ScrollByWheel(form, message, wParam, ScaledToDpi(kScrollLine, dpi));
            return 0;
        case WM_ERASEBKGND: {
            RECT area;
            GetClientRect(form, &area);
            FillRect(reinterpret_cast<HDC>(wParam), &area, SolidBrushOf(controls.front()->background));
            return 1;
        }
        case WM_SETFOCUS:
            FocusLast();
            return 0;
        case kEnableAgain:
            EnableWindow(form, TRUE);
            return 0;
        case WM_CLOSE:
            // Closing during a run stops it (and closes its open box, if any); the
            // program ends as always.
            if (runner) runner->Cancel();
            DestroyWindow(form);
            return 0;
        case WM_DESTROY:
            if (onDestroy) RunEventHandler(onDestroy);
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(form, message, wParam, lParam);
}

bool MainWindow::OnChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
        case WM_COMMAND:
            // A changed parameter field: its companion, if shown, follows.
            if (HIWORD(wParam) == EN_CHANGE && companionHooks.fieldChanged)
                for (const FieldFacts& facts : kParameterFields)
                    if (Edit(facts.field) == reinterpret_cast<HWND>(lParam))
                        RunEventHandler([&] { companionHooks.fieldChanged(facts.field); });
            if (reinterpret_cast<HWND>(lParam) == button && HIWORD(wParam) == BN_CLICKED) {
                // The run itself goes on another thread, so that the window stays
                // alive during long calculations.
                RunEventHandler([this] { runner->Start(); });
                result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: {
            const ControlRecord* control = RecordOf(reinterpret_cast<HWND>(lParam));
            if (control == nullptr) return false;
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            if (control->Is(ControlKind::Panel)) {
                // A panel shows what lies beneath it.
                SetBkMode(dc, TRANSPARENT);
                result = reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
                return true;
            }
            // Fields paint their own colour, labels and the button their box's.
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, control->background);
            result = reinterpret_cast<LRESULT>(SolidBrushOf(control->background));
            return true;
        }
        default:
            return false;
    }
}

LRESULT CALLBACK MainWindow::ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (record == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return Guarded([&] { return record->owner->OnContainerMessage(record, message, wParam, lParam); });
}

LRESULT MainWindow::OnContainerMessage(ControlRecord* record, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = record->handle;
    LRESULT result = 0;
    if (OnChildMessage(message, wParam, lParam, result)) return result;
    switch (message) {
        case WM_ERASEBKGND: {
            RECT area;
            GetClientRect(window, &area);
            FillRect(reinterpret_cast<HDC>(wParam), &area, SolidBrushOf(record->background));
            return 1;
        }
        case WM_PAINT:
            if (record->Is(ControlKind::GroupBox)) {
                PaintGroupBox(*record);
                return 0;
            }
            break;
        case WM_SETFOCUS:
            lastFocus = window;
            BringIntoView(window);
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_CONTEXTMENU:
            // A right click on a group offers its "Tabelle und Diagramm".
            for (const FieldGroup group : kCompanionGroups) {
                if (GroupBoxOf(group) != window || !companionHooks.open) continue;
                POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (at.x == -1 && at.y == -1) {  // from the keyboard: at the box
                    at = {0, 0};
                    ClientToScreen(window, &at);
                }
                const HMENU menu = CreatePopupMenu();
                const std::string entry =
                    std::string(kCompanionEntryText) + "\t" + std::string(kCompanionKeyText);
                AppendMenuW(menu, MF_STRING, 1, WideFromUtf8(entry).c_str());
                const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                                   at.y, 0, form, nullptr);
                DestroyMenu(menu);
                if (chosen == 1) OpenCompanion(group);
                return 0;
            }
            break;
        case WM_KEYDOWN:
            // A group holds the focus only when the arrows on the button gave it.
            if (wParam == VK_TAB) {
                Tab(!Down(VK_SHIFT));
                return 0;
            }
            if (wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_UP) {
                ArrowFromButton(wParam == VK_RIGHT || wParam == VK_DOWN);
                return 0;
            }
            break;
        case WM_SETTEXT:
            InvalidateRect(window, nullptr, TRUE);
            break;
        case WM_SETFONT:
            record->font = reinterpret_cast<HFONT>(wParam);
            if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(record->font);
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// An etched frame whose top line runs at half the caption's text height less
// one pixel, broken by the caption drawn 8 pixels from the left on the box's
// colour; a dotted frame round the caption while the box has the focus.
void MainWindow::PaintGroupBox(ControlRecord& box)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(box.handle, &paint);
    const HGDIOBJ oldFont = SelectObject(dc, box.font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    RECT area;
    GetClientRect(box.handle, &area);
    RECT frame = area;
    frame.top = metrics.tmHeight / 2 - 1;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring caption = WindowText(box.handle);
    if (!caption.empty()) {
        SIZE size;
        GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
        const int left = ScaledToDpi(8, dpi);
        RECT text{left, 0, left + size.cx, metrics.tmHeight};
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, box.background);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        ExtTextOutW(dc, text.left, text.top, ETO_OPAQUE, &text, caption.c_str(),
                    static_cast<UINT>(caption.size()), nullptr);
        if (GetFocus() == box.handle) DrawFocusRect(dc, &text);
    }
    SelectObject(dc, oldFont);
    EndPaint(box.handle, &paint);
}

LRESULT CALLBACK MainWindow::ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* record = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return Guarded([&] { return record->owner->OnControlMessage(*record, message, wParam, lParam); });
}

LRESULT MainWindow::OnControlMessage(ControlRecord& control, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool isButton = control.Is(ControlKind::Button);
    switch (message) {
        case WM_SETFOCUS:
            lastFocus = control.handle;
            BringIntoView(control.handle);
            break;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            // An edit may keep the wheel to itself (Wine's does); the form
            // scrolls by it.
            return SendMessageW(form, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // A press that would move the focus checks the field being left
            // first; if the field keeps the focus, the press is dropped.
            if (GetFocus() != control.handle && !MayLeaveFocusedField()) return 0;
            break;
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            // A double click follows its second press: if that press was dropped,
            // the double click is too, without a second check.
            if (GetFocus() != control.handle) {
                const ControlRecord* focused = RecordOf(GetFocus());
                if (focused != nullptr && focused->handlers.onExit != nullptr) return 0;
            }
            break;
        case WM_KEYDOWN:
            if (wParam == VK_TAB && !Down(VK_CONTROL)) {
                Tab(!Down(VK_SHIFT));
                return 0;
            }
            // Shift+Insert pastes through the filter (the field's own would
            // insert the text unjudged).
            if (wParam == VK_INSERT && Down(VK_SHIFT) && !Down(VK_CONTROL) &&
                control.handlers.onKeyPress != nullptr) {
                PasteInto(control);
                return 0;
            }
            if (isButton && wParam == VK_RETURN) {
                // Enter presses the button while it has the focus (Space does
                // anyway).
                SendMessageW(GetParent(control.handle), WM_COMMAND,
                             MAKEWPARAM(GetDlgCtrlID(control.handle), BN_CLICKED),
                             reinterpret_cast<LPARAM>(control.handle));
                return 0;
            }
            if (isButton &&
                (wParam == VK_RIGHT || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_UP)) {
                ArrowFromButton(wParam == VK_RIGHT || wParam == VK_DOWN);
                return 0;
            }
            break;
        case WM_CHAR:
            // Tab has moved the focus on its key press.
            if (wParam == '\t' && !Down(VK_CONTROL)) return 0;
            if (isButton && wParam == '\r') return 0;
            if (control.handlers.onKeyPress != nullptr) return TypeInto(control, wParam, lParam);
            break;
        case WM_PASTE:
            // Every paste: by the keys and by the menus.
            if (control.handlers.onKeyPress != nullptr) {
                PasteInto(control);
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            // The field's context menu is the menu bar's Bearbeiten, in German
            // whatever the system's language, so that its Einfügen pastes
            // through the filter as well.
            if (control.handlers.onKeyPress != nullptr) {
                const HMENU edit = GetSubMenu(menuBar, 1);
                UpdateEditMenu(edit);
                POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                if (at.x == -1 && at.y == -1) {  // from the keyboard: at the field
                    at = {0, 0};
                    ClientToScreen(control.handle, &at);
                }
                const auto chosen = static_cast<UINT>(TrackPopupMenu(
                    edit, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, form, nullptr));
                if (chosen >= kFirstMenuId && chosen <= MenuId(MenuCommand::About))
                    OnMenuCommand(static_cast<MenuCommand>(chosen - kFirstMenuId));
                return 0;
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(control.systemProc, control.handle, message, wParam, lParam);
}

// ---- Scrolling: the client area keeps its size ----

void MainWindow::UpdateScrollBars()
{
    const Form& description = MainForm().form;
    const int contentWidth = ScaledToDpi(description.clientWidth, dpi);
    const int contentHeight = ScaledToDpi(description.clientHeight, dpi);
    // The area with no bar shown; a bar takes its room only where the content
    // does not fit, and one bar may make the other needed.
    RECT area;
    GetClientRect(form, &area);
    const LONG style = GetWindowLongW(form, GWL_STYLE);
    int width = area.right + ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int height = area.bottom + ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    bool horizontal = width < contentWidth;
    bool vertical = height < contentHeight;
    for (int pass = 0; pass < 2; ++pass) {
        if (vertical) horizontal = width - GetSystemMetrics(SM_CXVSCROLL) < contentWidth;
        if (horizontal) vertical = height - GetSystemMetrics(SM_CYHSCROLL) < contentHeight;
    }
    if (vertical) width -= GetSystemMetrics(SM_CXVSCROLL);
    if (horizontal) height -= GetSystemMetrics(SM_CYHSCROLL);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    info.nMax = contentWidth - 1;
    info.nPage = static_cast<UINT>(std::max(width, 0));
    SetScrollInfo(form, SB_HORZ, &info, TRUE);
    info.nMax = contentHeight - 1;
    info.nPage = static_cast<UINT>(std::max(height, 0));
    SetScrollInfo(form, SB_VERT, &info, TRUE);
    Scroll(SB_HORZ, SB_ENDSCROLL);
    Scroll(SB_VERT, SB_ENDSCROLL);
}

void MainWindow::Scroll(int bar, WORD request)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(form, bar, &info);
    int position = info.nPos;
    switch (request) {
        case SB_LINEUP:
            position -= kScrollLine;
            break;
        case SB_LINEDOWN:
            position += kScrollLine;
            break;
        case SB_PAGEUP:
            position -= static_cast<int>(info.nPage);
            break;
        case SB_PAGEDOWN:
            position += static_cast<int>(info.nPage);
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            position = info.nTrackPos;
            break;
        case SB_TOP:
            position = info.nMin;
            break;
        case SB_BOTTOM:
            position = info.nMax;
            break;
        default:
            break;
    }
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(form, bar, &info, TRUE);
    GetScrollInfo(form, bar, &info);  // clamped by the system
    RECT place;
    GetWindowRect(client, &place);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    const int left = bar == SB_HORZ ? -info.nPos : place.left;
    const int top = bar == SB_VERT ? -info.nPos : place.top;
    SetWindowPos(client, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::BringIntoView(HWND control)
{
    ScrollIntoView(form, client, control, ScaledToDpi(kFocusMargin, dpi));
}

void MainWindow::SetCompanionHooks(CompanionHooks hooks)
{
    companionHooks = std::move(hooks);
    EnableMenuItem(menuBar, MenuId(MenuCommand::Companion),
                   MF_BYCOMMAND | (companionHooks.open ? MF_ENABLED : MF_GRAYED));
}

HWND MainWindow::GroupBoxOf(FieldGroup group) const
{
    HWND box = GetParent(Edit(PointField(group)));
    for (; box != nullptr && box != client; box = GetParent(box))
        if (const ControlRecord* record = RecordOf(box);
            record != nullptr && record->Is(ControlKind::GroupBox))
            return box;
    return nullptr;
}

std::optional<FieldGroup> MainWindow::FocusedGroup() const
{
    const HWND focus = GetFocus();
    for (const FieldGroup group : kCompanionGroups) {
        const HWND box = GroupBoxOf(group);
        if (focus != nullptr && box != nullptr && (focus == box || IsChild(box, focus))) return group;
    }
    return std::nullopt;
}

void MainWindow::OpenCompanion(FieldGroup group)
{
    if (companionHooks.open) RunEventHandler([&] { companionHooks.open(group); });
}

bool MainWindow::PreTranslate(const MSG& message)
{
    if (runner->HoldsBack(message)) return true;
    if (companionHooks.preTranslate && companionHooks.preTranslate(const_cast<MSG&>(message))) return true;
    // Strg+T in a group opens its companion.
    if (message.message == WM_KEYDOWN && message.wParam == static_cast<WPARAM>(kCompanionKey) &&
        Down(VK_CONTROL) && (message.hwnd == form || IsChild(form, message.hwnd))) {
        if (const std::optional<FieldGroup> group = FocusedGroup()) {
            OpenCompanion(*group);
            return true;
        }
    }
    return menuKeys != nullptr && TranslateAcceleratorW(form, menuKeys, const_cast<MSG*>(&message)) != 0;
}

int RunMessageLoop(MainWindow& window)
{
    MSG message{};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got < 0) return 0;
        if (window.PreTranslate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace kalmira
