// File streams: line reading, end of data at the size seen at opening, integers, atomic saves,
// and where a program keeps a file of its own.
#include "kit/stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "kit/kept_files.h"
#include "odd_files.h"
#include "temp_folder.h"
#include "unprivileged.h"

namespace {

class Streams : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_folder("kit-streams");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<std::string> files(const std::string& folder = "") {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ + folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    mode_t mode_of(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }

    std::string dir_;
};

TEST_F(Streams, ReadLineEndsAtLineFeedZeroByteOrEnd) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nbc\r\n", {"a", "bc"}},
        {"a\nbc\n", {"a", "bc"}},
        {"a\nbc", {"a", "bc"}},  // no final line end
        {std::string("a\0b\n", 4), {"a", "b"}},
        {"a\rb\r\n\r", {"ab", ""}},  // CR dropped wherever it stands
        {"\n\n", {"", ""}},
        {"\xAF\xFF\x01\n", {"\xAF\xFF\x01"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto file = kit::ReadStream::open(write("lines", c.bytes));
        ASSERT_TRUE(file);
        auto memory = kit::ReadStream::from_bytes(c.bytes);  // reads as the file does
        for (kit::ReadStream* in : {file.get(), memory.get()}) {
            std::vector<std::string> lines;
            while (!in->eof()) lines.push_back(in->read_line());
            EXPECT_EQ(lines, c.lines);
            EXPECT_EQ(in->read_line(), "");  // reading at the end gives empty lines
            EXPECT_EQ(in->read_line(), "");
        }
    }
}

TEST_F(Streams, MissingFileGivesNoStream) {
    EXPECT_FALSE(kit::ReadStream::open(dir_ + "/missing"));
    EXPECT_FALSE(kit::read_file(dir_ + "/missing"));
}

TEST_F(Streams, IntegersAreFourBytesLittleEndian) {
    std::string bytes("\x01\x02\x03\x04\xFE\xFF\xFF\xFF\x7F", 9);
    std::string path = write("ints", bytes);
    EXPECT_EQ(kit::read_file(path), bytes);
    auto file = kit::ReadStream::open(path);
    ASSERT_TRUE(file);
    auto memory = kit::ReadStream::from_bytes(bytes);
    for (kit::ReadStream* in : {file.get(), memory.get()}) {
        EXPECT_EQ(in->read_int(), 0x04030201);
        EXPECT_EQ(in->read_int(), -2);
        EXPECT_EQ(in->read_int(), std::nullopt);  // one byte left: a short read, reported
        EXPECT_FALSE(in->eof());
        EXPECT_EQ(in->read_line(), "\x7F");
        EXPECT_TRUE(in->eof());
    }
}

TEST_F(Streams, EndOfDataIsTheSizeAtOpening) {
    std::string path = write("grows", "one\ntwo\n");
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    std::ofstream(path, std::ios::binary | std::ios::app) << "three\n";
    EXPECT_EQ(in->read_line(), "one");
    EXPECT_EQ(in->read_line(), "two");
    EXPECT_TRUE(in->eof());
    EXPECT_EQ(in->read_line(), "");
}

TEST_F(Streams, FileThatShrinksAfterOpeningStillEnds) {
    std::string path = write("shrinks", "one\ntwo\nthree\n");
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    ASSERT_EQ(truncate(path.c_str(), 2), 0);
    std::vector<std::string> lines;
    while (!in->eof() && lines.size() < 10) lines.push_back(in->read_line());
    EXPECT_EQ(lines, std::vector<std::string>{"on"});
    EXPECT_EQ(in->read_int(), std::nullopt);
}

std::string kind_name(kit::FileError::Kind kind) {
    using K = kit::FileError::Kind;
    switch (kind) {
        case K::None:
            return "none";
        case K::Missing:
            return "missing";
        case K::NotRegular:
            return "not regular";
        case K::TooLarge:
            return "too large";
        case K::Unreadable:
            return "unreadable";
        case K::Invalid:
            return "invalid";
    }
    return "?";
}

// Whatever stands in a file's place, opening it neither waits nor reads without end: only a
// regular file of up to max_read_size bytes opens, and a refusal names its cause. Each case runs
// as a player without special rights (so that modes bind), in a child that an alarm ends should
// an open wait.
TEST_F(Streams, OnlyRegularFilesOfASaneSizeAreReadAndARefusalNamesItsCause) {
    using odd_files::Kind;
    using Error = kit::FileError::Kind;
    const struct {
        Kind kind;
        Error error;
        const char* words;
    } cases[] = {
        {Kind::Missing, Error::Missing, "missing"},
        {Kind::Pipe, Error::NotRegular, "not a regular file"},
        {Kind::LinkToZeros, Error::NotRegular, "not a regular file"},
        {Kind::Folder, Error::NotRegular, "not a regular file"},
        {Kind::LinkLoop, Error::Unreadable, "too many levels of symbolic links"},
        {Kind::TooLarge, Error::TooLarge, "too large"},
        {Kind::NotReadable, Error::Unreadable, "permission denied"},
    };
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    const std::string path = dir_ + "/data";
    for (const auto& c : cases) {
        SCOPED_TRACE(kind_name(c.error) + ": " + c.words);
        ASSERT_TRUE(odd_files::put(path, c.kind));
        auto seen = run_unprivileged([&] {
            alarm(10);  // an open that waits ends the child, and the case fails
            kit::FileError stream_why, file_why;
            std::string out = kit::ReadStream::open(path, &stream_why) ? "opened" : "refused";
            out += " " + kind_name(stream_why.kind) + ": " + stream_why.words + " / ";
            out += kit::read_file(path, &file_why) ? "read" : "refused";
            return out + " " + kind_name(file_why.kind) + ": " + file_why.words;
        });
        std::string refused = "refused " + kind_name(c.error) + ": " + c.words;
        EXPECT_EQ(seen, refused + " / " + refused);
    }

    // At the limit, and through a link, a regular file is read.
    std::filesystem::remove(path);
    ASSERT_EQ(truncate(write("big", "").c_str(), kit::max_read_size), 0);
    kit::FileError why{kit::FileError::Kind::Missing, "stale"};
    auto big = kit::ReadStream::open(dir_ + "/big", &why);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->size(), kit::max_read_size);
    EXPECT_EQ(why.kind, kit::FileError::Kind::None);
    ASSERT_EQ(symlink("lines", path.c_str()), 0);
    write("lines", "a\nb");
    EXPECT_EQ(kit::read_file(path, &why), "a\nb");
    auto in = kit::ReadStream::open(path);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->read_line(), "a");
}

