// The golden replay: a short scripted game on fixed data whose course, frame by frame (the
// generator's state, the score and a checksum of the grid), is stored in replay.golden beside
// this file. The generator is never seeded, so a game is a pure function of its key script; any
// change in the order or number of random draws changes the course from that frame on, and the
// test names the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "flashes.h"
#include "gs_helpers.h"
#include "kit/comfort.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "replay_trace.h"

namespace {

using namespace kit::headless;

// Fixture data of our own, so that edits to the shipped content do not change the replay.
std::string text_table() {
    auto line = [](std::string text, int row) {
        text.resize(63, '\xAF');
        std::string num = std::to_string(row);
        return text + std::string(3 - num.size(), '0') + num + "\n";
    };
    std::string t[256];
    for (int i = 1; i <= 19; ++i) t[i] = line(" title text " + std::to_string(i) + "  ", 255);
    t[21] = line("\xAF_/___\\_", 16);
    t[22] = line("[_]===[_]", 16);
    t[23] = line("(=======)", 16);
    t[24] = line(".,:;,.:;,.", 16);
    t[25] = line("(o-o-o-o)", 16);
    t[26] = line(
        " LIFE [\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF] SHIELD[\xAF\xAF\xAF\xAF\xAF\xAF"
        "\xAF\xAF\xAF\xAF\xAF]PTS           WAVE     ",
        21);
    for (int i = 27; i <= 29; ++i) t[i] = line("   paused " + std::to_string(i) + "   ", 22);
    t[30] = line("\xAF\xAF\xAF*********", 16);
    t[31] = line("\xAF**\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF**", 16);
    t[32] = line("*\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF*", 16);
    t[33] = t[32];
    t[35] = line(" AMMO:                                            DASH:     ", 21);
    t[36] = line("\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF-=>-=>-=>-=>-=>-=>-=>-=>", 18);
    t[37] = line("<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-<=-\xAF", 18);
    for (int i = 38; i <= 48; ++i) t[i] = line("  result line " + std::to_string(i) + "      ", 27);
    const char* monster[8] = {"\xAF/MMM\\", "<#####>",    "#O\xAF#\xAFO#",  "#######",
                              "\xAF#V#V#",  "\xAF\\###/", "\xAF\xAFV\xAFV", "\xAF\xAF\xAF:"};
    for (int i = 0; i < 8; ++i) t[49 + i] = line(monster[i], 60 + i);
    std::string out;
    for (const std::string& l : t) out += l.empty() ? "000\n" : l;
    return out;
}

std::string palette() {
    std::string c;
    for (int row = 0; row < 256; ++row) {
        char line[96];
        std::snprintf(line, sizeof line, "%03d%03d%03d%03d%03d%03d%03d\n", row, (row * 37) % 200,
                      (row * 91) % 200, (row * 53) % 200, row % 56, (row / 3) % 56, row % 17);
        c += line;
    }
    return c;
}

std::string wave_table() {
    // Wave 1: six monsters that die at the first hit; later waves: two tougher ones.
    std::string m = "000\n005020040003008030020000049150040010\n";
    for (int i = 2; i < 100; ++i) m += "001015045004009040030020049200050001\n";
    return m;
}

void script() {
    hold(30, kit::KEY_ENTER, 1);
    hold(35, kit::KEY_RIGHT, 10);
    for (int f = 40; f < 300; f += 4) tap(f, f % 8 ? kit::KEY_LCONTROL : kit::KEY_RCONTROL);
    hold(60, kit::KEY_LSHIFT, 1);
    hold(60, kit::KEY_LEFT, 1);
    hold(80, kit::KEY_RIGHT, 20);
    tap(120, kit::KEY_P);
    tap(130, kit::KEY_P);
    hold(150, kit::KEY_LEFT, 20);
    hold(200, kit::KEY_LSHIFT, 1);
    hold(200, kit::KEY_RIGHT, 1);
    hold(230, kit::KEY_LEFT, 40);
    tap(320, kit::KEY_ESCAPE);
    tap(325, kit::KEY_ESCAPE);
}

// The grid as the player sees it: characters, colours and alphas of every cell.
uint32_t grid_checksum() {
    replay::Checksum sum;
    for (auto& column : gridch)
        for (const std::string& ch : column) sum.add(ch.data(), ch.size());
    sum.add(gridcol, sizeof gridcol);
    sum.add(grida, sizeof grida);
    return sum.value();
}

// With calm, F6 is pressed as the run starts; backgrounds, when given, gets each frame's.
replay::Course replay_course(const GameFolder& folder, bool calm = false,
                             std::vector<double>* backgrounds = nullptr) {
    script();
    if (calm) tap(0, kit::KEY_F6);
    replay::Course course;
    gs::play(folder, 400, [&](int) {
        course.push_back({kit::random_state(), score, grid_checksum()});
        if (backgrounds)
            backgrounds->push_back(background_luminance(kit::back_buffer(), 640 * 512));
    });
    return course;
}

TEST(GridsiegeReplay, ScriptedGameFollowsTheStoredCourse) {
    GameFolder folder("gridsiege-replay");
    gs::fill_game_folder(folder,
                         {{"l.txt", text_table()}, {"c.txt", palette()}, {"m.txt", wave_table()}});
    replay::Course first = replay_course(folder);
    replay::Course second = replay_course(folder);  // nothing of the first run may leak into it
    EXPECT_EQ(replay::first_difference(second, first), "") << "between two runs";
    replay::expect_stored(first, SOURCE_DIR "/tests/gridsiege/replay.golden");
}

// Calm mode changes only what the screen shows: the same random draws, score and grid, frame by
// frame, with every change of the background under 0.1 in relative luminance (no flash) and a new
// brightening at most every 20 frames, where the same game without it flashes.
TEST(GridsiegeReplay, CalmModeFollowsTheSameCourseWithoutFlashes) {
    GameFolder folder("gridsiege-replay-calm");
    gs::fill_game_folder(folder,
                         {{"l.txt", text_table()}, {"c.txt", palette()}, {"m.txt", wave_table()}});
    std::vector<double> plain, calm;
    replay::Course plain_course = replay_course(folder, false, &plain);
    replay::Course calm_course = replay_course(folder, true, &calm);
    EXPECT_TRUE(kit::calm_mode());
    EXPECT_EQ(replay::first_difference(calm_course, plain_course), "");
    replay::expect_stored(calm_course, SOURCE_DIR "/tests/gridsiege/replay.golden");

    EXPECT_FALSE(flash_starts(plain).empty()) << "the script no longer makes a flash to calm";
    EXPECT_EQ(flash_starts(calm), std::vector<int>{});
    // What calm mode still shows: each brightening at least 20 frames after the one before.
    int last_rise = -100, closest = 1000;
    for (size_t f = 1; f < calm.size(); ++f) {
        if (calm[f] <= calm[f - 1]) continue;
        closest = std::min(closest, int(f) - last_rise);
        last_rise = int(f);
    }
    EXPECT_NE(last_rise, -100) << "calm mode showed no flash at all";
    EXPECT_GE(closest, 20);
}

}  // namespace
