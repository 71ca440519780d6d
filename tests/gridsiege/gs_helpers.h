// Shared helpers for the Gridsiege tests: data folders, headless runs of the real game or of a
// small body of test code, the grid printed as text, a palette colour as the generator draws it,
// and the actor tests' fixture with a known gun, shield and palette.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "grid.h"
#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/random.h"
#include "kit/window.h"
#include "lehmer.h"
#include "scenario.h"
#include "screens.h"
#include "sound_bytes.h"
#include "tables.h"

int game_main();

namespace gs {

namespace fs = std::filesystem;

// The data files that ship with the game.
inline std::string shipped_data() {
    return std::string(SOURCE_DIR) + "/gridsiege/data";
}

// A short, valid 8-bit mono PCM WAV: enough for the kit to load and for a play to be recorded.
inline std::string tiny_wav() {
    return sound_bytes::pcm8(1, 8000, std::string(64, char(128)));
}

// Fills folder with copies of the shipped l.txt, c.txt and m.txt (or the given replacements) and
// eight loadable sounds, so that tests can see which sound slot played.
inline void fill_game_folder(const GameFolder& folder,
                             const std::map<std::string, std::string>& replace = {}) {
    for (const char* file : {"l.txt", "c.txt", "m.txt"}) {
        auto it = replace.find(file);
        folder.write(file,
                     it != replace.end() ? it->second : read_file(shipped_data() + "/" + file));
    }
    for (int n = 0; n < 8; ++n) folder.write("wav/" + std::to_string(n) + ".wav", tiny_wav());
}

using ::Ends;

// Runs the real game headlessly in folder, each_frame after every present; the key script must
// be set up before. The run must come out as ends says.
inline kit::headless::RunResult play(const GameFolder& folder, int max_frames,
                                     std::function<void(int)> each_frame = {},
                                     Ends ends = Ends::Never) {
    Scenario game(game_main, folder);
    game.each_frame(std::move(each_frame));
    game.expect(ends);
    return game.run(max_frames);
}

// Runs a piece of test code as the program in a 640 x 512 window. Tables::Fresh starts it as the
// game starts (alpha blending, fresh tables); Tables::Kept keeps the tables the test has set up.
// The code must return, or still run when max_frames frames are presented; a run that ends
// otherwise (a message, end_program) fails the test.
enum class Tables { Fresh, Kept };
struct Body {
    std::function<void()> code;
    Tables tables = Tables::Fresh;
    bool returned = false;
};
inline Body& body_slot() {
    static Body body;
    return body;
}
inline int body_main() {
    kit::open_graphics(640, 512, 0, 60, 1);
    if (body_slot().tables == Tables::Fresh) {
        kit::set_blend(kit::ALPHABLEND);
        createtables();
    }
    body_slot().code();
    body_slot().returned = true;
    return 0;
}
inline kit::headless::RunResult run_body(std::function<void()> body, int max_frames,
                                         std::function<void(int)> each_frame = {},
                                         const std::string& folder = "",
                                         Tables tables = Tables::Fresh) {
    body_slot() = {std::move(body), tables};
    Scenario run(body_main, folder);
    run.each_frame(std::move(each_frame));
    run.may_end([](const kit::headless::RunResult&) { return body_slot().returned; });
    return run.run(max_frames);
}

// Sound plays of wav/<slot>.wav, by the frame in which they were made.
inline std::vector<int> plays_of(int slot) {
    std::vector<int> frames;
    std::string name = "wav/" + std::to_string(slot) + ".wav";
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play && e.sound == name) frames.push_back(e.frame);
    return frames;
}

// Grid row r from column c0 to c1 as text, one character per cell ("?" for a cell never written
// since the tables were made).
inline std::string grid_row(int r, int c0, int c1) {
    std::string out;
    for (int c = c0; c <= c1; ++c) out += gridch[c][r].empty() ? "?" : gridch[c][r];
    return out;
}

// Grid rows r0..r1 and columns c0..c1 as lines of text.
inline std::string grid_text(int c0, int r0, int c1, int r1) {
    std::string out;
    for (int r = r0; r <= r1; ++r) out += grid_row(r, c0, c1) + "\n";
    return out;
}