// A save into something that is no regular file leaves it alone, and does not wait on a pipe.
TEST_F(Streams, SaveRefusesWhatIsNoRegularFile) {
    using odd_files::Kind;
    for (Kind kind : {Kind::Pipe, Kind::Folder}) {
        std::string path = dir_ + "/.HS";
        ASSERT_TRUE(odd_files::put(path, kind));
        ASSERT_EQ(symlink(".HS", (dir_ + "/link").c_str()), 0);
        EXPECT_FALSE(kit::save_file_atomically(path, "new!"));
        EXPECT_FALSE(kit::save_file_atomically(dir_ + "/link", "new!"));
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        EXPECT_EQ(kind == Kind::Pipe ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode), true);
        EXPECT_EQ(files(), (std::vector<std::string>{".HS", "link"}));
        std::filesystem::remove_all(path);
        std::filesystem::remove(dir_ + "/link");
    }
}

TEST_F(Streams, SaveAtomicallyReplacesTheFileAndLeavesNoTemporary) {
    std::string path = write(".HS", "old!");
    EXPECT_TRUE(kit::save_file_atomically(path, std::string("\x10\0\0\0", 4)));
    EXPECT_EQ(kit::read_file(path), std::string("\x10\0\0\0", 4));
    EXPECT_TRUE(kit::save_file_atomically(dir_ + "/new", "fresh"));
    EXPECT_EQ(kit::read_file(dir_ + "/new"), "fresh");
    EXPECT_EQ(files(), (std::vector<std::string>{".HS", "new"}));
}

