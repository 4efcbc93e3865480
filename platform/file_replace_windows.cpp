// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file on Windows (built with MinGW-w64).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "platform/file_replace.h"

namespace kalmira::platform {

namespace {

FileRefusal RefusalOf(DWORD error)
{
    switch (error) {
        case ERROR_WRITE_PROTECT:
            return FileRefusal::WriteProtected;
        case ERROR_ACCESS_DENIED:
            return FileRefusal::AccessDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
            return FileRefusal::NoSuchFolder;
        case ERROR_FILENAME_EXCED_RANGE:
            return FileRefusal::NameTooLong;
        case ERROR_CANT_RESOLVE_FILENAME:
            return FileRefusal::LinkLoop;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FileRefusal::DiskFull;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return FileRefusal::InUse;
        default:
            return FileRefusal::Other;
    }
}

// Empty for a text that is not UTF-8.
std::wstring WideFromUtf8(const std::string& text)
{
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0) return {};
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                        size);
    return out;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle; }
    bool Close()
    {
        const bool closed = !Valid() || CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file a path names, through symbolic links and junctions (opened
// without asking for its contents, the system follows them), with its
// attributes; or why it cannot be had. A name not there yet is a new file.
struct Target {
    std::wstring path;
    bool exists = false;
    DWORD attributes = 0;
    FileRefusal refusal = FileRefusal::None;
};

Target Resolve(const std::wstring& path)
{
    Target target;
    target.path = path;
    const Handle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        // Not there, unless the name is a link that names nothing.
        if (error == ERROR_FILE_NOT_FOUND && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return target;
        target.refusal = error == ERROR_FILE_NOT_FOUND ? FileRefusal::NotAFile : RefusalOf(error);
        return target;
    }
    // Devices (NUL, CON, COM1, ...), pipes.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        target.refusal = FileRefusal::NotAFile;
        return target;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(file.Get(), &information) == 0) {
        target.refusal = RefusalOf(GetLastError());
        return target;
    }
    target.exists = true;
    target.attributes = information.dwFileAttributes;
    // The name of the file itself, not of a link to it.
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(file.Get(), final.data(), static_cast<DWORD>(final.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            // A file system that cannot name it: the path itself, unless a
            // link would then be replaced instead of its target.
            const DWORD own = GetFileAttributesW(path.c_str());
            if (own == INVALID_FILE_ATTRIBUTES || (own & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
                target.refusal = FileRefusal::Other;
            return target;
        }
        if (length < final.size()) {
            final.resize(length);
            target.path = final;
            return target;
        }
        final.resize(length);
    }
}

// Whether the user may write the file: the read-only attribute, then
// opening it for writing, which asks its access list (nothing is changed).
FileRefusal WriteRefusal(const Target& target)
{
    if ((target.attributes & FILE_ATTRIBUTE_READONLY) != 0) return FileRefusal::WriteProtected;
    const Handle file(
        CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.Valid() ? FileRefusal::None : RefusalOf(GetLastError());
}

// The folder part of a path with its separator ("C:\a\" of "C:\a\b.svg",
// "C:" of "C:b.svg", nothing of "b.svg"): a name appended to it is a file
// beside the target.
std::wstring FolderPrefix(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/:");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

struct NewFile {
    std::wstring path;
    FileRefusal refusal = FileRefusal::None;
};

// A new file beside the target, its contents written and flushed to the
// disk.
NewFile WriteNewFile(const std::wstring& folder, std::string_view contents)
{
    static std::atomic<unsigned> counter{0};
    NewFile made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.path = folder + L".kalmira-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(counter++);
        Handle file(CreateFileW(made.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            made.refusal = RefusalOf(error);
            return made;
        }
        DWORD error = ERROR_SUCCESS;
        while (!contents.empty() && error == ERROR_SUCCESS) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
            DWORD written = 0;
            if (WriteFile(file.Get(), contents.data(), chunk, &written, nullptr) == 0)
                error = GetLastError();
            else
                contents.remove_prefix(written);
        }
        if (error == ERROR_SUCCESS && FlushFileBuffers(file.Get()) == 0) error = GetLastError();
        if (!file.Close() && error == ERROR_SUCCESS) error = GetLastError();
        if (error != ERROR_SUCCESS) {
            DeleteFileW(made.path.c_str());
            made.refusal = RefusalOf(error);
        }
        return made;
    }
    made.refusal = FileRefusal::Other;
    return made;
}

}  // namespace

FileRefusal ReplaceFileContents(const std::string& utf8Path, std::string_view contents)
{
    const std::wstring path = WideFromUtf8(utf8Path);
    if (path.empty()) return FileRefusal::Other;
    // 1. The file the path names, through its links.
    const Target target = Resolve(path);
    if (target.refusal != FileRefusal::None) return target.refusal;

    // 2. Only a regular file is replaced, and only one the user may write.
    if (target.exists) {
        if ((target.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileRefusal::Folder;
        if (const FileRefusal refusal = WriteRefusal(target); refusal != FileRefusal::None) return refusal;
    }

    // 3. The new contents, complete and on the disk, in a file of their own
    // beside it, with the old file's attributes that say who sees it.
    const NewFile made = WriteNewFile(FolderPrefix(target.path), contents);
    if (made.refusal != FileRefusal::None) return made.refusal;
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (target.exists && (target.attributes & kKept) != 0)
        SetFileAttributesW(made.path.c_str(), target.attributes & kKept);

    // 4. In place of the old file in one step.
    if (MoveFileExW(made.path.c_str(), target.path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        DeleteFileW(made.path.c_str());
        return RefusalOf(error);
    }
    return FileRefusal::None;
}

}  // namespace kalmira::platform
