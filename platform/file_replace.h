// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing the contents of a file the user named, as careful programs do,
// on Linux and on Windows: the new contents go to a new file with a short
// name in the same folder, which is then renamed over the old one, so that
// the file is either as it was or complete. What is replaced is always the
// user's file:
// - only a regular file, never a folder, a device, a pipe or a socket;
// - a symbolic link is followed and the file it names replaced, the link
//   staying as it is; a link naming no file yet makes that file, as a
//   shell's ">" does (Linux; Windows refuses such a link);
// - a file the user may not write is refused; read-only means read-only for
//   root too (Linux: no write bit set for anyone; Windows: the read-only
//   attribute), and otherwise the system decides for the user who runs the
//   program (Linux: access(W_OK), the real user; Windows: opening it for
//   writing, its access list included);
// - the replaced file keeps its permissions (Linux: mode, and owner and
//   group where the user may give them; Windows: its hidden and system
//   attributes), a new one gets the usual ones (Linux: 0666 less umask).
// Between the checks and the rename another program could put something
// else in the file's place; the rename then replaces that name only, never
// what a device or a link's target holds.

#include <string>
#include <string_view>

namespace kalmira::platform {

// Why a file was not written; None when it was.
enum class FileRefusal {
    None,
    Folder,          // the name is a folder's
    NotAFile,        // a device, a pipe, a socket (or on Windows a link naming nothing)
    WriteProtected,  // a read-only file, or one on a read-only file system
    AccessDenied,    // the user may not write the file or its folder, or enter a folder on the way
    NoSuchFolder,    // a folder on the way does not exist (or is a file)
    NameTooLong,     // a name longer than the file system takes, or a path longer than the system takes
    LinkLoop,        // symbolic links that lead round in a circle
    DiskFull,        // no room on the disk, or the user's quota used up
    InUse,           // another program holds the file open and lets nobody write it (Windows)
    Other,
};

// `utf8Path` as the user gave it (relative to the working folder, or
// absolute). Leaves nothing behind but the file as it was when it refuses.
FileRefusal ReplaceFileContents(const std::string& utf8Path, std::string_view contents);

}  // namespace kalmira::platform