TEST_F(Streams, FailedSaveLeavesTargetAndFolderAlone) {
    // A folder where the file should be: the rename fails after the data was written.
    std::string target = dir_ + "/target";
    ASSERT_TRUE(std::filesystem::create_directory(target));
    EXPECT_FALSE(kit::save_file_atomically(target, "data"));
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(files(), std::vector<std::string>{"target"});

    EXPECT_FALSE(kit::save_file_atomically(dir_ + "/no/such/folder/file", "data"));
}

// A link is written through to the file it leads to, which may not exist yet; the link stays.
TEST_F(Streams, SaveThroughALinkReplacesWhatItLeadsTo) {
    struct Case {
        const char* what;
        std::string link;    // what .HS holds, relative to the link's folder or absolute
        std::string target;  // the file it leads to, under dir_
        bool exists;
    };
    ASSERT_TRUE(std::filesystem::create_directories(dir_ + "/scores"));
    const Case cases[] = {
        {"relative", "scores/hs", "/scores/hs", true},
        {"absolute", dir_ + "/scores/hs", "/scores/hs", true},
        {"to a link", "scores/next", "/scores/hs", true},
        {"to a file not made yet", "scores/new", "/scores/new", false},
    };
    std::filesystem::create_symlink("hs", dir_ + "/scores/next");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_ + "/.HS");
        std::filesystem::create_symlink(c.link, dir_ + "/.HS");
        if (c.exists) write(c.target.substr(1), "old!");
        EXPECT_TRUE(kit::save_file_atomically(dir_ + "/.HS", "new!"));
        EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/.HS"));
        EXPECT_EQ(kit::read_file(dir_ + c.target), "new!");
        std::filesystem::remove(dir_ + "/scores/new");
        EXPECT_EQ(files("/scores"), (std::vector<std::string>{"hs", "next"}));
        EXPECT_EQ(files(), (std::vector<std::string>{".HS", "scores"}));
    }
    std::filesystem::remove(dir_ + "/.HS");
    std::filesystem::create_symlink(".HS", dir_ + "/.HS");
    EXPECT_FALSE(kit::save_file_atomically(dir_ + "/.HS", "new!")) << "a link to itself";
}

// The replacement keeps the old file's mode whatever the umask, and its owner when the saver
// may give it one (the superuser).
TEST_F(Streams, SaveKeepsModeAndOwner) {
    std::string path = write(".HS", "old!");
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    EXPECT_TRUE(kit::save_file_atomically(path, "new!"));
    EXPECT_EQ(mode_of(path), 0666u);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    EXPECT_TRUE(kit::save_file_atomically(path, "new!"));
    EXPECT_EQ(mode_of(path), 0640u);

    if (geteuid() != 0) return;  // only the superuser can give a file away
    ASSERT_EQ(chown(path.c_str(), unprivileged_id, unprivileged_id), 0);
    EXPECT_TRUE(kit::save_file_atomically(path, "again"));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, unprivileged_id);
    EXPECT_EQ(info.st_gid, unprivileged_id);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(kit::read_file(path), "again");
}

