// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/application_title.h"

#include <windows.h>

namespace kalmira {

std::wstring ApplicationTitle(std::wstring_view programFile)
{
    // 1. What follows the last separator (both kinds).
    const std::size_t slash = programFile.find_last_of(L"\\/");
    std::wstring name(slash == std::wstring_view::npos ? programFile : programFile.substr(slash + 1));
    // 2. Cut at the first period.
    name = name.substr(0, name.find(L'.'));
    // 3. The first character keeps its case.
    if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return name;
}

std::wstring ApplicationTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return ApplicationTitle(path);
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace kalmira
