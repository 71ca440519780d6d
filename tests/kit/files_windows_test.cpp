// The kit's files on Windows: only files on a disk are read, within the size cap and with the
// cause of a refusal named; a save leaves the old file or the new one, never a mix; kept files go
// beside the program or into the player's application data folder. Every folder here has a name
// outside ASCII, and outside the ANSI code page, as a player's may.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/kept_files.h"
#include "kit/stream.h"

namespace {

namespace fs = std::filesystem;

fs::path from_utf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string to_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A folder that no one may make a file in, or an empty path: under Wine the Unix /proc, on
// Windows the system's own folder for a player who is not an administrator.
fs::path unwritable_folder() {
    wchar_t windows[MAX_PATH];
    std::vector<fs::path> candidates{L"Z:\\proc"};
    if (GetWindowsDirectoryW(windows, MAX_PATH)) candidates.emplace_back(windows);
    for (const fs::path& folder : candidates) {
        if (!fs::is_directory(folder)) continue;
        const fs::path probe = folder / L"kit-probe.tmp";
        HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file == INVALID_HANDLE_VALUE) return folder;
        CloseHandle(file);
    }
    return {};
}

class WindowsFiles : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                from_utf8("kit-Jürgen-" + std::to_string(GetCurrentProcessId()));
        dir_ = root_ / from_utf8("Игры");
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    std::string path(const std::string& name) const { return to_utf8(dir_ / from_utf8(name)); }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / from_utf8(name), std::ios::binary) << bytes;
    }
    std::string content(const std::string& name) const {
        std::ifstream in(dir_ / from_utf8(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_))
            found.push_back(to_utf8(entry.path().filename()));
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path root_, dir_;
};

TEST_F(WindowsFiles, OnlyFilesOnADiskWithinTheCapAreReadAndARefusalNamesItsCause) {
    using Kind = kit::FileError::Kind;
    put("lines.txt", "one\r\ntwo");
    fs::create_directory(dir_ / L"folder");
    // A file one byte over the cap, made without writing it.
    {
        std::ofstream(dir_ / L"big", std::ios::binary).put('x');
        fs::resize_file(dir_ / L"big", kit::max_read_size + 1);
    }
    struct Case {
        std::string name, path;
        Kind kind;
    } cases[] = {
        {"a regular file", path("lines.txt"), Kind::None},
        {"a missing file", path("none.txt"), Kind::Missing},
        {"a missing folder on the way", path("none/lines.txt"), Kind::Missing},
        {"a folder", path("folder"), Kind::NotRegular},
        {"the null device", "NUL", Kind::NotRegular},
        {"a file over the cap", path("big"), Kind::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::FileError why{Kind::Invalid, "unset"};
        auto in = kit::ReadStream::open(c.path, &why);
        EXPECT_EQ(why.kind, c.kind) << why.words;
        EXPECT_EQ(in != nullptr, c.kind == Kind::None);
        EXPECT_EQ(why.words.empty(), c.kind == Kind::None) << why.words;
    }
    auto in = kit::ReadStream::open(path("lines.txt"));
    ASSERT_TRUE(in);
    EXPECT_EQ(in->read_line(), "one");
    EXPECT_EQ(in->read_line(), "two");
    EXPECT_TRUE(in->eof());
    // The first bytes of a file of any size may be read.
    auto start = kit::ReadStream::open_start(path("big"), 4);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->size(), 4);
    EXPECT_EQ(kit::read_file(path("lines.txt")), "one\r\ntwo");
}

TEST_F(WindowsFiles, SaveReplacesTheFileWholeAndLeavesNoTemporary) {
    put("Spielstand.HS", "old");
    ASSERT_TRUE(kit::save_file_atomically(path("Spielstand.HS"), "new content"));
    EXPECT_EQ(content("Spielstand.HS"), "new content");
    ASSERT_TRUE(kit::save_file_atomically(path("neu.HS"), ""));
    EXPECT_EQ(names(), (std::vector<std::string>{"Spielstand.HS", "neu.HS"}));
}

