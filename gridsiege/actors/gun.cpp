// The player's gun: drawing with its dust and treads, regeneration, the edge jump, the volley
// from the five weapon slots, and the two status lines.
#include "actors/gun.h"

#include "actors/ticle.h"
#include "actors/uniform.h"
#include "grid.h"
#include "kit/text.h"
#include "tables.h"

namespace {

// Barrel of each slot, relative to px: the slot letter and its shots start here.
const int slotdx[5] = {4, 5, 3, 7, 1};
const int slotrow[5] = {34, 34, 34, 35, 35};

// A random palette row 4..6 for the gun's moving parts.
int treadcol() {
    return static_cast<int>(U(4, 7));
}

// One step of shield, dash and ammunition; each weapon held adds its own ammunition.
void regenerate() {
    shield = static_cast<int>(shield + U(0, 5));
    if (shield > 100) shield = 100;
    dash = static_cast<int>(dash + U(0, 8));
    if (U(0, 10) > 7) ammo += 1;
    for (int i = 0; i < 5; ++i) {
        if (slots[i] == "A") ammo += 1;
        if (slots[i] == "R") ammo += 2;
        if (slots[i] == "X") ammo += 3;
    }
    if (dash > 100) dash = 100;
}

}  // namespace

void drawgun(int d) {
    if (d != 0) {
        puttext(px + d, 36, txt[24], treadcol(), 0.05f, 1.0f);
        // Arguments are drawn one by one so the random draws keep their written order.
        float xd = static_cast<float>(U(0.5, 1) * d);
        float yd = static_cast<float>(U(-0.4, 0.4));
        int col = treadcol();
        float al = static_cast<float>(U(0.1, 1));
        addticle(static_cast<float>(px + d + 4), 36, xd, yd, ".", col, 3.0f, 1.0f, al, 0);
    } else {
        // The tread line is repainted after each art row; the last one covers the gun's foot.
        for (int i = 0; i < 3; ++i) {
            puttext(px, 34 + i, txt[21 + i], 16, 1.0f, 1.0f);
            puttext(px, 36, txt[25], treadcol(), 0.05f, 1.0f);
        }
    }
    for (int i = 0; i < 5; ++i) puttext(px + slotdx[i], slotrow[i], slots[i], 1, 1.0f, 1.0f);

    // Every call counts, so moving (two or three calls a frame) and pausing regenerate too.
    regentick += 1;
    if (regentick > 100) {
        regentick = 0;
        regenerate();
    }
}

void edgejump(int dir) {
    for (int i = 0; i < 3; ++i) puttext(px, 34 + i, txt[21 + i], 18, 0.03f, 1.0f);
    if (dir == 1) {
        puttext(px - 52, 36, txt[37], 18, 0.05f, 1.0f);  // the streak ends at the old place
        px = 0;
    } else {
        puttext(px, 36, txt[36], 18, 0.05f, 1.0f);  // the streak starts at the old place
        px = 52;
    }
    for (int i = 0; i < 21; ++i) {
        float xd = static_cast<float>(U(-0.5, 0.5));
        float yd = static_cast<float>(U(-0.5, 0));
        addticle(static_cast<float>(px + 5), 36, xd, yd, "^", 18, 1.0f, 0.01f, 0.05f, 0);
    }
    dash = 0;
}

void fire() {
    // Sideways speed of an "R" shot by slot; slot 2 drifts at random.
    static const float rspread[5] = {-0.2f, -0.1f, 0, 0.1f, 0.2f};
    for (int i = 0; i < 5; ++i) {
        int x = px + slotdx[i];
        int row = slotrow[i];
        if (slots[i] == "A") {
            if (ammo > 0) {
                ammo -= 1;
                shoot(x, row, -0.5f, 1, 0);
            }
        } else if (slots[i] == "R") {
            if (ammo > 0) {
                ammo -= 1;
                shoot(x, row, -0.5f, 1, i == 2 ? rndside() : rspread[i]);
            }
        } else if (slots[i] == "X") {
            if (ammo > 1) {
                ammo -= 2;
                for (int s = 0; s < 3; ++s) {
                    float yd = rndup();  // drawn before the sideways drift
                    shoot(x, row, yd, 4, rndside());
                }
            }
        }
    }
}

void drawhud() {
    puttext(0, 37, txt[35], txtcol[35], 0, 1.0f);
    puttext(7, 37, kit::to_text(ammo), 16, 0, 1.0f);
    puttext(57, 37, kit::to_text(dash) + "%", 16, 0, 1.0f);
    puttext(0, 0, txt[26], txtcol[26], 0, 1.0f);
    puttext(43, 0, kit::to_text(score), txtcol[26], 0, 1.0f);
    puttext(58, 0, kit::to_text(wave), txtcol[26], 0, 1.0f);
    // Bar marks fade unless repainted, so a falling value clears its own marks.
    for (int i = 0; i <= 10; ++i) {
        if (life > 10 * i) puttext(i + 7, 0, "#", 200 + i, 0.06f, 1.0f);
        if (shield > 10 * i) puttext(i + 27, 0, "#", 221 + i, 0.06f, 1.0f);
    }
}
