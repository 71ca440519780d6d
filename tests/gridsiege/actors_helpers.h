// Set-up shared by the actor tests: fresh tables with a known gun, shield and palette, monsters
// and shots placed by hand, and a headless session in which the sounds played are recorded.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "grid.h"
#include "kit/headless.h"
#include "kit/random.h"
#include "kit/window.h"
#include "tables.h"

namespace actorstest {

constexpr int kArt = 100;  // text-table entry where a test's monster art starts

// Runs body as the game of a headless session, so that its sounds are recorded.
inline std::function<void()>& sessionbody() {
    static std::function<void()> body;
    return body;
}
inline void insession(std::function<void()> body) {
    sessionbody() = std::move(body);
    kit::headless::run(+[]() -> int {
        kit::open_graphics(640, 512, 0, 60, 1);
        sessionbody()();
        return 0;
    });
}

// Sound slots played during the last session, in order.
inline std::vector<int> played() {
    std::vector<int> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play) out.push_back(std::stoi(e.sound.substr(3)));
    return out;
}

inline std::string row(int r, int c0, int c1) {  // grid characters of row r, columns c0..c1
    std::string s;
    for (int c = c0; c <= c1; ++c) s += gridch[c][r];
    return s;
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
        life = 100;
        shield = 100;
        score = 0;
        ammo = 10;
        dash = 100;
        wave = 0;
        gameover = 0;
        setslots("A____");
    }
    void TearDown() override {
        ticles.clear();
        mons.clear();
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

}  // namespace actorstest
