// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The menu's entries that open windows of the application: "Tabelle und
// Diagramm …" for the group the focus is in, the help page and the About
// box. Both are shown without blocking, so the main window stays usable.

#include <QString>

class QDialog;
class QMessageBox;
class QWidget;

namespace kalmira {

class TForm1;

// Connects Datei > Tabelle und Diagramm …, Hilfe > Hilfe and Hilfe > Über
// Kalmira of the window's menu bar.
void WireApplicationCommands(TForm1& form);

// The help page (the program's own copy, shipped inside it; the same page
// is installed for a browser), in a window of its own, made on first use
// and kept, shown and raised.
QDialog* ShowHelp(QWidget& parent);

// The page's HTML.
QString HelpPage();

// The About box: version and licence, one "OK" button, window-modal.
QMessageBox* ShowAbout(QWidget& parent);

}  // namespace kalmira
