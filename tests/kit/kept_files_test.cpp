// Kept files saved where other users can reach: links planted by someone else, and the lock
// around a read-compare-replace (Glyphraid's highscore tests end many copies at once).
#include "kit/kept_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "in_child.h"
#include "kit/stream.h"
#include "temp_folder.h"

namespace {

constexpr uid_t player = 65534, other_player = 65533;

// What fn returns, computed in a child process as user (the superuser: 0), with what it wrote
// on stderr after it.
std::optional<std::string> as_user(uid_t user, const std::function<std::string()>& fn) {
    return in_child(
        [&] {
            testing::internal::CaptureStderr();
            std::string answer = fn();
            return answer + "|" + testing::internal::GetCapturedStderr();
        },
        [user] {
            return user == 0 ||
                   (setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0);
        });
}

class KeptFiles : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "planting another user's link needs the superuser";
        dir_ = temp_folder("kit-kept");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // A file of bytes, owned by owner, with mode.
    void put(const std::string& path, const std::string& bytes, uid_t owner, mode_t mode) {
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    std::string dir_;
};

// A save through a link writes the file it leads to only when every link on the way belongs to
// the superuser or to that file's owner: a link grants nothing its owner could not write. A
// refused save leaves the file and the temporaries beside it alone and says so in one line.
TEST_F(KeptFiles, ALinkAimsASaveOnlyWhereItsOwnerCouldWrite) {
    struct Case {
        const char* what;
        uid_t link_owner;  // who planted .HS (or, chained, the link .HS leads to)
        bool chained;      // .HS is the superuser's link to that link
        uid_t file_owner;  // of the file the links lead to, and of its folder
        mode_t file_mode;
        bool file_exists;
        uid_t saver;
        bool saved;
    };
    const Case cases[] = {
        {"a player's link to the superuser's file, saved by the superuser", player, false, 0, 0644,
         true, 0, false},
        {"another player's link to a player's file, saved by that player", other_player, false,
         player, 0644, true, player, false},
        {"a player's link to a file not made yet, saved by the superuser", player, false, 0, 0644,
         false, 0, false},
        {"the superuser's link through a player's link to the superuser's file", player, true, 0,
         0644, true, 0, false},
        {"a player's link to that player's own file, saved by the superuser", player, false, player,
         0644, true, 0, true},
        {"shared install: the superuser's link to its score file that players may write", 0, false,
         0, 0666, true, player, true},
    };
    const std::string game = dir_ + "/game", victim = dir_ + "/victim";
    const std::string hs = game + "/.HS", file = victim + "/file";
    pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string leftover = file + ".tmp." + std::to_string(gone) + ".1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A game folder every user may write, as a shared folder or a careless install is.
        ASSERT_TRUE(std::filesystem::create_directory(game));
        ASSERT_EQ(chmod(game.c_str(), 0777), 0);
        ASSERT_TRUE(std::filesystem::create_directory(victim));
        ASSERT_EQ(chown(victim.c_str(), c.file_owner, c.file_owner), 0);
        if (c.file_exists) put(file, "secret", c.file_owner, 0644 | c.file_mode);
        put(leftover, "half", c.file_owner, 0644);
        struct timespec old[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, leftover.c_str(), old, 0), 0);

        const std::string planted = c.chained ? game + "/next" : hs;
        auto plant = [](const std::string& to, const std::string& at) {
            return std::string(symlink(to.c_str(), at.c_str()) == 0 ? "planted" : "not planted");
        };
        ASSERT_EQ(as_user(c.link_owner, [&] { return plant(file, planted); }), "planted|");
        if (c.chained) {
            ASSERT_EQ(plant(planted, hs), "planted");
        }

        auto seen = as_user(
            c.saver, [&] { return kit::save_file_atomically(hs, "new!") ? "saved" : "refused"; });
        ASSERT_TRUE(seen);
        if (c.saved) {
            EXPECT_EQ(*seen, "saved|");
            EXPECT_EQ(kit::read_file(file), "new!");
        } else {
            EXPECT_EQ(*seen, "refused|not saving " + hs + ": the link " + planted + " leads to " +
                                 file + ", which the link's owner does not own\n");
            EXPECT_EQ(kit::read_file(file),
                      c.file_exists ? std::optional<std::string>("secret") : std::nullopt);
            EXPECT_TRUE(std::filesystem::exists(leftover)) << "a leftover beside a foreign file";
        }
        if (c.file_exists) {
            struct stat info {};
            ASSERT_EQ(stat(file.c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, c.file_owner);
            EXPECT_EQ(info.st_mode & 07777, 0644 | c.file_mode);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(hs));
        std::filesystem::remove_all(game);
        std::filesystem::remove_all(victim);
    }
}

