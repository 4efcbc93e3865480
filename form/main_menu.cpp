// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/main_menu.h"

#include <array>

namespace kalmira {

namespace {

constexpr std::array kFileMenu = {
    MenuEntry{MenuCommand::Companion, "&Tabelle und Diagramm …", "Strg+T", KeyScope::NamedOnly},
    MenuEntry{MenuCommand::CopyResults, "Ergebnisse &kopieren", {}, KeyScope::None},
    MenuEntry{MenuCommand::Quit, "&Beenden", "Strg+Q", KeyScope::Window, true},
};

constexpr std::array kEditMenu = {
    MenuEntry{MenuCommand::Undo, "&Rückgängig", "Strg+Z", KeyScope::NamedOnly},
    MenuEntry{MenuCommand::Cut, "&Ausschneiden", "Strg+X", KeyScope::NamedOnly, true},
    MenuEntry{MenuCommand::Copy, "&Kopieren", "Strg+C", KeyScope::NamedOnly},
    MenuEntry{MenuCommand::Paste, "&Einfügen", "Strg+V", KeyScope::NamedOnly},
    MenuEntry{MenuCommand::Delete, "&Löschen", "Entf", KeyScope::NamedOnly},
    MenuEntry{MenuCommand::SelectAll, "Alles &auswählen", "Strg+A", KeyScope::NamedOnly, true},
};

constexpr std::array kHelpMenu = {
    MenuEntry{MenuCommand::Help, "&Hilfe", "F1", KeyScope::Window},
    MenuEntry{MenuCommand::About, "Ü&ber Kalmira", {}, KeyScope::None},
};

constexpr std::array kMenus = {
    Menu{"&Datei", kFileMenu},
    Menu{"&Bearbeiten", kEditMenu},
    Menu{"&Hilfe", kHelpMenu},
};

}  // namespace

std::span<const Menu> MainMenu()
{
    return kMenus;
}

std::string AboutText()
{
    return "Kalmira " KALMIRA_VERSION
           "\n\n"
           "Rechner für sechs Wahrscheinlichkeitsverteilungen: binomial, hypergeometrisch, Poisson, "
           "geometrisch, normal und exponentiell.\n\n"
           "Lizenz: GNU General Public License, Version 3 oder später (GPL-3.0-or-later). "
           "Kalmira ist freie Software: Sie dürfen sie unter den Bedingungen dieser Lizenz weitergeben "
           "und verändern. Sie wird ohne jede Gewährleistung verbreitet.";
}

}  // namespace kalmira
