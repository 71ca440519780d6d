// Glyphraid with broken files: art and title files empty, cut short or random, a highscore file
// too short or made of noise, no sound device, and the highscore save killed at random moments.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "../glyphraid/game_run.h"
#include "kit/app.h"

namespace {

namespace fs = std::filesystem;

std::string random_bytes(size_t size, unsigned seed) {
    std::mt19937 dice(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(dice());
    return bytes;
}

// Plays for a while, moving and firing, then ends with Escape so the highscore is saved.
kit::headless::RunResult play_and_quit(const GameFolder& folder, bool sound_device = true) {
    namespace hl = kit::headless;
    hl::clear_script();
    hl::tap(1, key_enter);
    hl::hold(2, key_space, 40);
    hl::hold(10, key_left, 15);
    hl::hold(25, key_up, 10);
    hl::hold(45, key_escape, 2);  // Escape is read as held, after the present
    hl::RunOptions options;
    options.folder = folder.path().string();
    options.max_frames = 60;
    options.sound_device = sound_device;
    return hl::run(game_main, options);
}

struct Damage {
    const char* name;
    std::string (*apply)(const std::string& good);
};
const Damage damages[] = {
    {"empty", [](const std::string&) { return std::string(); }},
    {"cut in half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
    {"random bytes", [](const std::string& good) { return random_bytes(good.size(), 7); }},
    {"one long line", [](const std::string&) { return std::string(3000, '#'); }},
};

class BrokenArt : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenArt, GameStartsPlaysAndEnds) {
    std::string file = GetParam();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(file + " " + damage.name);
        GameFolder folder;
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
    GameFolder folder;
    std::string good = folder.read("s/2.ogg").value();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        folder.write("s/2.ogg", damage.apply(good));
        auto result = play_and_quit(folder);
        bool cut = std::string(damage.name) == "cut in half";
        if (cut && result.exit_code == 0) continue;  // it may still decode up to the cut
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
        GameFolder folder;
        folder.write(".HS", bytes);
        int loaded = -1;
        GameRun game(folder);
        game.at(1, [&] { loaded = highscore; });
        game.hold(3, key_escape, 2);
        auto result = game.run(10);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(loaded, expected);
        // The save takes in the 0 points of the unplayed game, which beat a negative score.
        EXPECT_EQ(folder.read(".HS"), le_bytes(std::max(expected, 0)));
    }
}

TEST(NoSoundDevice, GamePlaysSilentlyAndSaves) {
    GameFolder folder;
    auto result = play_and_quit(folder, false);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0) << result.message;
    EXPECT_TRUE(kit::headless::sound_events().empty());
    EXPECT_EQ(folder.read(".HS").value_or("").size(), 4u);
}

// A save killed at any moment leaves the old value or the new one, never a broken file.
TEST(HighscoreSave, KilledAtRandomMomentsLeavesOldOrNewValue) {
    GameFolder folder;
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