// Every save that fails says so in one line naming the file and the cause, leaves nothing
// behind, and never waits: not for a pipe with a writer, not for a full disk or a file-size
// limit (ignored SIGXFSZ makes that an ordinary failed write). A path whose temporary name
// would be too long still saves.
TEST_F(KeptFiles, AFailedSaveSaysWhyInOneLine) {
    struct Case {
        const char* what;
        std::function<std::string(const std::string& dir)> make;  // the path to save
        std::function<bool(const std::string& dir)> in_child;     // set-up in the saving child
        std::string cause;                                        // "" when it saves
    };
    static int writer = -1;  // holds a FIFO open for writing
    const std::string folder = dir_ + "/game", hs = folder + "/.HS";
    const Case cases[] = {
        {"a FIFO",
         [&](const std::string&) { return mkfifo(hs.c_str(), 0666) == 0 ? hs : ""; },
         {},
         "it is a named pipe"},
        {"a FIFO held open by a writer",
         [&](const std::string&) {
             if (mkfifo(hs.c_str(), 0666) != 0) return std::string();
             writer = open(hs.c_str(), O_RDWR | O_NONBLOCK);
             return writer >= 0 ? hs : "";
         },
         {},
         "it is a named pipe"},
        {"a folder",
         [&](const std::string&) { return mkdir(hs.c_str(), 0755) == 0 ? hs : ""; },
         {},
         "it is a folder"},
        {"a dangling link",
         [&](const std::string&) {
             return symlink((folder + "/gone/.HS").c_str(), hs.c_str()) == 0 ? hs : "";
         },
         {},
         folder + "/gone: no such file or directory"},
        {"a loop of links",
         [&](const std::string&) { return symlink(hs.c_str(), hs.c_str()) == 0 ? hs : ""; },
         {},
         hs + ": too many levels of symbolic links"},
        {"a full disk and no file yet", [&](const std::string&) { return hs; },
         [&](const std::string&) {
             // A small disk of the child's own, filled to the last block.
             if (unshare(CLONE_NEWNS) != 0 ||
                 mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return false;
             int fill = open((folder + "/fill").c_str(), O_WRONLY | O_CREAT, 0644);
             const std::string block(4096, 'x');
             while (write(fill, block.data(), block.size()) > 0) {
             }
             return close(fill) == 0;
         },
         "no space left on device"},
        {"a file-size limit of 0", [&](const std::string&) { return hs; },
         [](const std::string&) {
             struct rlimit none = {0, 0};
             return setrlimit(RLIMIT_FSIZE, &none) == 0;
         },
         "file too large"},
        {"a path as long as a path may be",
         [&](const std::string&) {
             std::string path = folder;
             while (path.size() + 4 + 201 < PATH_MAX - 1) {
                 path += "/" + std::string(200, 'd');
                 if (mkdir(path.c_str(), 0755) != 0) return std::string();
             }
             path += "/" + std::string(PATH_MAX - 1 - path.size() - 5, 'd');
             if (mkdir(path.c_str(), 0755) != 0) return std::string();
             return path + "/.HS";
         },
         {},
         ""},
        {"a name as long as a name may be",
         [&](const std::string&) { return folder + "/" + std::string(NAME_MAX, 'n'); },
         {},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string path = c.make(dir_);
        ASSERT_FALSE(path.empty());
        auto seen = in_child(
            [&] {
                // Through a pipe: a file would not take the line under the file-size limit.
                int line[2];
                if (pipe(line) != 0 || dup2(line[1], STDERR_FILENO) < 0) return std::string();
                close(line[1]);
                const bool saved = kit::save_file_atomically(path, "new!");
                close(STDERR_FILENO);
                std::string said(4096, '\0');
                ssize_t n = read(line[0], said.data(), said.size());
                said.resize(n > 0 ? static_cast<size_t>(n) : 0);
                return std::string(saved ? "saved|" : "failed|") + said;
            },
            [&] {
                alarm(10);  // a save that waits ends the child and fails the case
                return !c.in_child || c.in_child(dir_);
            });
        if (c.cause.empty()) {
            EXPECT_EQ(seen, "saved|");
            EXPECT_EQ(kit::read_file(path), "new!");
        } else {
            EXPECT_EQ(seen, "failed|could not save " + path + ": " + c.cause + "\n");
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos)
                << "left behind: " << entry.path();
        if (writer >= 0) close(writer);
        writer = -1;
        std::filesystem::remove_all(folder);
    }
}

// An update waits for a lock held elsewhere, but not for ever: a holder that never lets go (a
// program stopped half-way) holds it up about 2 s.
TEST_F(KeptFiles, AnUpdateWaitsForTheLockAFewSecondsAtMost) {
    int held[2];
    ASSERT_EQ(pipe(held), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        int folder = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || flock(folder, LOCK_EX) != 0) _exit(1);
        if (write(held[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    close(held[1]);
    char x;
    ASSERT_EQ(read(held[0], &x, 1), 1);
    close(held[0]);
    const auto before = std::chrono::steady_clock::now();
    bool ran = false;
    EXPECT_TRUE(kit::update_file_locked(dir_ + "/.HS", [&] { return ran = true; }));
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(ran);
    EXPECT_GE(waited, 1.5);
    EXPECT_LT(waited, 10.0);
}

// A holder of the lock that stalls past the wait and then saves what it read before puts back
// no stale value: its save finds the file changed and its update runs again on what is there.
TEST_F(KeptFiles, AStalledHolderDoesNotPutBackAStaleValue) {
    const std::string hs = dir_ + "/.HS";
    put(hs, "1", 0, 0644);
    // Keeps the larger of the file's number and mine.
    auto keep_larger = [&](int mine) {
        const int saved = std::atoi(kit::read_file(hs).value_or("0").c_str());
        return kit::save_file_atomically(hs, std::to_string(std::max(saved, mine)));
    };
    int has_read[2];
    ASSERT_EQ(pipe(has_read), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        int rounds = 0;
        kit::update_file_locked(hs, [&] {
            const int saved = std::atoi(kit::read_file(hs).value_or("0").c_str());
            if (++rounds == 1) {
                if (write(has_read[1], "x", 1) != 1) _exit(1);
                sleep(4);
            }
            return kit::save_file_atomically(hs, std::to_string(std::max(saved, 2)));
        });
        _exit(0);
    }
    close(has_read[1]);
    char x;
    ASSERT_EQ(read(has_read[0], &x, 1), 1);
    close(has_read[0]);
    EXPECT_TRUE(kit::update_file_locked(hs, [&] { return keep_larger(5); }));
    EXPECT_EQ(kit::read_file(hs), "5");
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(kit::read_file(hs), "5");
}

// A player who owns a folder on the way to the file swaps it, over and over, with a link to a
// folder of the superuser's or with a folder holding a link to the superuser's file, while the
// superuser saves: no save may write anything outside. KIT_SWAP_SECONDS sets how long (3 s).
TEST_F(KeptFiles, AFolderSwappedOnTheWayNeverTakesTheSaveElsewhere) {
    struct Case {
        const char* what;
        bool link_to_folder;  // swapped with a link to the victim's folder, else with a folder
                              // of the player's whose .HS is a link to the victim's file
    };
    const Case cases[] = {
        {"swapped with a link to another folder", true},
        {"swapped with a folder whose .HS leads elsewhere", false},
    };
    const char* seconds_set = getenv("KIT_SWAP_SECONDS");
    const double seconds = seconds_set ? std::atof(seconds_set) : 3.0;
    const std::string box = dir_ + "/box", victim = dir_ + "/victim";
    const std::string game = box + "/game", other = box + "/other";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(std::filesystem::create_directory(victim));
        put(victim + "/.HS", "secret", 0, 0644);
        ASSERT_TRUE(std::filesystem::create_directory(box));
        ASSERT_EQ(chown(box.c_str(), player, player), 0);
        auto made = as_user(player, [&] {
            bool ok = mkdir(game.c_str(), 0777) == 0 && chmod(game.c_str(), 0777) == 0;
            if (c.link_to_folder)
                return std::string(ok && symlink(victim.c_str(), other.c_str()) == 0 ? "made"
                                                                                     : "not made");
            ok = ok && mkdir(other.c_str(), 0777) == 0 && chmod(other.c_str(), 0777) == 0;
            ok = ok && symlink((victim + "/.HS").c_str(), (other + "/.HS").c_str()) == 0;
            return std::string(ok ? "made" : "not made");
        });
        ASSERT_EQ(made, "made|");
        pid_t swapper = fork();
        ASSERT_GE(swapper, 0);
        if (swapper == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(player) != 0 || setuid(player) != 0) _exit(1);
            for (;;) renameat2(AT_FDCWD, game.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
        }
        int saves = 0, saved = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        testing::internal::CaptureStderr();
        while (std::chrono::steady_clock::now() < end) {
            ++saves;
            saved += kit::save_file_atomically(game + "/.HS", "new!" + std::to_string(saves));
        }
        testing::internal::GetCapturedStderr();
        kill(swapper, SIGKILL);
        waitpid(swapper, nullptr, 0);
        EXPECT_EQ(kit::read_file(victim + "/.HS"), "secret") << saved << " of " << saves;
        std::vector<std::string> outside;
        for (const auto& entry : std::filesystem::directory_iterator(victim))
            if (entry.path().filename() != ".HS") outside.push_back(entry.path().filename());
        EXPECT_TRUE(outside.empty()) << outside.size() << " files left outside, first "
                                     << (outside.empty() ? "" : outside[0]);
        std::filesystem::remove_all(box);
        std::filesystem::remove_all(victim);
        std::cerr << c.what << ": " << saved << " of " << saves << " saves went through\n";
    }
}

}  // namespace