TEST_F(WindowsFiles, FailedSaveLeavesTheOldFileAndNoTemporary) {
    fs::create_directory(dir_ / L"folder");
    EXPECT_FALSE(kit::save_file_atomically(path("folder"), "bytes"));
    EXPECT_TRUE(fs::is_directory(dir_ / L"folder"));
    EXPECT_FALSE(kit::save_file_atomically(path("none/x.HS"), "bytes"));

    // Another program holds the file open and lets no one replace or write it (the moment a
    // virus scanner reads it, only longer).
    put("held.HS", std::string(600, 'o'));
    HANDLE held = CreateFileW((dir_ / L"held.HS").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(kit::save_file_atomically(path("held.HS"), "new"));
    CloseHandle(held);
    EXPECT_EQ(content("held.HS"), std::string(600, 'o'));
    EXPECT_EQ(names(), (std::vector<std::string>{"folder", "held.HS"}));
}

TEST_F(WindowsFiles, SaveRemovesOnlyTheTemporariesOfSavesThatDied) {
    // Process id 999999999 runs nowhere; this process's own and a young file stay.
    const std::string own = std::to_string(GetCurrentProcessId());
    const std::vector<std::string> left = {"x.HS.tmp.999999999.1", "x.HS.tmp.999999999.2",
                                           "x.HS.tmp." + own + ".7", "x.HS.tmp.junk"};
    for (const std::string& name : left) put(name, "part");
    for (const std::string& name : {left[0], left[2], left[3]}) {
        HANDLE file = CreateFileW((dir_ / from_utf8(name)).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULARGE_INTEGER when{{now.dwLowDateTime, now.dwHighDateTime}};
        when.QuadPart -= 120ull * 10000000;  // two minutes ago
        FILETIME then{when.LowPart, when.HighPart};
        SetFileTime(file, nullptr, nullptr, &then);
        CloseHandle(file);
    }
    ASSERT_TRUE(kit::save_file_atomically(path("x.HS"), "score"));
    EXPECT_EQ(names(), (std::vector<std::string>{"x.HS", "x.HS.tmp." + own + ".7",
                                                 "x.HS.tmp.999999999.2", "x.HS.tmp.junk"}));
}

TEST_F(WindowsFiles, UpdatesOfOneFolderTakeTurns) {
    // An update that finds the folder's lock held by another process waits for it.
    fs::path lock = dir_ / L".kit-lock";
    HANDLE other = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED range{};
    ASSERT_TRUE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &range));
    const ULONGLONG before = GetTickCount64();
    EXPECT_TRUE(kit::update_file_locked(path("x.HS"), [] { return true; }));
    EXPECT_GE(GetTickCount64() - before, 1500u);  // held throughout: waited for, then done without
    UnlockFileEx(other, 0, 1, 0, &range);
    CloseHandle(other);
    const ULONGLONG free_before = GetTickCount64();
    EXPECT_FALSE(kit::update_file_locked(path("x.HS"), [] { return false; }));
    EXPECT_LT(GetTickCount64() - free_before, 500u);
}

// The program's folder is the working directory, as the kit makes it.
class KeptFilePlace : public WindowsFiles {
  protected:
    void SetUp() override {
        WindowsFiles::SetUp();
        program_ = "kit-prüfung-" + std::to_string(GetCurrentProcessId());
        char* pref = SDL_GetPrefPath(nullptr, program_.c_str());
        ASSERT_NE(pref, nullptr);
        appdata_ = from_utf8(pref);
        SDL_free(pref);
        was_ = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(was_);
        std::error_code ignored;
        fs::remove_all(appdata_.parent_path(), ignored);  // the prefix path ends in a separator
        WindowsFiles::TearDown();
    }

    std::string program_;
    fs::path appdata_, was_;
};

TEST_F(KeptFilePlace, APortableCopyKeepsItsFilesBesideIt) {
    fs::current_path(dir_);
    EXPECT_EQ(kit::kept_file_path("GLYPHRAID.HS", program_), "GLYPHRAID.HS");
    ASSERT_TRUE(kit::save_file_atomically("GLYPHRAID.HS", "1234"));
    EXPECT_EQ(content("GLYPHRAID.HS"), "1234");
    EXPECT_EQ(names(), (std::vector<std::string>{"GLYPHRAID.HS"}));  // the probe is gone
}

// The installer's mark sends the files to the application data folder though the program's
// folder may be written (a per-user install), and a score beside it is then not read: the
// uninstaller would not find one.
TEST_F(KeptFilePlace, AMarkedInstalledCopyKeepsItsFilesInTheApplicationDataFolder) {
    fs::current_path(dir_);
    std::ofstream(dir_ / L".kit-installed") << "installed";
    std::ofstream(dir_ / L"GLYPHRAID.HS") << "1234";
    EXPECT_EQ(from_utf8(kit::kept_file_path("GLYPHRAID.HS", program_)), appdata_ / L"GLYPHRAID.HS");
    fs::remove(dir_ / L".kit-installed");
    EXPECT_EQ(kit::kept_file_path("GLYPHRAID.HS", program_), "GLYPHRAID.HS");
}

TEST_F(KeptFilePlace, AnUnwritableCopyKeepsItsFilesInTheApplicationDataFolder) {
    const fs::path program_folder = unwritable_folder();
    if (program_folder.empty()) GTEST_SKIP() << "every folder here may be written";
    fs::current_path(program_folder);
    const std::string kept = kit::kept_file_path("GLYPHRAID.HS", program_);
    EXPECT_EQ(from_utf8(kept), appdata_ / L"GLYPHRAID.HS");
    ASSERT_TRUE(kit::save_file_atomically(kept, "1234"));
    EXPECT_EQ(kit::read_file(kept), "1234");

    // A file where that folder would be: nowhere to keep it, said on stderr.
    const std::string other = program_ + "-file";
    const fs::path in_the_way = appdata_.parent_path().parent_path() / from_utf8(other);
    std::ofstream(in_the_way) << "x";
    testing::internal::CaptureStderr();
    EXPECT_EQ(kit::kept_file_path("GLYPHRAID.HS", other), "GLYPHRAID.HS");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("will not be kept"), std::string::npos);
    fs::remove(in_the_way);
}

}  // namespace
