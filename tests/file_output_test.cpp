// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a file the user named (ReplaceFile): what is replaced, what is
// refused with which German reason, and that a refusal leaves everything
// as it was and nothing beside it. Each case is made in a folder of its own.
// The limits of names are Linux's: 255 bytes for a name, 4096 for a path
// (NAME_MAX and PATH_MAX); Windows is tried on what it has of the same
// cases (a folder, a device, the read-only attribute, hidden files).
#include "chart/file_output.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>

#include "encoding/codepage.h"

#ifdef _WIN32
#include <windows.h>
// windows.h names its own ReplaceFile (ReplaceFileA or ReplaceFileW).
#undef ReplaceFile
#else
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

using namespace kalmira;

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNew = "<svg>neu</svg>\n";
constexpr std::string_view kOld = "alt\n";

// A fresh folder for one case, removed with all it holds afterwards.
class Folder {
public:
    Folder()
    {
        // Each case runs in a process of its own, maybe beside another.
        static int made = 0;
#ifdef _WIN32
        const auto process = GetCurrentProcessId();
#else
        const auto process = getpid();
#endif
        path = (fs::temp_directory_path() /
                ("kalmira-file-output-" + std::to_string(process) + "-" + std::to_string(made++)))
                   .string();
        fs::remove_all(path);
        fs::create_directory(path);
    }
    ~Folder()
    {
        std::error_code ignored;
#ifndef _WIN32
        // Folders a case locked: open again, so that they can be removed.
        for (auto it = fs::recursive_directory_iterator(path, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
#endif
        fs::remove_all(path, ignored);
    }
    std::string At(const std::string& name) const
    {
        return path + "/" + name;
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) names.insert(entry.path().filename().string());
        return names;
    }

    std::string path;
};

void Write(const std::string& path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message of the refusal (UTF-8), or "" when the file was written.
std::string Refusal(const std::string& path)
{
    try {
        ReplaceFile(path, kNew);
    } catch (const EFileError& e) {
        return Utf8FromCp1252(e.Message());
    }
    return "";
}

std::string Expected(const std::string& path, const std::string& reason)
{
    return "Die Datei „" + path + "“ kann nicht geschrieben werden: " + reason;
}

#ifndef _WIN32

struct stat StatusOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status;
}

// ---- Refused: the thing at the path stays as it was ----

struct RefusedRow {
    const char* name;
    // Makes the case in the folder; the path to write.
    std::function<std::string(const Folder&)> make;
    const char* reason;
    bool needsRoot = false;
};

const RefusedRow kRefused[] = {
    {"a folder",
     [](const Folder& f) {
         fs::create_directory(f.At("ordner"));
         return f.At("ordner");
     },
     "ein Ordner"},
    {"a folder's name with a slash", [](const Folder& f) { return f.At("neu/"); }, "ein Ordner"},
    {"a pipe",
     [](const Folder& f) {
         mkfifo(f.At("pipe").c_str(), 0644);
         return f.At("pipe");
     },
     "keine gewöhnliche Datei"},
    // A private copy of /dev/null: as root, the program would otherwise
    // replace the system's.
    {"a character device",
     [](const Folder& f) {
         EXPECT_EQ(mknod(f.At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         return f.At("null");
     },
     "keine gewöhnliche Datei", true},
    {"a link to a device",
     [](const Folder& f) {
         EXPECT_EQ(mknod(f.At("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
         fs::create_symlink("null", f.At("link"));
         return f.At("link");
     },
     "keine gewöhnliche Datei", true},
    // Read-only for root too, who runs these tests.
    {"a file 0444",
     [](const Folder& f) {
         Write(f.At("fest.svg"), kOld);
         chmod(f.At("fest.svg").c_str(), 0444);
         return f.At("fest.svg");
     },
     "schreibgeschützt"},
    {"a link to a file 0444",
     [](const Folder& f) {
         Write(f.At("fest.svg"), kOld);
         chmod(f.At("fest.svg").c_str(), 0444);
         fs::create_symlink("fest.svg", f.At("link.svg"));
         return f.At("link.svg");
     },
     "schreibgeschützt"},
    {"links in a circle",
     [](const Folder& f) {
         fs::create_symlink("b.svg", f.At("a.svg"));
         fs::create_symlink("a.svg", f.At("b.svg"));
         return f.At("a.svg");
     },
     "symbolische Verknüpfungen im Kreis"},
    {"a name of 256 bytes", [](const Folder& f) { return f.At(std::string(252, 'n') + ".svg"); },
     "Name zu lang"},
    {"a name of 300 bytes", [](const Folder& f) { return f.At(std::string(296, 'n') + ".svg"); },
     "Name zu lang"},
    {"a path over 4096 bytes",
     [](const Folder& f) {
         std::string path = f.path;
         while (path.size() <= 4096) path += "/" + std::string(200, 'o');
         return path + "/x.svg";
     },
     "Name zu lang"},
    {"a folder that is not there", [](const Folder& f) { return f.At("fehlt/x.svg"); },
     "Ordner nicht gefunden"},
    {"a file taken for a folder",
     [](const Folder& f) {
         Write(f.At("datei"), kOld);
         return f.At("datei/x.svg");
     },
     "Ordner nicht gefunden"},
};

void PrintTo(const RefusedRow& row, std::ostream* out)
{
    *out << row.name;
}

class RefusedTarget : public ::testing::TestWithParam<RefusedRow> {};

TEST_P(RefusedTarget, IsLeftAsItWasWithItsReason)
{
    const RefusedRow& row = GetParam();
    if (row.needsRoot && geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    const Folder folder;
    const std::string path = row.make(folder);
    const std::set<std::string> before = folder.Names();
    struct stat old {};
    const bool existed = lstat(path.c_str(), &old) == 0;
    const std::string oldText = existed && S_ISREG(old.st_mode) ? Read(path) : "";

    EXPECT_EQ(Refusal(path), Expected(path, row.reason));
    // Nothing beside it, and the thing itself untouched.
    EXPECT_EQ(folder.Names(), before);
    if (existed) {
        const struct stat now = StatusOf(path);
        EXPECT_EQ(now.st_mode, old.st_mode);
        EXPECT_EQ(now.st_ino, old.st_ino);
        if (S_ISREG(old.st_mode)) EXPECT_EQ(Read(path), oldText);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTarget, ::testing::ValuesIn(kRefused), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

// ---- Written: the named file has the new contents, and keeps its mode ----

// The longest name Linux takes, which the temporary file beside it must
// not lengthen.
const std::string kLongestName = std::string(251, 'n') + ".svg";

struct WrittenRow {
    const char* name;
    // Makes the case in the folder; the path to write.
    std::function<std::string(const Folder&)> make;
    std::string written;          // the file that gets the contents
    mode_t mode;                  // its mode afterwards (the umask is 022)
    std::set<std::string> names;  // the folder afterwards
};

const WrittenRow kWritten[] = {
    {"a new file", [](const Folder& f) { return f.At("neu.svg"); }, "neu.svg", 0644, {"neu.svg"}},
    {"a file 0644",
     [](const Folder& f) {
         Write(f.At("alt.svg"), kOld);
         chmod(f.At("alt.svg").c_str(), 0644);
         return f.At("alt.svg");
     },
     "alt.svg",
     0644,
     {"alt.svg"}},
    {"a private file 0600",
     [](const Folder& f) {
         Write(f.At("privat.csv"), kOld);
         chmod(f.At("privat.csv").c_str(), 0600);
         return f.At("privat.csv");
     },
     "privat.csv",
     0600,
     {"privat.csv"}},
    {"a file 0660",
     [](const Folder& f) {
         Write(f.At("gruppe.csv"), kOld);
         chmod(f.At("gruppe.csv").c_str(), 0660);
         return f.At("gruppe.csv");
     },
     "gruppe.csv",
     0660,
     {"gruppe.csv"}},
    {"a link to a file in another folder",
     [](const Folder& f) {
         fs::create_directory(f.At("ziel"));
         Write(f.At("ziel/alt.svg"), kOld);
         chmod(f.At("ziel/alt.svg").c_str(), 0600);
         fs::create_symlink("ziel/alt.svg", f.At("link.svg"));
         return f.At("link.svg");
     },
     "ziel/alt.svg",
     0600,
     {"link.svg", "ziel"}},
    {"a link to a link to a file",
     [](const Folder& f) {
         Write(f.At("alt.svg"), kOld);
         fs::create_symlink(f.At("alt.svg"), f.At("eins.svg"));
         fs::create_symlink("eins.svg", f.At("zwei.svg"));
         return f.At("zwei.svg");
     },
     "alt.svg",
     0644,
     {"alt.svg", "eins.svg", "zwei.svg"}},
    {"a link naming no file yet",
     [](const Folder& f) {
         fs::create_symlink("neu.svg", f.At("link.svg"));
         return f.At("link.svg");
     },
     "neu.svg",
     0644,
     {"link.svg", "neu.svg"}},
    {"a name of 255 bytes",
     [](const Folder& f) { return f.At(kLongestName); },
     kLongestName,
     0644,
     {kLongestName}},
};

void PrintTo(const WrittenRow& row, std::ostream* out)
{
    *out << row.name;
}

class WrittenTarget : public ::testing::TestWithParam<WrittenRow> {};

TEST_P(WrittenTarget, GetsTheContentsAndKeepsItsMode)
{
    const WrittenRow& row = GetParam();
    const mode_t previousMask = umask(022);
    const Folder folder;
    const std::string path = row.make(folder);
    // Links stay links, with what they held.
    const bool link = fs::is_symlink(path);
    const std::string linkText = link ? fs::read_symlink(path).string() : "";

    EXPECT_EQ(Refusal(path), "");
    umask(previousMask);
    EXPECT_EQ(Read(folder.At(row.written)), kNew);
    EXPECT_EQ(StatusOf(folder.At(row.written)).st_mode, S_IFREG | row.mode);
    EXPECT_EQ(folder.Names(), row.names);
    if (link) {
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path).string(), linkText);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WrittenTarget, ::testing::ValuesIn(kWritten), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name))
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
});

// Root writing a user's private file leaves it the user's: owner, group
// and mode as they were.
TEST(ReplacedFile, KeepsItsOwnerWhenRootWritesIt)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const Folder folder;
    const std::string path = folder.At("privat.csv");
    Write(path, kOld);
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(Refusal(path), "");
    const struct stat now = StatusOf(path);
    EXPECT_EQ(now.st_uid, 65534u);
    EXPECT_EQ(now.st_gid, 65534u);
    EXPECT_EQ(now.st_mode, S_IFREG | 0600);
    EXPECT_EQ(Read(path), kNew);
}

#else

// ---- Windows ----

TEST(ReplacedFileOnWindows, RefusesWhatIsNotAWritableFile)
{
    const Folder folder;
    fs::create_directory(folder.At("ordner"));
    EXPECT_EQ(Refusal(folder.At("ordner")), Expected(folder.At("ordner"), "ein Ordner"));
    // The device every Windows has, by its name alone.
    EXPECT_EQ(Refusal("NUL"), Expected("NUL", "keine gewöhnliche Datei"));
    const std::string fixed = folder.At("fest.svg");
    Write(fixed, kOld);
    ASSERT_NE(SetFileAttributesA(fixed.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    EXPECT_EQ(Refusal(fixed), Expected(fixed, "schreibgeschützt"));
    EXPECT_EQ(Read(fixed), kOld);
    EXPECT_EQ(Refusal(folder.At("fehlt/x.svg")), Expected(folder.At("fehlt/x.svg"), "Ordner nicht gefunden"));
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"fest.svg", "ordner"}));
    SetFileAttributesA(fixed.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ReplacedFileOnWindows, WritesNewAndOldFilesKeepingThemHidden)
{
    const Folder folder;
    EXPECT_EQ(Refusal(folder.At("neu.svg")), "");
    EXPECT_EQ(Read(folder.At("neu.svg")), kNew);
    const std::string hidden = folder.At("versteckt.csv");
    Write(hidden, kOld);
    ASSERT_NE(SetFileAttributesA(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    EXPECT_EQ(Refusal(hidden), "");
    EXPECT_EQ(Read(hidden), kNew);
    EXPECT_NE(GetFileAttributesA(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(folder.Names(), (std::set<std::string>{"neu.svg", "versteckt.csv"}));
}

#endif

}  // namespace
