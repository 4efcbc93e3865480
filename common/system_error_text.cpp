// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/system_error_text.h"

#include <cerrno>

#include "encoding/cp1252_literal.h"

namespace kalmira {

namespace {

struct SystemError {
    int number;
    const char* text;  // Windows-1252
};

}  // namespace

std::string SystemErrorText(int errorNumber)
{
    // Codes a system may lack (MinGW's C library has no EDQUOT, say) are
    // listed where they exist; EWOULDBLOCK is EAGAIN where it matters.
    static const SystemError errors[] = {
        {ENOSPC, "Kein Platz mehr auf dem Datenträger"_cp1252},
#ifdef EDQUOT
        {EDQUOT, "Der zugeteilte Speicherplatz (Quota) ist erschöpft"_cp1252},
#endif
        {EPIPE, "Die Gegenseite hat die Pipe geschlossen"_cp1252},
        {EIO, "Ein- oder Ausgabefehler des Geräts"_cp1252},
        {EACCES, "Zugriff verweigert"_cp1252},
        {EPERM, "Vorgang nicht erlaubt"_cp1252},
        {EBADF, "Die Ausgabe ist nicht zum Schreiben geöffnet"_cp1252},
        {EFBIG, "Die Datei ist zu groß"_cp1252},
        {EROFS, "Das Dateisystem ist schreibgeschützt"_cp1252},
        {EAGAIN, "Die Ausgabe nimmt gerade nichts an"_cp1252},
        {EINTR, "Durch ein Signal unterbrochen"_cp1252},
        {EINVAL, "Ungültiges Argument"_cp1252},
        {ENXIO, "Das Gerät ist nicht vorhanden"_cp1252},
        {ENODEV, "Das Gerät ist nicht vorhanden"_cp1252},
        {ENOMEM, "Zu wenig Arbeitsspeicher"_cp1252},
        {ENOENT, "Datei oder Ordner nicht gefunden"_cp1252},
        {ENOTDIR, "Ein Teil des Pfades ist kein Ordner"_cp1252},
        {EISDIR, "Das ist ein Ordner"_cp1252},
        {ENAMETOOLONG, "Der Name ist zu lang"_cp1252},
        {EEXIST, "Die Datei gibt es schon"_cp1252},
        {EMFILE, "Zu viele offene Dateien"_cp1252},
        {ENFILE, "Zu viele offene Dateien"_cp1252},
        {EBUSY, "Gerät oder Datei ist belegt"_cp1252},
        {EXDEV, "Verschieben zwischen Dateisystemen ist nicht möglich"_cp1252},
#ifdef ELOOP
        {ELOOP, "Zu viele Ebenen symbolischer Verknüpfungen"_cp1252},
#endif
#ifdef ESTALE
        {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig"_cp1252},
#endif
#ifdef ECONNRESET
        {ECONNRESET, "Die Verbindung wurde von der Gegenseite zurückgesetzt"_cp1252},
#endif
#ifdef ETXTBSY
        {ETXTBSY, "Die Programmdatei ist in Gebrauch"_cp1252},
#endif
    };
    for (const SystemError& error : errors)
        if (error.number == errorNumber) return std::string(error.text);
    return "Systemfehler " + std::to_string(errorNumber);
}

}  // namespace kalmira
