// Glyphraid with broken files: art and title files empty, cut short or random, a highscore file
// too short or made of noise or no file at all (a pipe, a folder), no sound device, and the
// highscore save killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "../glyphraid/gr_helpers.h"
#include "damage.h"
#include "in_child.h"
#include "kit/app.h"
#include "kit/keys.h"
#include "odd_files.h"

namespace {

namespace fs = std::filesystem;
namespace hl = kit::headless;

// Plays for a while, moving and firing, then ends with Escape so the highscore is saved.
hl::RunResult play_and_quit(const GameFolder& folder, bool sound_device = true,
                            std::function<void(int)> each_frame = {}) {
    hl::clear_script();
    hl::tap(1, kit::KEY_ENTER);
    hl::hold(2, kit::KEY_SPACE, 40);
    hl::hold(10, kit::KEY_LEFT, 15);
    hl::hold(25, kit::KEY_UP, 10);
    hl::hold(45, kit::KEY_ESCAPE, 2);  // Escape is read as held, after the present
    GameRun game(game_main, folder.path().string());
    game.expect(Ends::ByItself);
    game.sound_device = sound_device;
    game.each_frame(std::move(each_frame));
    return game.run(60);
}

class BrokenArt : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenArt, GameStartsPlaysAndEnds) {
    std::string file = GetParam();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(file + " " + damage.name);
        GameFolder folder = glyphraid_folder();
        folder.write(file, damage.apply(folder.read(file).value_or("")));
        auto result = play_and_quit(folder);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 0) << result.message;
        EXPECT_EQ(folder.read(".HS").value_or("").size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(EachTextFile, BrokenArt,
                         ::testing::Values("t/s", "t/f", "t/b", "t/e0", "t/x0", "t/i"),
                         [](const auto& info) { return std::string(info.param).substr(2); });

// A cut or broken sound stops the program with the file's name rather than playing noise.
TEST(BrokenSound, StopsNamingTheFile) {
    GameFolder folder = glyphraid_folder();
    std::string good = folder.read("s/2.ogg").value();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        folder.write("s/2.ogg", damage.apply(good));
        auto result = play_and_quit(folder);
        if (damage.cut && result.exit_code == 0) continue;  // it may still decode up to the cut
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.message.find("s/2.ogg"), std::string::npos) << result.message;
    }
}

// Anything shorter than 4 bytes is no highscore; longer files give their first 4 bytes; the
// save always leaves exactly 4.
TEST(BrokenHighscore, ShortFilesCountAsNoneAndTheSaveRepairsThem) {
    const std::string cases[] = {"", "\x07", "\x39\x05\x00", random_bytes(4096, 3),
                                 le_bytes(1337) + "junk"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        int32_t expected = 0;
        if (bytes.size() >= 4) std::memcpy(&expected, bytes.data(), 4);  // little-endian machine
        GameFolder folder = glyphraid_folder();
        folder.write(".HS", bytes);
        int loaded = -1;
        Scenario game = playing_run(folder);
        game.at(1, [&] { loaded = highscore; });
        hl::hold(3, kit::KEY_ESCAPE, 2);
        auto result = game.run(10);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(loaded, expected);
        // The save takes in the 0 points of the unplayed game, which beat a negative score.
        EXPECT_EQ(folder.read(".HS"), le_bytes(std::max(expected, 0)));
    }
}

// What fn returns, computed in a child process that an alarm ends after ten seconds; nothing
// when the child did not finish, as when it waits on a pipe.
std::optional<std::string> in_child_with_alarm(const std::function<std::string()>& fn) {
    return in_child(fn, [] {
        alarm(10);
        return true;
    });
}

// A highscore or title text file that is no file to read (a pipe nobody writes, a link to
// /dev/zero, a folder, a file too large) holds up neither the start nor the end: the highscore
// counts as 0, the title goes without its texts, and the save at Escape leaves anything but a
// regular file where it is.
TEST(OddFile, HighscoreOrTitleTextHoldsUpNeitherStartNorEnd) {
    using odd_files::Kind;
    const struct {
        Kind kind;
        fs::file_type type;
    } cases[] = {
        {Kind::Pipe, fs::file_type::fifo},
        {Kind::LinkToZeros, fs::file_type::symlink},
        {Kind::Folder, fs::file_type::directory},
        {Kind::TooLarge, fs::file_type::regular},
    };
    for (const char* name : {".HS", "t/i"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(int(c.kind)));
            GameFolder folder = glyphraid_folder();
            folder.write(".HS", le_bytes(77));
            ASSERT_TRUE(odd_files::put((folder.path() / name).string(), c.kind));
            auto seen = in_child_with_alarm([&] {
                int loaded = -1;
                auto result = play_and_quit(folder, true, [&](int frame) {
                    if (frame == 1) loaded = highscore;
                });
                return std::to_string(result.exit_code) + " after " +
                       std::to_string(result.frames) + " frames, highscore " +
                       std::to_string(loaded) + result.message;
            });
            EXPECT_EQ(seen, std::string("0 after 45 frames, highscore ") +  // Escape at 45
                                (name == std::string(".HS") ? "0" : "77"));
            EXPECT_EQ(fs::symlink_status(folder.path() / name).type(), c.type);
            // The save writes where it can: over the file too large to read, or the file that
            // was there all along. (Reading a pipe here would wait for ever.)
            if (name == std::string(".HS") && c.kind == Kind::TooLarge) {
                EXPECT_EQ(folder.read(".HS"), le_bytes(0));
            } else if (name != std::string(".HS")) {
                EXPECT_EQ(folder.read(".HS"), le_bytes(77));
            }
        }
    }
}

TEST(NoSoundDevice, GamePlaysSilentlyAndSaves) {
    GameFolder folder = glyphraid_folder();
    auto result = play_and_quit(folder, false);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0) << result.message;
    EXPECT_TRUE(kit::headless::sound_events().empty());
    EXPECT_EQ(folder.read(".HS").value_or("").size(), 4u);
}

// A save killed at any moment leaves the old value or the new one, never a broken file.
TEST(HighscoreSave, KilledAtRandomMomentsLeavesOldOrNewValue) {
    GameFolder folder = glyphraid_folder();
    const int old_value = 1111, new_value = 222222;  // above the 0 points of the child
    folder.write(".HS", le_bytes(old_value));
    std::mt19937 dice(5);
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(2);
            for (int i = 0;; ++i) {
                highscore = i % 2 ? old_value : new_value;
                points = 0;
                save_highscore();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(dice)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto bytes = folder.read(".HS");
        ASSERT_TRUE(bytes.has_value()) << "round " << round;
        EXPECT_TRUE(*bytes == le_bytes(old_value) || *bytes == le_bytes(new_value))
            << "round " << round << ": " << bytes->size() << " bytes";
    }
    // A kill between writing the temporary file and renaming it leaves that file behind.
    int cut_short = 0;
    for (const auto& entry : fs::directory_iterator(folder.path()))
        cut_short += entry.path().filename().string().rfind(".HS.tmp", 0) == 0;
    std::printf("%d of %d saves were killed half-way\n", cut_short, rounds);
}

}  // namespace
