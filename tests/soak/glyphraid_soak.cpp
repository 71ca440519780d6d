// Glyphraid played for a long time by a seeded random player that flies, fires, pauses, crashes
// and starts again; nothing may crash, the bullets stay within their slots and the heap must not
// grow once the first minute is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "../glyphraid/gr_helpers.h"
#include "held_keys.h"
#include "kit/app.h"
#include "kit/keys.h"
#include "soak.h"

namespace {

namespace hl = kit::headless;

struct Player {
    std::mt19937 dice{20261214};
    HeldKeys held;
    int move_left = 0;  // frames the current move goes on
    int restart_in = -1;
    int games = 1, crashes = 0, pauses = 0;
    int was_over = 0;

    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(dice); }

    // Keys for frame f, the one after the frame just presented.
    void decide(int f) {
        if (game_over && !was_over) {
            ++crashes;
            restart_in = roll(20, 240);  // watch the explosion and the texts for a while
        }
        was_over = game_over;
        if (game_over) {
            if (restart_in-- == 0) {
                held.release_all(f);
                hl::tap(f, kit::KEY_ENTER);
                ++games;
            }
            return;
        }
        if (--move_left <= 0) {
            held.release_all(f);
            move_left = roll(3, 60);
            int sideways = roll(0, 2), upwards = roll(0, 3);
            if (sideways == 1) held.want(f, kit::KEY_LEFT);
            if (sideways == 2) held.want(f, kit::KEY_RIGHT);
            if (upwards == 1) held.want(f, kit::KEY_UP);
            if (upwards == 2) held.want(f, kit::KEY_DOWN);
            if (roll(0, 3) != 0) held.want(f, kit::KEY_SPACE);
        }
        if (roll(0, 2999) == 0) {
            // W is read after the present; the pause waits for a key that comes after it began.
            held.release_all(f);
            hl::hold(f, kit::KEY_W, 2);
            hl::tap(f + roll(5, 60), kit::KEY_SPACE);
            move_left = 0;
            ++pauses;
        }
    }
};

TEST(GlyphraidSoak, LongPlayStaysBoundedInBulletsAndMemory) {
    // Two full-window star images are blended every frame: slow under the sanitizers.
    int frames = soak::frames_to_play(1000);
    GameFolder folder = glyphraid_folder();

    Player player;
    int most_bullets = 0;
    soak::Memory memory(frames);
    Scenario game = playing_run(folder);
    game.each_frame([&](int frame) {
        int live = 0;
        for (const auto& b : bullets) live += b != nullptr;
        most_bullets = std::max(most_bullets, live);
        memory.sample(frame);
        if (frame >= 1) player.decide(frame + 1);
    });
    auto result = game.run(frames);

    std::printf(
        "glyphraid soak: %d frames, %d games (%d crashes, %d pauses), best %d points, peak RSS "
        "%ld KiB (%ld KiB after the warm-up), most bullets %d, heap %lld -> %lld bytes\n",
        result.frames, player.games, player.crashes, player.pauses, std::max(highscore, points),
        soak::peak_rss_kib(), memory.rss_after_warm_up, most_bullets, memory.warm_up_heap,
        memory.later_heap);

    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_GE(result.frames, frames);
    EXPECT_GT(player.crashes, 0);
    EXPECT_LE(most_bullets, bullet_slots);
    if (soak::heap_is_measurable) {
        EXPECT_LT(memory.later_heap - memory.warm_up_heap, soak::heap_slack)
            << "the heap grew after the warm-up";
    }
}

}  // namespace
