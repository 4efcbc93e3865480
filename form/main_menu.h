// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's menu bar as plain data, without any toolkit: its menus,
// their entries in order, each with the command it gives and the key named
// beside it; and the texts of the About box. The Qt window and the Win32
// window build their menu bars from this. Texts are UTF-8; "&" marks the
// letter that opens a menu or chooses an entry with Alt.

#include <span>
#include <string>
#include <string_view>

namespace kalmira {

enum class MenuCommand {
    Companion,    // "Tabelle und Diagramm" of the group the focus is in
    CopyResults,  // every parameter and result to the clipboard (ResultLines)
    Quit,
    Undo,  // the editing commands act on the field that has the focus
    Cut,
    Copy,
    Paste,  // through the field's filter, as the field's own keys paste
    Delete,
    SelectAll,
    Help,
    About,
};

// How the entry's key reaches the program: as a key of the window's own
// (F1 and Strg+Q work wherever the focus is), or handled where it belongs and
// only named in the menu (the fields' editing keys; Strg+T, which each group
// takes for itself).
enum class KeyScope { None, Window, NamedOnly };

struct MenuEntry {
    MenuCommand command;
    std::string_view text;
    std::string_view key;  // as German keyboards label it: "Strg+T", "F1"
    KeyScope scope;
    bool separatorBefore = false;
};

struct Menu {
    std::string_view title;
    std::span<const MenuEntry> entries;
};

// Datei, Bearbeiten, Hilfe.
std::span<const Menu> MainMenu();

// The About box: its title, and its text (version and licence).
inline constexpr std::string_view kAboutTitle = "Über Kalmira";
std::string AboutText();

// The help page's title, and the name of its file, installed with the
// program.
inline constexpr std::string_view kHelpTitle = "Kalmira – Hilfe";
inline constexpr std::string_view kHelpFileName = "kalmira-hilfe.html";

}  // namespace kalmira
