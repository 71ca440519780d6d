// The golden replay: a short scripted game on fixed data whose final score, wave and grid
// checksum are stored. The generator is never seeded, so a game is a pure function of its key
// script; any change in the order or number of random draws changes these values.
//
// When a change of behaviour is intended, run this test, check the new game is right, and copy
// the "actual" line it prints into kGolden below.
#include <gtest/gtest.h>

#include <cstring>

#include "gs_helpers.h"
#include "kit/keys.h"

namespace {

using namespace kit::headless;

struct Outcome {
    int score;
    int wave;
    uint32_t grid;  // FNV-1a over gridch, gridcol and grida
    int particles;
    int random;  // the generator's state at the end
    bool operator==(const Outcome&) const = default;
};

constexpr Outcome kGolden = {720, 1, 4187976835u, 82, 588737580};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    return out << "{" << o.score << ", " << o.wave << ", " << o.grid << "u, " << o.particles << ", "
               << o.random << "}";
}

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

Outcome replay(const gs::Folder& folder) {
    script();
    gs::play(folder.path(), 400);
    uint32_t h = 2166136261u;
    auto mix = [&h](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
    };
    for (auto& column : gridch)
        for (const std::string& ch : column) mix(ch.data(), ch.size());
    mix(gridcol, sizeof gridcol);
    mix(grida, sizeof grida);
    return {score, wave, h, static_cast<int>(ticles.size()), kit::random_state()};
}

TEST(Replay, ScriptedGameGivesTheStoredOutcome) {
    gs::Folder folder("replay");
    gs::fill_game_folder(folder,
                         {{"l.txt", text_table()}, {"c.txt", palette()}, {"m.txt", wave_table()}});
    Outcome first = replay(folder);
    Outcome second = replay(folder);  // nothing of the first run may leak into the second
    EXPECT_EQ(first, second) << "first " << first << ", second " << second;
    EXPECT_EQ(first, kGolden) << "actual: " << first;
}

}  // namespace
