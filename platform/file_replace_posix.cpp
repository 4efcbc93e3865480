// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing a file on Linux (and any POSIX system).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_replace.h"

namespace kalmira::platform {

namespace {

// As many links as Linux follows itself before it says ELOOP.
constexpr int kMostLinks = 40;

FileRefusal RefusalOf(int error)
{
    switch (error) {
        case EISDIR:
            return FileRefusal::Folder;
        case EROFS:
            return FileRefusal::WriteProtected;
        case EACCES:
        case EPERM:
            return FileRefusal::AccessDenied;
        case ENOENT:
        case ENOTDIR:
            return FileRefusal::NoSuchFolder;
        case ENAMETOOLONG:
            return FileRefusal::NameTooLong;
        case ELOOP:
            return FileRefusal::LinkLoop;
        case ENOSPC:
        case EDQUOT:
            return FileRefusal::DiskFull;
        default:
            return FileRefusal::Other;
    }
}

// A path's folder and its last name: "a/b/c" is "a/b" and "c", "c" is "."
// and "c", "/c" is "/" and "c"; "a/" has no name.
struct Place {
    std::string folder;
    std::string name;
};

Place PlaceOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// What a symbolic link holds, or an errno value.
struct LinkText {
    std::string text;
    int error = 0;
};

LinkText ReadLink(const std::string& path)
{
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return {{}, errno};
        if (static_cast<std::size_t>(length) < buffer.size())
            return {std::string(buffer.data(), static_cast<std::size_t>(length)), 0};
        if (buffer.size() >= 65536) return {{}, ENAMETOOLONG};
        buffer.resize(buffer.size() * 2);
    }
}

// The file a path names, its symbolic links followed: a link's text is a
// path relative to the link's folder unless it starts with "/". Links in
// the folders on the way the system follows itself.
struct Target {
    std::string path;
    bool exists = false;
    struct stat status {};
    int error = 0;  // an errno value when the path leads nowhere that can be told
};

Target Resolve(std::string path)
{
    for (int links = 0; links <= kMostLinks; ++links) {
        Target target;
        target.path = path;
        if (lstat(path.c_str(), &target.status) != 0) {
            // A name not there yet is made; any other failure (a folder that
            // cannot be entered, a name too long, a loop on the way) refuses.
            if (errno != ENOENT) target.error = errno;
            return target;
        }
        if (!S_ISLNK(target.status.st_mode)) {
            target.exists = true;
            return target;
        }
        const LinkText link = ReadLink(path);
        if (link.error != 0) return {path, false, {}, link.error};
        path = !link.text.empty() && link.text[0] == '/' ? link.text : PlaceOf(path).folder + "/" + link.text;
    }
    return {path, false, {}, ELOOP};
}

// A file without any write bit was made read-only on purpose: refused for
// root too, who may write anything (careful programs ask before they do,
// and a chart or a table has nobody to ask). Otherwise the system decides
// for the real user.
FileRefusal WriteRefusal(const Target& target)
{
    if ((target.status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return FileRefusal::WriteProtected;
    if (access(target.path.c_str(), W_OK) == 0) return FileRefusal::None;
    return RefusalOf(errno);
}

// The folder, held open so that the new file and the rename both happen in
// it with short names, whatever the length of the path leading there.
class Folder {
public:
    explicit Folder(const std::string& path)
#ifdef O_PATH
        : descriptor(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))
#else
        : descriptor(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
#endif
    {
    }
    ~Folder()
    {
        if (descriptor >= 0) close(descriptor);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    int Descriptor() const
    {
        return descriptor;
    }

private:
    int descriptor;
};

// A new file in the folder, its name not taken before; -1 and errno if
// none can be made.
struct NewFile {
    std::string name;
    int descriptor = -1;
};

NewFile MakeNewFile(const Folder& folder, mode_t mode)
{
    static std::atomic<unsigned> counter{0};
    NewFile made;
    for (int attempt = 0; attempt < 100; ++attempt) {
        made.name = ".kalmira-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        made.descriptor =
            openat(folder.Descriptor(), made.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (made.descriptor >= 0 || errno != EEXIST) return made;
    }
    return made;
}

// 0 or an errno value.
int WriteAll(int descriptor, std::string_view contents)
{
    while (!contents.empty()) {
        const ssize_t written = write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// The old file's permissions on the new one: its owner and group first
// (root may give both, an owner a group of theirs), then its mode, which a
// change of owner may have cleared of set-id bits.
int KeepPermissions(int descriptor, const struct stat& old)
{
    if (old.st_uid != geteuid() || old.st_gid != getegid())
        if (fchown(descriptor, old.st_uid, old.st_gid) != 0 &&
            fchown(descriptor, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither may be given: the new file is the user's.
        }
    return fchmod(descriptor, old.st_mode & 07777) == 0 ? 0 : errno;
}

}  // namespace

FileRefusal ReplaceFileContents(const std::string& utf8Path, std::string_view contents)
{
    if (utf8Path.empty()) return FileRefusal::NoSuchFolder;
    // 1. The file the path names, through its links.
    const Target target = Resolve(utf8Path);
    if (target.error != 0) return RefusalOf(target.error);
    const Place place = PlaceOf(target.path);
    if (place.name.empty() || place.name == "." || place.name == "..") return FileRefusal::Folder;

    // 2. Only a regular file is replaced, and only one the user may write.
    if (target.exists) {
        if (S_ISDIR(target.status.st_mode)) return FileRefusal::Folder;
        if (!S_ISREG(target.status.st_mode)) return FileRefusal::NotAFile;
        if (const FileRefusal refusal = WriteRefusal(target); refusal != FileRefusal::None) return refusal;
    }

    // 3. The new contents, complete and on the disk, in a file of their own
    // beside it: private until it has the old file's permissions, or what
    // the user's umask leaves of 0666 where there is no old file.
    const Folder folder(place.folder);
    if (folder.Descriptor() < 0) return RefusalOf(errno);
    const NewFile made = MakeNewFile(folder, target.exists ? S_IRUSR | S_IWUSR : 0666);
    if (made.descriptor < 0) return RefusalOf(errno);
    int error = WriteAll(made.descriptor, contents);
    if (error == 0 && target.exists) error = KeepPermissions(made.descriptor, target.status);
    if (error == 0 && fsync(made.descriptor) != 0) error = errno;
    if (close(made.descriptor) != 0 && error == 0) error = errno;

    // 4. In place of the old file in one step.
    if (error == 0 &&
        renameat(folder.Descriptor(), made.name.c_str(), folder.Descriptor(), place.name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlinkat(folder.Descriptor(), made.name.c_str(), 0);
        return RefusalOf(error);
    }
    return FileRefusal::None;
}

}  // namespace kalmira::platform
