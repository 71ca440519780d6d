// Gridsiege with broken data files: each table or sound empty, cut short or replaced by random
// bytes, and a machine without a sound device; the game must start and play on. And with things
// in a data file's place that are no file to read (a pipe, a link to /dev/zero, a folder, a file
// too large or not readable): a table stops the game at once naming the cause, a sound is left
// out.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "../gridsiege/gs_helpers.h"
#include "damage.h"
#include "kit/keys.h"
#include "odd_files.h"
#include "unprivileged.h"

namespace {

namespace hl = kit::headless;

// Title, then a game of moving, firing, a pause and a jump, for 600 frames.
hl::RunResult play_a_while(const GameFolder& folder, bool sound_device = true) {
    hl::clear_script();
    hl::hold(5, kit::KEY_ENTER, 2);
    for (int f = 20; f < 600; f += 3) hl::tap(f, f % 2 ? kit::KEY_LCONTROL : kit::KEY_RCONTROL);
    hl::hold(30, kit::KEY_LEFT, 40);
    hl::hold(100, kit::KEY_RIGHT, 60);
    hl::tap(200, kit::KEY_P);
    hl::tap(230, kit::KEY_P);
    hl::hold(300, kit::KEY_LSHIFT, 5);
    hl::hold(300, kit::KEY_RIGHT, 5);
    Scenario game(game_main, folder);
    game.sound_device = sound_device;
    return game.run(600);
}

class BrokenFile : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenFile, GamePlaysOnWithEmptyOrMeaninglessContent) {
    std::string file = GetParam();
    std::string good = read_file(gs::shipped_data() + "/" + file);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(file + " " + damage.name);
        GameFolder folder("gridsiege-broken");
        gs::fill_game_folder(folder);
        folder.write(file, damage.apply(good));
        auto result = play_a_while(folder);
        EXPECT_FALSE(result.ended) << result.message;
        EXPECT_EQ(result.frames, 600);
    }
}

INSTANTIATE_TEST_SUITE_P(EachDataFile, BrokenFile,
                         ::testing::Values("l.txt", "c.txt", "m.txt", "wav/2.wav", "wav/6.wav"),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// A table that cannot be read stops the game before its first frame, with the file's name and
// the cause; a pipe or a link to /dev/zero in its place would otherwise hold the start for ever.
// Each case runs as a player without special rights (so that modes bind), in a child that an
// alarm ends should the start wait.
TEST(OddDataFile, TableStopsTheGameAtOnceNamingTheCause) {
    using odd_files::Kind;
    const struct {
        Kind kind;
        const char* cause;
    } cases[] = {
        {Kind::Missing, "is missing."},
        {Kind::Pipe, "is not a regular file."},
        {Kind::LinkToZeros, "is not a regular file."},
        {Kind::Folder, "is not a regular file."},
        {Kind::TooLarge, "is too large."},
        {Kind::NotReadable, "cannot be read: permission denied."},
        {Kind::LinkLoop, "cannot be read: too many levels of symbolic links."},
    };
    for (std::string file : {"l.txt", "c.txt", "m.txt"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(file + " " + c.cause);
            GameFolder folder("gridsiege-odd");
            gs::fill_game_folder(folder);
            ASSERT_TRUE(odd_files::put(folder.file(file), c.kind));
            auto start = std::chrono::steady_clock::now();
            auto seen = run_unprivileged([&] {
                alarm(10);
                hl::clear_script();
                auto result = gs::play(folder, 5, {}, gs::Ends::ByItself);
                return std::to_string(result.exit_code) + " after " +
                       std::to_string(result.frames) + " frames: " + result.message;
            });
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            EXPECT_EQ(seen, "1 after 0 frames: Gridsiege cannot start: the data file \"" + file +
                                "\" " + c.cause);
            if (file == "l.txt") std::printf("l.txt %s: stopped in %.1f ms\n", c.cause, ms);
        }
    }
}

// A sound that is a pipe, a link to /dev/zero, a folder, too large, or a 1 Hz file that would
// stretch to minutes leaves its slot empty without holding up the start; the others play.
TEST(OddSoundFile, LeavesItsSlotEmptyAndTheGamePlaysOn) {
    using odd_files::Kind;
    GameFolder folder("gridsiege-oddsound");
    gs::fill_game_folder(folder);
    ASSERT_TRUE(odd_files::put(folder.file("wav/0.wav"), Kind::Pipe));
    ASSERT_TRUE(odd_files::put(folder.file("wav/1.wav"), Kind::LinkToZeros));
    ASSERT_TRUE(odd_files::put(folder.file("wav/2.wav"), Kind::Folder));
    ASSERT_TRUE(odd_files::put(folder.file("wav/3.wav"), Kind::TooLarge));
    folder.write("wav/5.wav", sound_bytes::pcm16(1, 1, std::vector<int16_t>(700, 3000)));
    auto start = std::chrono::steady_clock::now();
    auto seen = run_unprivileged([&] {
        alarm(10);
        hl::clear_script();
        std::string slots;
        auto result = gs::play(folder, 30, [&](int frame) {
            if (frame == 1)
                for (int n = 0; n < 8; ++n) slots += snd[n] ? "+" : "-";
        });
        return slots + (result.ended ? " ended: " + result.message : " playing");
    });
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("30 frames with five odd sounds: %.1f ms\n", ms);
    EXPECT_EQ(seen, "----+-++ playing");
}

// Without a sound device the sounds still load and every sound call does nothing.
TEST(NoSoundDevice, GamePlaysSilently) {
    GameFolder folder("gridsiege-nodevice");
    gs::fill_game_folder(folder);
    auto result = play_a_while(folder, false);
    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_EQ(result.frames, 600);
    EXPECT_TRUE(hl::sound_events().empty());
}

}  // namespace