// A palette row's colour as the game draws it: base plus U(0, spread), cut toward zero, red,
// green, blue in turn.
inline std::array<int, 3> colour(Lehmer& random, const int* row) {
    std::array<int, 3> c{};
    for (int k = 0; k < 3; ++k) c[k] = static_cast<int>(row[k] + random.real(0, row[k + 3]));
    return c;
}

// --- the actor tests ---

constexpr int kArt = 100;  // text-table entry where a test's monster art starts

// Sound slots played during the last run of an actor test, whose sounds are named "sndN".
inline std::vector<int> slots_played() {
    std::vector<int> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play) out.push_back(std::stoi(e.sound.substr(3)));
    return out;
}

inline std::vector<std::shared_ptr<Ticle>> particles(const std::string& ch) {
    std::vector<std::shared_ptr<Ticle>> out;
    for (const auto& t : ticles.to_vector())
        if (t->ch == ch) out.push_back(t);
    return out;
}

inline bool alive(const std::shared_ptr<Ticle>& t) {
    for (const auto& u : ticles.to_vector())
        if (u == t) return true;
    return false;
}

// Fresh tables with a known gun, shield and palette, an empty grid, and monsters and shots
// placed by hand.
class ActorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        createtables();
        kit::seed_random(0);
        for (int c = 0; c < GRID_COLUMNS; ++c)
            for (int r = 0; r < GRID_ROWS; ++r) gridch[c][r].assign(1, ' ');
        // Distinct flash colours, so a test can tell which event flashed last.
        setpal(1, 101);
        setpal(9, 109);
        setpal(15, 115);
        setpal(19, 119);
        // The shield: "*" in characters 4-8 and 10-12 of its top row and at its ends below, so
        // character 9 (column px + 6 on screen) is a gap a shot passes through.
        txt[30] = "\xAF\xAF\xAF*****\xAF***";
        txt[31] = "\xAF**\xAF\xAF\xAF\xAF\xAF\xAF\xAF**";
        txt[32] = "*\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF*";
        txt[33] = txt[32];
        // Silent sounds named "sndN", so that a session records which slot played.
        for (int n = 0; n < 8; ++n) {
            snd[n] = std::make_shared<kit::Sound>();
            snd[n]->path = "snd" + std::to_string(n);
        }
        px = 20;
        startstate();
    }
    void TearDown() override {
        ticles.clear();
        mons.clear();
    }

    // Runs body as the program of a headless session with the tables as set up here, so that
    // its sounds are recorded.
    static void insession(std::function<void()> body) {
        run_body(std::move(body), 1000, {}, "", Tables::Kept);
        EXPECT_TRUE(body_slot().returned) << "the session's code did not run to its end";
    }

    static void setpal(int p, int red) {
        for (int k = 0; k < 6; ++k) pal[p][k] = 0;
        pal[p][0] = red;
    }
    static void setslots(const std::string& five) {
        for (int i = 0; i < 5; ++i) slots[i] = five.substr(i, 1);
    }
    static std::string slotstext() { return slots[0] + slots[1] + slots[2] + slots[3] + slots[4]; }

    // A monster at (x, y), standing still, whose eight art rows are all art.
    static std::shared_ptr<mon> monat(float x, float y, const std::string& art, int hp,
                                      int ag = 0) {
        for (int i = 0; i < 8; ++i) txt[kArt + i] = art;
        addmon(x, y, 0, 0, hp, kArt, ag, 0.3f, 1);
        return mons.to_vector().back();
    }
    // A damaging "|" at (x, y) moving yd rows per frame, as the gun or a monster fires it.
    static std::shared_ptr<Ticle> shotat(float x, float y, float yd) {
        addticle(x, y, 0, yd, "|", 1, 1.0f, 0.1f, 0, 10);
        return ticles.to_vector().back();
    }
    static std::shared_ptr<Ticle> pickupat(float x, float y, const std::string& ch) {
        addticle(x, y, 0, 0.2f, ch, 4, 1.0f, 0.5f, 0, 10);
        return ticles.to_vector().back();
    }
};

}  // namespace gs
