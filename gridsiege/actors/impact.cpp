// Collisions and their consequences: monster shots against the shield and the gun, pickups
// caught by the gun, and the player's shots against the monsters' art.
#include "actors/impact.h"

#include <cmath>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "actors/uniform.h"
#include "grid.h"
#include "kit/text.h"
#include "tables.h"

namespace {

const char* const clear = "\xAF";  // transparent art cell

// Rising debris shows its direction of flight.
const char* debrisch(double v) {
    if (v > 0.4) return "-";
    if (v > 0.2) return "/";
    if (v >= -0.2) return "|";
    if (v >= -0.4) return "\\";
    return "-";
}

// A falling shot meets the shield while it is up, or the gun itself once it is down.
void hitgun(Ticle& t) {
    float tx = t.x, ty = t.y;  // t may be gone once it is removed from ticles
    double x = tx;
    double y = ty;
    if (shield > 9) {
        if (!(x > px - 3 && x < px + 12 && y > 33)) return;
        int k = static_cast<int>(x - (px - 4));
        bool solid = false;
        for (int i = 0; i < 4; ++i) solid = solid || kit::char_at(txt[30 + i], k) == "*";
        if (!solid) return;
        for (int i = 0; i < 4; ++i) {
            puttext(px - 3, 33 + i, txt[30 + i], 16, 0.1f, 1.0f);
            double v = U(-0.5, 0.5);
            float yd = static_cast<float>(U(-0.5, 0));
            addticle(tx, ty, static_cast<float>(v), yd, debrisch(v), 9, 1.0f, 0.01f, 0.05f, 0);
        }
        setflash(9);
        shield -= t.dmg;
        ticles.remove(&t);
        shake = 4;
        playsnd(7);
        return;
    }
    if (!(x > px - 1 && x < px + 10 && y > 34)) return;
    setflash(1);
    life -= t.dmg;
    ticles.remove(&t);
    for (int i = 0; i < 21; ++i) {
        float xd = static_cast<float>(U(-0.5, 0.5));
        float yd = static_cast<float>(U(-0.5, 0.5));
        addticle(tx, ty, xd, yd, "*", 10, 1.0f, 0.01f, 0.05f, 0);
    }
    shake = 10;
    slots[static_cast<int>(U(0, 4))].assign(1, '_');  // slots 0..3; slot 4 is never lost
    playsnd(5);
    if (life <= 0) gameover = 1;
}

// A falling pickup caught anywhere in the shield's zone, whatever the shield level.
void catchpickup(Ticle& t) {
    double x = t.x;
    double y = t.y;
    if (!(x > px - 3 && x < px + 12 && y > 33)) return;
    if (t.ch == "P") {
        ammo += 100;
    } else if (t.ch == "T") {
        dash = 100;
    } else if (t.ch == "H") {
        life = 100;
    } else if (t.ch == "S") {
        shield = 100;
    } else if (t.ch == "A" || t.ch == "R" || t.ch == "X") {
        for (int i = 0; i < 5; ++i) {
            if (slots[i] == "_") {
                slots[i] = t.ch;
                break;
            }
        }
    }
    ticles.remove(&t);
    score += 100;
    playsnd(3);
}

// What a dying monster leaves behind, by n = 0..199: the lowest n of each band, its letter and
// palette row. n below 141 leaves nothing.
struct Drop {
    int from;
    const char* letter;
    int col;
};
const Drop drops[] = {{196, "X", 1}, {191, "A", 1}, {181, "R", 2}, {171, "S", 108},
                      {151, "P", 4}, {146, "H", 5}, {141, "T", 6}};

void dropfor(const mon& m, int n) {
    for (const Drop& d : drops) {
        if (n < d.from) continue;
        addticle(m.x, m.y, 0, 0.2f, d.letter, d.col, 1.0f, 0.5f, 0, 10);
        return;
    }
}

// A rising shot strikes every monster it overlaps in this frame, not only the first.
void hitmons(Ticle& t) {
    float tx = t.x, ty = t.y;  // t may be gone once it is removed from ticles
    double x = tx;
    double y = ty;
    mons.for_each([&](const kit::List<mon>::Ref& m) {
        if (!(x > m->x - 4.0 && x < m->x + 4.0 && y > m->y && y < m->y + 8.0)) return;
        int r = static_cast<int>(y - m->y);
        if (r < 0 || r > 7) return;
        std::string& row = m->ls[r];
        int k = static_cast<int>(std::floor(x - m->x + 3));
        if (kit::char_at(row, k) == clear) return;  // shots pass through transparent cells

        // The hole goes to position p = k + 1; the row keeps at most eight characters, and
        // for p = 0 the hole comes first and pushes the whole row one column to the right.
        int p = static_cast<int>(std::floor(x - m->x + 4));
        std::string holed;
        for (int i = 0; i <= 8; ++i) holed += i == p ? std::string(clear) : kit::char_at(row, i);
        row = holed;

        setflash(15);
        m->hp -= 10;
        for (int i = 0; i < 6; ++i) {
            float xd = static_cast<float>(U(-0.5, 0.5));
            float yd = static_cast<float>(U(-0.5, 0.5));
            addticle(tx, ty, xd, yd, "*", 10, 1.0f, 0.04f, 0.05f, 0);
        }
        if (m->hp < 0) {
            dropfor(*m, static_cast<int>(U(0, 200)));
            mons.remove(m);
            shake = 4;
            setflash(19);
            playsnd(5);
            score += m->ag;
        }
        ticles.remove(&t);
        score += 5;
    });
}

}  // namespace

void impact(Ticle& t, int kind) {
    if (kind == HIT_GUN) {
        hitgun(t);
    } else if (kind == CATCH_PICKUP) {
        catchpickup(t);
    } else {
        hitmons(t);
    }
}
