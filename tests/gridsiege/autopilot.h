// A simple scripted player for Gridsiege, driven from the headless backend's present hook: it
// follows the lowest monster, fires often and moves away from a falling shot. Used by the
// tests and by the tool that captures the README pictures.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "../held_keys.h"
#include "actors/mon.h"
#include "actors/ticle.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "tables.h"

// Decides the keys of the next frame from what the last one left behind.
class Autopilot {
  public:
    void decide(int next) {
        const mon* target = nullptr;  // the lowest monster is the nearest
        for (const auto& m : mons.to_vector())
            if (!target || m->y > target->y) target = m.get();

        // A monster shot that reaches the gun's row within a few frames, left or right half.
        int danger = 0;
        for (const auto& t : ticles.to_vector()) {
            if (t->dmg <= 0 || t->yd <= 0 || t->ch != "|") continue;
            double frames = (34 - t->y) / t->yd;
            if (frames >= 0 && frames <= 12 && t->x > px - 2 && t->x < px + 11)
                danger = t->x < px + 5 ? -1 : 1;
        }

        // Slot 0 fires from column px + 4: lead the target by its drift during the shot's climb.
        int aim = px;
        if (target) {
            double climb = (34 - (target->y + 4)) / 0.5;
            double x = std::clamp(target->x + target->xd * climb, 3.0, 59.0);
            aim = static_cast<int>(std::floor(x - 4));
        }
        bool left = false, right = false, shift = false;
        if (danger && shield <= 9) {
            if (dash == 100) {
                shift = true;
                (px > 26 ? left : right) = true;  // the far edge
            } else {
                (danger < 0 ? right : left) = true;
            }
        } else if (aim != px) {
            (aim < px ? left : right) = true;
        }
        keys_.want(next, kit::KEY_LEFT, left);
        keys_.want(next, kit::KEY_RIGHT, right);
        keys_.want(next, kit::KEY_LSHIFT, shift);
        if (target && std::abs(aim - px) <= 1 && ammo > 0 && next - lastfire_ >= 5) {
            kit::headless::tap(next, kit::KEY_LCONTROL);
            lastfire_ = next;
        }
    }

  private:
    HeldKeys keys_;
    int lastfire_ = -100;
};
