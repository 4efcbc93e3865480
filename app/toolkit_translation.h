// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The toolkit's own texts in German, whatever the locale: the fields' edit
// menu ("Rückgängig", "Einfügen", "Alles auswählen"), the file dialogs, the
// standard buttons. The program speaks German throughout; Qt would speak the
// locale's language, and English where the locale is C.

class QCoreApplication;

namespace kalmira {

// Loads Qt's German translation (qtbase_de, from the package
// qt6-translations-l10n) into `application`; false, and the texts stay
// English, where it is not installed.
bool InstallToolkitTranslation(QCoreApplication& application);

}  // namespace kalmira
