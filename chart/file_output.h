// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a file the user named (a chart, a table) so that it is either the
// old file or the complete new one: the contents go to a new file beside it,
// which then replaces it. The name is a path and nothing else: no shell and
// no format sees it.

#include <string>
#include <string_view>

#include "x87/errors.h"

namespace kalmira {

// A file that could not be written; the message is German, Windows-1252,
// and names the file.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// `path` is UTF-8. Throws EFileError; nothing is left behind then but the
// file as it was.
void ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace kalmira
