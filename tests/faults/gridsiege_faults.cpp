// Gridsiege with broken data files: each table or sound empty, cut short or replaced by random
// bytes, and a machine without a sound device. The game must start and play on.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "../gridsiege/gs_helpers.h"
#include "kit/keys.h"

namespace {

namespace hl = kit::headless;

std::string random_bytes(size_t size, unsigned seed) {
    std::mt19937 dice(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(dice());
    return bytes;
}

// Title, then a game of moving, firing, a pause and a jump, for 600 frames.
hl::RunResult play_a_while(const gs::Folder& folder, bool sound_device = true) {
    hl::clear_script();
    hl::hold(5, kit::KEY_ENTER, 2);
    for (int f = 20; f < 600; f += 3) hl::tap(f, f % 2 ? kit::KEY_LCONTROL : kit::KEY_RCONTROL);
    hl::hold(30, kit::KEY_LEFT, 40);
    hl::hold(100, kit::KEY_RIGHT, 60);
    hl::tap(200, kit::KEY_P);
    hl::tap(230, kit::KEY_P);
    hl::hold(300, kit::KEY_LSHIFT, 5);
    hl::hold(300, kit::KEY_RIGHT, 5);
    hl::RunOptions options;
    options.folder = folder.path();
    options.max_frames = 600;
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
    {"cut mid-line", [](const std::string& good) { return good.substr(0, good.size() / 3 + 1); }},
    {"random bytes", [](const std::string& good) { return random_bytes(good.size(), 7); }},
    {"random short", [](const std::string&) { return random_bytes(37, 11); }},
};

class BrokenFile : public ::testing::TestWithParam<const char*> {};

TEST_P(BrokenFile, GamePlaysOnWithEmptyOrMeaninglessContent) {
    std::string file = GetParam();
    std::string good = gs::read_file(gs::shipped_data() + "/" + file);
    for (const Damage& damage : damages) {
        SCOPED_TRACE(file + " " + damage.name);
        gs::Folder folder("broken");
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

// Without a sound device the sounds still load and every sound call does nothing.
TEST(NoSoundDevice, GamePlaysSilently) {
    gs::Folder folder("nodevice");
    gs::fill_game_folder(folder);
    auto result = play_a_while(folder, false);
    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_EQ(result.frames, 600);
    EXPECT_TRUE(hl::sound_events().empty());
}

}  // namespace
