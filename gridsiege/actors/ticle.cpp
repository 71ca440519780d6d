// Particles: creation, the shot factory and the per-frame move, collide and paint step.
#include "actors/ticle.h"

#include <memory>

#include "actors/impact.h"
#include "actors/uniform.h"
#include "grid.h"
#include "tables.h"

void addticle(float x, float y, float xd, float yd, const std::string& ch, int col, float a,
              float ad, float al, int dmg) {
    auto t = std::make_shared<Ticle>();
    t->x = x;
    t->y = y;
    t->xd = xd;
    t->yd = yd;
    t->ch = ch;
    t->col = col;
    t->a = a;
    t->ad = ad;
    t->al = al;
    t->dmg = dmg;
    ticles.append(std::move(t));
}

// A straight shot sounds slot 2, a slanted one slot 1.
void shoot(int x, int row, float yd, int colrow, float xd) {
    if (xd == 0) {
        playsnd(2);
        addticle(x, row, 0, yd, "|", colrow, 1.0f, 0.1f, 0, 10);
    } else {
        playsnd(1);
        addticle(x, row, xd, yd, "|", colrow, 1.0f, 0.1f, 0, 10);
    }
}

float rndup() {
    return static_cast<float>(U(-0.4, -0.1));
}

float rndside() {
    return static_cast<float>(U(-0.1, 0.1));
}

void Ticle::updt() {
    x += xd;
    y += yd;
    a -= al;
    if (dmg > 0) {
        if (yd <= 0) {
            impact(*this, HIT_MONS);  // rising, or still
        } else if (ch == "|") {
            impact(*this, HIT_GUN);  // a falling shot
        } else {
            impact(*this, CATCH_PICKUP);  // a falling letter, which leaves a trail
            if (U(0, 9) > 5) {
                float sx = rndside();
                float sy = static_cast<float>(U(-0.03, 0.001));
                addticle(x, y, sx, sy, ".", col, 1.0f, 0.01f, 0.01f, 0);
            }
        }
    }
    // A particle that hit something is still painted once, at the place of the hit.
    if (x < 1 || x > 61 || y < 1 || y > 36 || a < 0) {
        ticles.remove(this);
    } else {
        puttext(static_cast<int>(x), static_cast<int>(y), ch, col, ad, a);
    }
}
