// The game's state as a replay checks it: the grid, every particle and monster, the gun and the
// counters. Floats count by their bits, so a rerun on another machine must match exactly.
#include "checksum.h"

#include <cstring>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "tables.h"

namespace {

struct Hash {
    uint32_t h = 2166136261u;
    void bytes(const void* data, size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
    }
    void number(int v) { bytes(&v, sizeof v); }
    void number(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void text(const std::string& s) {
        number(static_cast<int>(s.size()));
        bytes(s.data(), s.size());
    }
};

}  // namespace

kit::ReplayState replaystate() {
    Hash h;
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            h.text(gridch[c][r]);
            for (int k = 0; k < 3; ++k) h.number(gridcol[c][r][k]);
            for (int k = 0; k < 2; ++k) h.number(grida[c][r][k]);
        }
    }
    for (const auto& t : ticles.to_vector()) {
        for (float f : {t->x, t->y, t->xd, t->yd, t->a, t->ad, t->al}) h.number(f);
        h.text(t->ch);
        h.number(t->col);
        h.number(t->dmg);
    }
    for (const auto& m : mons.to_vector()) {
        for (float f : {m->x, m->y, m->xd, m->yd, m->bs, m->bc}) h.number(f);
        for (int i : {m->hp, m->fl, m->ag}) h.number(i);
        for (const std::string& row : m->ls) h.text(row);
    }
    for (int k = 0; k < 3; ++k) h.number(flash[k]);
    for (const std::string& slot : slots) h.text(slot);
    // The calm background (calmflash) is only what calm mode shows, so it is left out.
    for (int v : {flashset, calmwait, shake, gameover, px, life, shield, score, ammo, dash, wave,
                  regentick})
        h.number(v);
    return {h.h, score, wave};
}
