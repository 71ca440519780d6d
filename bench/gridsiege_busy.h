// Gridsiege at its busiest, for the benchmarks: the fullest wave of the shipped wave table and
// 500 more particles. A frame of play is the game's own playframe() (screens.h).
#pragma once
#include "actors/gun.h"
#include "actors/mon.h"
#include "actors/ticle.h"
#include "grid.h"
#include "kit/random.h"
#include "kit/text.h"
#include "screens.h"
#include "tables.h"

// The wave line with the most monsters, the most aggressive of those on a tie.
inline int fullestwave() {
    int best = 1;
    auto field = [](int n, int p) { return kit::to_int(kit::mid(waves[n], p, 3)); };
    for (int n = 2; n < 100; ++n) {
        if (field(n, 1) > field(best, 1) ||
            (field(n, 1) == field(best, 1) && field(n, 28) > field(best, 28)))
            best = n;
    }
    return best;
}

// 500 particles spread over the field, alive for good, each repainted every frame.
inline void addparticles() {
    for (int i = 0; i < 500; ++i) {
        float x = static_cast<float>(kit::random_real(1, 61));
        float y = static_cast<float>(kit::random_real(1, 36));
        addticle(x, y, 0, 0, i % 2 ? "*" : ".", 10, 1.0f, 0.05f, 0, 0);
    }
}

// The field filled: the fullest wave, its monsters' shots of a while, and the particles.
inline void busyfield() {
    ticles.clear();
    mons.clear();
    wave = fullestwave() - 1;
    nextwave();
    addparticles();
    for (int i = 0; i < 200; ++i) updtmons();  // let them fire for a while
    for (int i = 0; i < 60; ++i) updtticles();
}