// Saves by a player without special rights in folders and files of various modes: a file that
// may be written in a folder that may not is overwritten in place; nothing is ever half-written.
TEST_F(Streams, SaveWhereThePlayerMayWriteOnlySomeThings) {
    struct Case {
        const char* what;
        mode_t folder_mode;
        std::optional<std::string> old;  // the file before the save
        mode_t file_mode;
        std::string bytes;
        bool saved;
    };
    const std::string big(kit::in_place_save_limit + 1, 'x');
    const Case cases[] = {
        {"folder and file writable", 0777, "old!", 0666, "new!", true},
        {"folder writable, file not: replaced, mode kept", 0777, "old!", 0644, "new!", true},
        {"folder read-only, file writable", 0555, "old!", 0666, "new!", true},
        {"folder read-only, longer file writable", 0555, "12345678", 0666, "new!", true},
        {"folder read-only, shorter file writable", 0555, "ol", 0666, "new!", true},
        {"folder read-only, file too big to write in place", 0555, "old!", 0666, big, false},
        {"folder read-only, file read-only", 0555, "old!", 0444, "new!", false},
        {"folder read-only, no file", 0555, std::nullopt, 0, "new!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = dir_ + "/game";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        std::string path = folder + "/.HS";
        if (c.old) {
            write("game/.HS", *c.old);
            ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
        }
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
        auto saved = run_unprivileged(
            [&] { return kit::save_file_atomically(path, c.bytes) ? "saved" : "not saved"; });
        EXPECT_EQ(saved, c.saved ? "saved" : "not saved");
        EXPECT_EQ(kit::read_file(path), c.saved ? std::optional(c.bytes) : c.old);
        if (c.old) {
            EXPECT_EQ(mode_of(path), c.file_mode);
        }
        EXPECT_EQ(files("/game"),
                  c.old ? std::vector<std::string>{".HS"} : std::vector<std::string>{});
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        std::filesystem::remove_all(folder);
    }
}

// A save killed between writing its temporary file and the rename leaves that file; the next
// save removes those whose process is gone and that have lain untouched for over a minute.
TEST_F(Streams, SaveRemovesTemporariesOfKilledSaves) {
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone), own = std::to_string(getpid());
    struct Case {
        std::string name;
        bool old;  // last touched two minutes ago
        bool removed;
    };
    const Case cases[] = {
        {".HS.tmp." + dead + ".1", true, true},
        {".HS.tmp." + dead + ".2", false, false},  // may be a save still going on elsewhere
        {".HS.tmp.1.1", true, false},              // a process that is running
        {".HS.tmp." + own + ".1", true, false},
        {".HS.tmp." + dead, true, false},  // not a name saves give
        {".HS.tmp." + dead + ".1x", true, false},
        {"other.tmp." + dead + ".1", true, false},
    };
    std::string path = write(".HS", "old!");
    for (const Case& c : cases) {
        write(c.name, "half");
        struct timespec times[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
        if (c.old) {
            ASSERT_EQ(utimensat(AT_FDCWD, (dir_ + "/" + c.name).c_str(), times, 0), 0);
        }
    }
    EXPECT_TRUE(kit::save_file_atomically(path, "new!"));
    for (const Case& c : cases)
        EXPECT_EQ(std::filesystem::exists(dir_ + "/" + c.name), !c.removed) << c.name;
}

TEST_F(Streams, KeptFilePathNeedsPlainNames) {
    const std::pair<std::string, std::string> bad[] = {
        {"", "game"},   {"../x", "game"}, {"a/b", "game"},
        {".", "game"},  {".HS", ""},      {".HS", ".."},
        {".HS", "a/b"}, {".HS", "/abs"},  {std::string("x\0y", 3), "game"},
    };
    for (const auto& [name, program] : bad)
        EXPECT_EQ(kit::kept_file_path(name, program), "") << name << " " << program;
}

// Where a program without special rights keeps its file: beside it when it may write there,
// else in the data folder the environment names, made when missing.
TEST_F(Streams, KeptFilePathBesideTheProgramOrInTheDataFolder) {
    struct Case {
        const char* what;
        mode_t folder_mode;
        std::optional<mode_t> file_mode;  // of a .HS beside the program
        const char* xdg_data_home;        // under dir_ when absolute; nullptr: unset
        const char* home;                 // under dir_
        std::string kept;                 // under dir_ when absolute
        const char* made;                 // a folder made for it, under dir_
        bool said = false;                // a line on stderr: the file will not be kept
    };
    const Case cases[] = {
        {"writable folder", 0777, std::nullopt, "/data", "/home", ".HS", nullptr},
        {"writable folder, read-only file", 0777, 0444, "/data", "/home", ".HS", nullptr},
        {"read-only folder, writable file", 0555, 0666, "/data", "/home", ".HS", nullptr},
        {"read-only folder, read-only file", 0555, 0444, "/data", "/home", "/data/glyphraid/.HS",
         "/data/glyphraid"},
        {"XDG_DATA_HOME made when missing", 0555, std::nullopt, "/home/new/share", "/home",
         "/home/new/share/glyphraid/.HS", "/home/new"},
        {"XDG_DATA_HOME unset", 0555, std::nullopt, nullptr, "/home",
         "/home/.local/share/glyphraid/.HS", "/home/.local"},
        {"XDG_DATA_HOME empty", 0555, std::nullopt, "", "/home", "/home/.local/share/glyphraid/.HS",
         "/home/.local"},
        {"XDG_DATA_HOME relative", 0555, std::nullopt, "data", "/home",
         "/home/.local/share/glyphraid/.HS", "/home/.local"},
        {"home missing: not made", 0555, std::nullopt, nullptr, "/home/missing", ".HS", nullptr,
         true},
        {"XDG_DATA_HOME a file", 0555, std::nullopt, "/file", "/home",
         "/home/.local/share/glyphraid/.HS", "/home/.local"},
        {"XDG_DATA_HOME read-only", 0555, std::nullopt, "/read-only", "/home",
         "/home/.local/share/glyphraid/.HS", "/home/.local"},
        {"XDG_DATA_HOME another user's", 0555, std::nullopt, "/foreign", "/home",
         "/home/.local/share/glyphraid/.HS", "/home/.local"},
        {"XDG_DATA_HOME a file, home missing: nowhere", 0555, std::nullopt, "/file",
         "/home/missing", ".HS", nullptr, true},
    };
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string game = dir_ + "/game";
        ASSERT_TRUE(std::filesystem::create_directory(game));
        ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/home"));
        ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/data"));
        ASSERT_EQ(chmod((dir_ + "/home").c_str(), 0777), 0);
        ASSERT_EQ(chmod((dir_ + "/data").c_str(), 0777), 0);
        write("file", "");
        ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/read-only"));
        ASSERT_EQ(chmod((dir_ + "/read-only").c_str(), 0555), 0);
        ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/foreign"));  // the superuser's
        if (c.file_mode) {
            write("game/.HS", "old!");
            ASSERT_EQ(chmod((game + "/.HS").c_str(), *c.file_mode), 0);
        }
        ASSERT_EQ(chmod(game.c_str(), c.folder_mode), 0);
        auto kept = run_unprivileged([&] {
            if (chdir(game.c_str()) != 0) return std::string("cannot enter the folder");
            auto under = [&](const std::string& p) { return p[0] == '/' ? dir_ + p : p; };
            if (c.xdg_data_home)
                setenv("XDG_DATA_HOME", under(c.xdg_data_home).c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
            setenv("HOME", under(c.home).c_str(), 1);
            testing::internal::CaptureStderr();
            std::string path = kit::kept_file_path(".HS", "glyphraid");
            return path + "|" + testing::internal::GetCapturedStderr();
        });
        ASSERT_TRUE(kept);
        const size_t bar = kept->find('|');
        const std::string said = kept->substr(bar + 1);
        kept = kept->substr(0, bar);
        EXPECT_EQ(kept, c.kept[0] == '/' ? dir_ + c.kept : c.kept);
        EXPECT_EQ(said.rfind("glyphraid: .HS will not be kept: ", 0) == 0 &&
                      std::count(said.begin(), said.end(), '\n') == 1,
                  c.said)
            << said;
        if (c.made) {
            EXPECT_EQ(mode_of(dir_ + c.made), 0700u);
            EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(*kept).parent_path()));
        }
        EXPECT_FALSE(std::filesystem::exists(dir_ + "/home/missing"));
        ASSERT_EQ(chmod(game.c_str(), 0755), 0);
        for (const char* folder : {"/game", "/home", "/data", "/file", "/read-only", "/foreign"})
            std::filesystem::remove_all(dir_ + folder);
    }
}

}  // namespace
