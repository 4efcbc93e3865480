// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file the user named (a chart, a table) so that it is either the
// old file or the complete new one, and only ever the user's own: the
// contents go to a new file beside it, which then replaces it
// (platform/file_replace.h says what is replaced and what refused). The
// name is a path and nothing else: no shell and no format sees it.

#include <string>
#include <string_view>

#include "x87/errors.h"

namespace kalmira {

// A file that could not be written; the message is German, Windows-1252,
// names the file and, where the system says, why.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// `path` is UTF-8. Throws EFileError; nothing is left behind then but the
// file as it was.
void ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace kalmira
