// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's menu bar, built from its description (form/main_menu.h),
// and what its entries do on the Qt window: the editing commands act on the
// field that has the focus, "Ergebnisse kopieren" puts ResultLines on the
// clipboard, "Beenden" closes the window. The entries that open other
// windows (Tabelle und Diagramm, Hilfe, Über Kalmira) are connected by the
// application, which knows those windows.

#include <QString>
#include <map>

#include "form/main_menu.h"

class QAction;
class QMenuBar;

namespace kalmira {

class TForm1;

// The menu bar with an action for each entry (named "Menu_" and the entry's
// command, for tests), set on the form; returns the actions by command.
std::map<MenuCommand, QAction*> BuildMenuBar(TForm1& form);

// Connects the entries the window itself serves.
void WireWindowCommands(TForm1& form, const std::map<MenuCommand, QAction*>& actions);

// Every parameter and result as ResultLines puts them, one a line, each
// ended by a line feed.
QString ResultsText(const TForm1& form);

}  // namespace kalmira
