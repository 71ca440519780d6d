// A simple scripted player plays the shipped waves headlessly: it follows the lowest monster,
// fires often and jumps away from a falling shot. The first waves must be within its reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "gs_helpers.h"
#include "kit/keys.h"

namespace {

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
        set(next, kit::KEY_LEFT, held_[0], left);
        set(next, kit::KEY_RIGHT, held_[1], right);
        set(next, kit::KEY_LSHIFT, held_[2], shift);
        if (target && std::abs(aim - px) <= 1 && ammo > 0 && next - lastfire_ >= 5) {
            kit::headless::tap(next, kit::KEY_LCONTROL);
            lastfire_ = next;
        }
    }

  private:
    static void set(int frame, int key, bool& held, bool want) {
        if (want == held) return;
        held = want;
        want ? kit::headless::press(frame, key) : kit::headless::release(frame, key);
    }
    bool held_[3] = {};
    int lastfire_ = -100;
};

// The game runs until wave 4 starts, the gun is destroyed, or a frame limit is reached. Only
// clearing waves 1 to 3 counts: a game that goes on without a result (a stall, say) ends at the
// limit and fails only when the waves were not cleared by then.
TEST(Autopilot, ClearsTheFirstThreeWaves) {
    const int kLimit = 10000;  // nearly three minutes of play
    Autopilot pilot;
    int reached = -1;  // the frame in which wave 4 started
    gs::Folder folder("autopilot");
    gs::fill_game_folder(folder);
    kit::headless::hold(0, kit::KEY_ENTER, 2);
    auto result = gs::play(folder.path(), kLimit, [&](int f) {
        if (wave >= 4 || gameover) {
            if (wave >= 4) reached = f;
            kit::headless::stop();
            return;
        }
        pilot.decide(f + 1);
    });
    std::printf("autopilot: frame %d, wave %d, score %d, life %d\n", result.frames, wave, score,
                life);
    RecordProperty("wave", wave);
    RecordProperty("score", score);
    RecordProperty("frames", result.frames);

    EXPECT_NE(reached, -1) << "in wave " << wave << " after " << result.frames << " frames, "
                           << (gameover ? "destroyed" : "still alive") << ", life " << life;
}

// Not a check: the autopilot's game captured at a busy moment for the README.
// Run: gridsiege_tests --gtest_also_run_disabled_tests --gtest_filter='*CaptureBusyPlay*'
// (GS_CAPTURE_DIR picks the folder; the default is docs/ of the source tree).
TEST(Autopilot, DISABLED_CaptureBusyPlay) {
    const char* dir = std::getenv("GS_CAPTURE_DIR");
    std::string out = dir ? dir : std::string(SOURCE_DIR) + "/docs";
    gs::fs::create_directories(out);
    Autopilot pilot;
    bool saved = false;
    kit::headless::hold(0, kit::KEY_ENTER, 2);
    gs::play(gs::shipped_data(), 40000, [&](int f) {
        int falling = 0, rising = 0;
        for (const auto& t : ticles.to_vector()) {
            if (t->ch != "|") continue;
            (t->yd > 0 ? falling : rising) += 1;
        }
        // Several monsters, shots both ways, the background not lit by a flash.
        bool dark = flash[0] <= 10 && flash[1] <= 10 && flash[2] <= 10;
        if (wave >= 19 && mons.size() >= 5 && falling >= 5 && rising >= 2 && dark) {
            saved = kit::headless::save_png(out + "/gridsiege-play.png");
            kit::headless::stop();
            std::printf("captured frame %d of wave %d\n", f, wave);
            return;
        }
        pilot.decide(f + 1);
    });
    EXPECT_TRUE(saved);
}

}  // namespace
