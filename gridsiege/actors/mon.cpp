// Monsters and the waves that bring them: creation from a wave line, drifting, bouncing,
// painting their art and firing from its "V" barrels.
#include "actors/mon.h"

#include <memory>

#include "actors/ticle.h"
#include "actors/uniform.h"
#include "grid.h"
#include "kit/text.h"
#include "tables.h"

namespace {

// The three-character field of a wave line that starts at 1-based position p.
int field(const std::string& line, int p) {
    return kit::to_int(kit::mid(line, p, 3));
}

// Text-table entry n, or "" when n lies outside the table (a wave may name rows past its end).
const std::string& artrow(int n) {
    static const std::string none;
    return n >= 0 && n < 256 ? txt[n] : none;
}

// Palette row of text-table entry n, row 0 outside the table.
int artcol(int n) {
    return n >= 0 && n < 256 ? txtcol[n] : 0;
}

}  // namespace

void addmon(float x, float y, float xd, float yd, int hp, int fl, int ag, float bs, int bc) {
    auto m = std::make_shared<mon>();
    m->x = x;
    m->y = y;
    m->xd = xd;
    m->yd = yd;
    m->hp = hp;
    m->fl = fl;
    m->ag = ag;
    m->bs = bs;
    m->bc = static_cast<float>(bc);
    // Written as fl <= 255 - i so that a first row near the top of int cannot overflow.
    for (int i = 0; i < 8; ++i) m->ls[i] = fl <= 255 - i ? artrow(fl + i) : std::string();
    mons.append(m);
}

void nextwave() {
    if (!mons.empty()) return;
    wave += 1;
    // After the 99th wave the table starts again from line 1; the counter keeps counting.
    int n = wave >= 1 ? (wave - 1) % 99 + 1 : 1;
    const std::string& line = waves[n];
    int count = field(line, 1);
    for (int i = 0; i <= count; ++i) {
        // Each value is drawn on its own line so the random draws keep their written order.
        float x = static_cast<float>(U(field(line, 4), field(line, 7)));
        float y = static_cast<float>(U(field(line, 10), field(line, 13)));
        float xd = static_cast<float>(U(-field(line, 16) / 100.0, field(line, 16) / 100.0));
        float yd = static_cast<float>(U(-field(line, 19) / 100.0, field(line, 19) / 100.0));
        addmon(x, y, xd, yd, field(line, 22), field(line, 25), field(line, 28),
               static_cast<float>(field(line, 31) / 100.0), field(line, 34));
    }
}

void mon::updt() {
    x += xd;
    y += yd;
    xd = static_cast<float>(xd + U(-0.01, 0.01));
    yd = static_cast<float>(yd + U(-0.01, 0.01));
    // Tested on the moved position every frame, so a monster still beyond a bound turns again.
    if (y > 12) yd = -yd;
    if (y < 2) yd = -yd;
    if (x > 59) xd = -xd;
    if (x < 3) xd = -xd;

    int left = static_cast<int>(x - 4.0);
    for (int i = 0; i < 8; ++i) {
        int col = fl <= 255 - i ? artcol(fl + i) : 0;
        puttext(left, static_cast<int>(y + static_cast<double>(i)), ls[i], col, 1.0f, 1.0f);
    }

    double r = U(0, 10000);
    if (r < ag) {
        // A wave's shot colour outside the palette falls back to row 0.
        int shotcol = bc >= 0 && bc < 256 ? static_cast<int>(bc) : 0;
        for (int i = 0; i < 8; ++i) {
            for (int j = 1; j <= 9; ++j) {
                if (kit::char_at(ls[i], j) != "V") continue;
                int sx = static_cast<int>(x + static_cast<double>(j) - 5.0);
                int sy = static_cast<int>(y + static_cast<double>(i));
                shoot(sx, sy, bs, shotcol, 0);
                puttext(sx, sy, "*", 10, 1.0f, 1.0f);  // muzzle flash over the barrel
            }
        }
    }
}
