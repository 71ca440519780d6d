// Gridsiege played for a long time by a seeded random player that starts games, moves, jumps,
// fires, pauses, quits, dies and starts again; nothing may crash, the particle and monster
// lists must stay bounded and the heap must not grow once the first minute is over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "../gridsiege/gs_helpers.h"
#include "actors/mon.h"
#include "actors/ticle.h"
#include "held_keys.h"
#include "kit/keys.h"
#include "kit/text.h"
#include "soak.h"

namespace {

namespace hl = kit::headless;

// The screen the game shows, followed through the sound that starts every screen.
enum class Screen { Title, Game, Pause, Result };

struct Player {
    std::mt19937 dice{20261214};
    Screen screen = Screen::Result;  // the title's start sound moves this on to Title
    size_t events_seen = 0;
    int wait = 0;  // frames until the next decision on the title, pause and result screens
    HeldKeys held;
    int move_left = 0;  // frames the current move goes on
    int idle_left = 0;  // frames of standing still without firing, which loses games
    int games = 0, deaths = 0, quits = 0, pauses = 0;

    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(dice); }

    // Each new play of the screen sound says which screen came up.
    void follow_screens() {
        const auto& events = hl::sound_events();
        for (; events_seen < events.size(); ++events_seen) {
            const auto& e = events[events_seen];
            if (e.kind != hl::SoundEvent::Play || e.sound != "wav/6.wav") continue;
            switch (screen) {
                case Screen::Result:
                    screen = Screen::Title;
                    break;
                case Screen::Title:
                    screen = Screen::Game, ++games;
                    break;
                case Screen::Game:
                    if (gameover) {
                        screen = Screen::Result, ++deaths;
                    } else {
                        screen = Screen::Pause, ++pauses;
                    }
                    break;
                case Screen::Pause:
                    screen = Screen::Result, ++quits;
                    break;
            }
            wait = roll(10, 90);
        }
    }

    // Keys for the frame after the one just presented.
    void next(int presented) {
        Screen before = screen;
        follow_screens();
        int f = presented + 1;
        if (screen != before) held.release_all(f);
        switch (screen) {
            case Screen::Title:
                if (wait-- == 0) hl::hold(f, kit::KEY_ENTER, 2);
                break;
            case Screen::Result:
                if (wait-- == 0) hl::tap(f, kit::KEY_ESCAPE);
                break;
            case Screen::Pause:
                if (wait-- == 0) {
                    if (roll(0, 1) == 0) {
                        hl::tap(f, kit::KEY_ESCAPE);  // leave the game from the pause screen
                    } else {
                        hl::tap(f, kit::KEY_P);
                        screen = Screen::Game;
                    }
                }
                break;
            case Screen::Game:
                play(f);
                break;
        }
    }

    void play(int f) {
        if (idle_left > 0) {
            --idle_left;
            return;
        }
        if (roll(0, 1999) == 0) {
            held.release_all(f);
            idle_left = roll(600, 6000);
            return;
        }
        if (--move_left <= 0) {
            held.release_all(f);
            move_left = roll(5, 120);
            int kind = roll(0, 9);
            if (kind < 4) held.want(f, kit::KEY_LEFT);
            if (kind >= 4 && kind < 8) held.want(f, kit::KEY_RIGHT);
            if (kind % 4 == 0) held.want(f, kit::KEY_LSHIFT);
        }
        int fire = roll(0, 9);
        if (fire < 2) hl::tap(f, kit::KEY_LCONTROL);
        if (fire == 2) hl::tap(f, kit::KEY_RCONTROL);
        if (roll(0, 1499) == 0) hl::tap(f, kit::KEY_P);
    }
};

TEST(GridsiegeSoak, LongPlayStaysBoundedInListsAndMemory) {
    int frames = soak::frames_to_play();
    GameFolder folder("gridsiege-soak");
    gs::fill_game_folder(folder);

    Player player;
    size_t most_ticles = 0, most_mons = 0;
    soak::Memory memory(frames);
    hl::clear_script();
    auto result = gs::play(folder, frames, [&](int frame) {
        most_ticles = std::max(most_ticles, ticles.size());
        most_mons = std::max(most_mons, mons.size());
        memory.sample(frame);
        player.next(frame);
    });

    // The biggest wave of the table, and particles: a dot a frame that falls off within a
    // hundred frames, volleys, monster shots and the sparks and debris of hits.
    int biggest_wave = 0;
    for (int n = 1; n < 100; ++n)
        biggest_wave = std::max(biggest_wave, kit::to_int(kit::left(waves[n], 3)) + 1);
    std::printf(
        "gridsiege soak: %d frames, %d games (%d lost, %d quit, %d pauses), peak RSS %ld KiB "
        "(%ld KiB after the warm-up), most particles %zu, most monsters %zu, heap %lld -> %lld "
        "bytes\n",
        result.frames, player.games, player.deaths, player.quits, player.pauses,
        soak::peak_rss_kib(), memory.rss_after_warm_up, most_ticles, most_mons, memory.warm_up_heap,
        memory.later_heap);

    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_EQ(result.frames, frames);
    EXPECT_GT(player.games, 1);
    EXPECT_LE(most_mons, static_cast<size_t>(biggest_wave));
    EXPECT_LT(most_ticles, 3000u);
    if (soak::heap_is_measurable) {
        EXPECT_LT(memory.later_heap - memory.warm_up_heap, soak::heap_slack)
            << "the heap grew after the warm-up";
    }
}

}  // namespace
