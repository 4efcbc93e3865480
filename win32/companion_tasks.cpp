// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/companion_tasks.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "win32/look.h"
#include "win32/native_text.h"

namespace kalmira {

namespace {

// A place's controls by their offset from its first id.
constexpr int kField = 0, kFixed = 1, kTyped = 2, kIdsPerPlace = 3;

std::wstring WindowText(HWND control)
{
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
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

// The chosen entry's text of a list that takes no typed text.
std::wstring ChosenEntry(HWND fixed)
{
    const int chosen = ComboBox_GetCurSel(fixed);
    if (chosen < 0) return {};
    std::wstring entry(static_cast<std::size_t>(ComboBox_GetLBTextLen(fixed, chosen)) + 1, L'\0');
    entry.resize(static_cast<std::size_t>(ComboBox_GetLBText(fixed, chosen, entry.data())));
    return entry;
}

int TextWidth(HWND window, HFONT font, const std::wstring& text)
{
    const HDC dc = GetDC(window);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return static_cast<int>(size.cx);
}

}  // namespace

CompanionTasks::CompanionTasks(HWND window, HFONT font, int listId, int firstInputId)
    : window(window), font(font), places(kMostTaskInputs)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const auto make = [&](const wchar_t* className, DWORD style, int id, DWORD exStyle = 0) {
        const HWND made =
            CreateWindowExW(exStyle, className, L"", WS_CHILD | style, 0, 0, 10, 10, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        return made;
    };
    list = make(WC_COMBOBOXW, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, listId);
    for (const tasks::TaskKind kind : tasks::kTaskKinds)
        ComboBox_AddString(list, WideFromUtf8(tasks::TaskName(kind)).c_str());
    ComboBox_SetCurSel(list, 0);
    // Each place: its caption just before its controls, so that the tab
    // order reads caption, input, next caption.
    for (std::size_t i = 0; i < places.size(); ++i) {
        Place& place = places[i];
        const int first = firstInputId + static_cast<int>(i) * kIdsPerPlace;
        place.caption = make(WC_STATICW, SS_RIGHT | SS_NOPREFIX, -1);
        place.field =
            make(WC_EDITW, WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL, first + kField, WS_EX_CLIENTEDGE);
        SendMessageW(place.field, EM_SETLIMITTEXT, 8192, 0);
        place.fixed =
            make(WC_COMBOBOXW, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWNLIST, first + kFixed);
        place.typed = make(WC_COMBOBOXW, WS_TABSTOP | WS_GROUP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                           first + kTyped);
    }
}

HWND CompanionTasks::Input(std::size_t i) const
{
    if (i >= inputs.size() || i >= places.size()) return nullptr;
    const tasks::TaskInput& input = inputs[i];
    if (input.choices.empty()) return places[i].field;
    return input.typed ? places[i].typed : places[i].fixed;
}

std::vector<HWND> CompanionTasks::TypedFields() const
{
    std::vector<HWND> fields;
    for (const Place& place : places) {
        fields.push_back(place.field);
        COMBOBOXINFO parts{};
        parts.cbSize = sizeof parts;
        if (GetComboBoxInfo(place.typed, &parts) && parts.hwndItem != nullptr)
            fields.push_back(parts.hwndItem);
    }
    return fields;
}

tasks::TaskKind CompanionTasks::Chosen() const
{
    const int chosen = ComboBox_GetCurSel(list);
    return tasks::kTaskKinds[chosen < 0 ? 0 : static_cast<std::size_t>(chosen)];
}

std::vector<std::string> CompanionTasks::Texts() const
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < inputs.size() && i < places.size(); ++i) {
        const tasks::TaskInput& input = inputs[i];
        if (input.choices.empty())
            texts.push_back(Cp1252FromWide(WindowText(places[i].field)));
        else if (!input.typed)
            texts.push_back(Utf8FromWide(ChosenEntry(places[i].fixed)));  // a choice's own text
        else
            texts.push_back(Cp1252FromWide(WindowText(places[i].typed)));
    }
    return texts;
}

void CompanionTasks::ShowInputs(char separator)
{
    inputs = tasks::TaskInputs(Chosen(), separator);
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        const bool shown = i < inputs.size();
        const tasks::TaskInput input = shown ? inputs[i] : tasks::TaskInput{};
        const bool fixed = shown && !input.choices.empty() && !input.typed;
        const bool typed = shown && !input.choices.empty() && input.typed;
        SetWindowTextW(place.caption, shown ? WideFromUtf8(TaskInputCaption(input)).c_str() : L"");
        ComboBox_ResetContent(place.fixed);
        ComboBox_ResetContent(place.typed);
        for (const std::string& entry : input.choices)
            ComboBox_AddString(fixed ? place.fixed : place.typed, WideFromUtf8(entry).c_str());
        SetWindowTextW(place.field, WideFromUtf8(input.initial).c_str());
        if (fixed) {
            const auto initial = std::find(input.choices.begin(), input.choices.end(), input.initial);
            ComboBox_SetCurSel(place.fixed,
                               initial == input.choices.end() ? 0 : initial - input.choices.begin());
        }
        if (typed) SetWindowTextW(place.typed, WideFromUtf8(input.initial).c_str());
        ShowWindow(place.caption, shown ? SW_SHOWNA : SW_HIDE);
        ShowWindow(place.field, shown && input.choices.empty() ? SW_SHOWNA : SW_HIDE);
        ShowWindow(place.fixed, fixed ? SW_SHOWNA : SW_HIDE);
        ShowWindow(place.typed, typed ? SW_SHOWNA : SW_HIDE);
    }
}

CompanionTasks::Change CompanionTasks::OnCommand(int id, int code) const
{
    if (id == GetDlgCtrlID(list)) return code == CBN_SELCHANGE ? Change::Task : Change::None;
    for (const Place& place : places)
        if ((id == GetDlgCtrlID(place.fixed) || id == GetDlgCtrlID(place.typed)) && code == CBN_SELCHANGE)
            return Change::Input;
    return Change::None;
}

int CompanionTasks::Layout(int listLeft, int rowLeft, int top, int line, int gap, int dpi)
{
    const auto s = [dpi](int length) { return ScaledToDpi(length, dpi); };
    const auto put = [](HWND control, int left, int y, int w, int h) {
        SetWindowPos(control, nullptr, left, y, std::max(w, 0), std::max(h, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // A list's height includes its open part.
    const int opened = line + s(160);
    int listWidth = s(60);
    for (const tasks::TaskKind kind : tasks::kTaskKinds)
        listWidth = std::max(listWidth, TextWidth(window, font, WideFromUtf8(tasks::TaskName(kind))));
    put(list, listLeft, top, listWidth + s(36), opened);
    const int y = top + line + gap;
    int x = rowLeft;
    for (std::size_t i = 0; i < places.size() && i < inputs.size(); ++i) {
        const Place& place = places[i];
        const tasks::TaskInput& input = inputs[i];
        const int captionWidth = TextWidth(window, font, WideFromUtf8(TaskInputCaption(input))) + s(2);
        put(place.caption, x, y + s(4), captionWidth, s(20));
        x += captionWidth + s(4);
        int width = s(90);
        for (const std::string& entry : input.choices)
            width = std::max(width, TextWidth(window, font, WideFromUtf8(entry)) + s(36));
        for (const HWND control : {place.field, place.fixed, place.typed})
            put(control, x, y, width, control == place.field ? line : opened);
        x += width + gap * 2;
    }
    return 2 * (line + gap);
}

}  // namespace kalmira
