// Glyphraid played for a long time by a seeded random player that flies, fires, pauses, crashes
// and starts again; nothing may crash, the bullets stay within their slots and the heap must not
// grow once the first minute is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

#include "../glyphraid/game_run.h"
#include "kit/app.h"
#include "kit/keys.h"
#include "soak.h"

namespace {

namespace hl = kit::headless;

struct Player {
    std::mt19937 dice{20261214};
    soak::Script keys;
    std::set<int> held;
    int move_left = 0;  // frames the current move goes on
    int restart_in = -1;
    int games = 1, crashes = 0, pauses = 0;
    int was_over = 0;

    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(dice); }

    void release_all(int frame) {
        for (int key : held) keys.release(frame, key);
        held.clear();
    }
    void press(int frame, int key) {
        if (held.insert(key).second) keys.press(frame, key);
    }

    // Keys for the frame after the one just presented.
    void next(int presented) {
        decide(presented + 1);
        keys.hand_over(presented);
    }

    void decide(int f) {
        if (game_over && !was_over) {
            ++crashes;
            restart_in = roll(20, 240);  // watch the explosion and the texts for a while
        }
        was_over = game_over;
        if (game_over) {
            if (restart_in-- == 0) {
                release_all(f);
                keys.tap(f, kit::KEY_ENTER);
                ++games;
            }
            return;
        }
        if (--move_left <= 0) {
            release_all(f);
            move_left = roll(3, 60);
            int sideways = roll(0, 2), upwards = roll(0, 3);
            if (sideways == 1) press(f, kit::KEY_LEFT);
            if (sideways == 2) press(f, kit::KEY_RIGHT);
            if (upwards == 1) press(f, kit::KEY_UP);
            if (upwards == 2) press(f, kit::KEY_DOWN);
            if (roll(0, 3) != 0) press(f, kit::KEY_SPACE);
        }
        if (roll(0, 2999) == 0) {
            // W is read after the present; the pause waits for a key that comes after it began.
            release_all(f);
            keys.hold(f, kit::KEY_W, 2);
            keys.tap(f + roll(5, 60), kit::KEY_SPACE);
            move_left = 0;
            ++pauses;
        }
    }
};

TEST(GlyphraidSoak, LongPlayStaysBoundedInBulletsAndMemory) {
    // Two full-window star images are blended every frame: slow under the sanitizers.
    int frames = soak::frames_to_play(1000);
    GameFolder folder;

    Player player;
    int most_bullets = 0;
    long long first_minute_heap = 0, later_heap = 0;
    long rss_after_first_minute = 0;
    int measure_from = std::max(soak::frames_per_minute, frames / 4);
    hl::clear_script();
    player.keys.tap(1, kit::KEY_ENTER);
    player.keys.hand_over(0);
    hl::on_present([&](int frame) {
        int live = 0;
        for (const auto& b : bullets) live += b != nullptr;
        most_bullets = std::max(most_bullets, live);
        if (frame % 60 == 0) {
            long long heap = soak::heap_in_use();
            if (frame < measure_from) {
                first_minute_heap = std::max(first_minute_heap, heap);
            } else {
                later_heap = std::max(later_heap, heap);
            }
        }
        if (frame >= 1) player.next(frame);
        if (frame >= measure_from && !rss_after_first_minute)
            rss_after_first_minute = soak::peak_rss_kib();
    });
    hl::RunOptions options;
    options.folder = folder.path().string();
    options.max_frames = frames;
    auto result = hl::run(game_main, options);

    std::printf(
        "glyphraid soak: %d frames, %d games (%d crashes, %d pauses), best %d points, peak RSS "
        "%ld KiB (%ld KiB after the warm-up), most bullets %d, heap %lld -> %lld bytes\n",
        result.frames, player.games, player.crashes, player.pauses, std::max(highscore, points),
        soak::peak_rss_kib(), rss_after_first_minute, most_bullets, first_minute_heap, later_heap);

    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_GE(result.frames, frames);
    EXPECT_GT(player.crashes, 0);
    EXPECT_LE(most_bullets, bullet_slots);
    if (soak::heap_is_measurable) {
        EXPECT_LT(later_heap - first_minute_heap, soak::heap_slack)
            << "the heap grew after the warm-up";
    }
}

}  // namespace
