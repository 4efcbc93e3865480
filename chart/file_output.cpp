// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/file_output.h"

#include "encoding/codepage.h"
#include "platform/file_replace.h"

namespace kalmira {

namespace {

using platform::FileRefusal;

// Why, in the words of the message; nothing where the system gives no
// reason the user could act on.
std::string_view Reason(FileRefusal refusal)
{
    switch (refusal) {
        case FileRefusal::Folder:
            return "ein Ordner";
        case FileRefusal::NotAFile:
            return "keine gewöhnliche Datei";
        case FileRefusal::WriteProtected:
            return "schreibgeschützt";
        case FileRefusal::AccessDenied:
            return "Zugriff verweigert";
        case FileRefusal::NoSuchFolder:
            return "Ordner nicht gefunden";
        case FileRefusal::NameTooLong:
            return "Name zu lang";
        case FileRefusal::LinkLoop:
            return "symbolische Verknüpfungen im Kreis";
        case FileRefusal::DiskFull:
            return "Datenträger voll";
        case FileRefusal::InUse:
            return "von einem anderen Programm geöffnet";
        case FileRefusal::None:
        case FileRefusal::Other:
            break;
    }
    return {};
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view contents)
{
    const FileRefusal refusal = platform::ReplaceFileContents(path, contents);
    if (refusal == FileRefusal::None) return;
    std::string message = "Die Datei \x84" + Cp1252FromUtf8(path) + "\x93 kann nicht geschrieben werden";
    if (const std::string_view reason = Reason(refusal); !reason.empty())
        message += ": " + Cp1252FromUtf8(reason);
    throw EFileError(message);
}

}  // namespace kalmira
