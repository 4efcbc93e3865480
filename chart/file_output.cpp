// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/file_output.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "encoding/codepage.h"

namespace kalmira {

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

EFileError CannotWrite(const std::string& path)
{
    return EFileError("Die Datei \x84" + Cp1252FromUtf8(path) + "\x93 kann nicht geschrieben werden");
}

// A name beside the target that no file has: the target's name with a
// counter, tried until one is free. (Between the test and the creation
// another program could take the name; the rename then still only replaces
// the target, and the worst case is a refused write.)
fs::path FreeNameBeside(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path candidate = target;
        candidate += ".neu-" + std::to_string(counter++);
        std::error_code error;
        if (!fs::exists(candidate, error) && !error) return candidate;
    }
    return {};
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view contents)
{
    const fs::path target = PathOf(path);
    if (path.empty() || fs::is_directory(target)) throw CannotWrite(path);
    // 1. The new contents, complete, in a file of their own.
    const fs::path temporary = FreeNameBeside(target);
    if (temporary.empty()) throw CannotWrite(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw CannotWrite(path);
        }
    }
    // 2. In place of the old file in one step.
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw CannotWrite(path);
    }
}

}  // namespace kalmira
