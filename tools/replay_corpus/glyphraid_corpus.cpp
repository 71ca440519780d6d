// Glyphraid's replays for tests/replays/: a flier's whole game to the crash, and a run with a
// restart, the pause and a second game left with Escape.
#include <cstdio>
#include <memory>
#include <random>

#include "corpus.h"
#include "glyphraid.h"
#include "held_keys.h"
#include "kit/headless.h"
#include "kit/keys.h"

int game_main();

namespace h = kit::headless;

namespace {

// Flies in random stretches, firing most of the time; after `games` crashes it ends the run:
// with Escape in the middle of the next game, or the close box once the last crash is seen.
struct Flier {
    std::mt19937 dice;
    HeldKeys held;
    int move_left = 0, crashes = 0, games, pause_at;
    bool was_over = false, escape_in_game;
    Flier(unsigned seed, int games, bool escape_in_game, int pause_at)
        : dice(seed), games(games), pause_at(pause_at), escape_in_game(escape_in_game) {}

    int roll(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(dice); }

    void decide(int f) {
        if (game_over && !was_over) {
            ++crashes;
            held.release_all(f);
            if (crashes < games) h::tap(f + 90, kit::KEY_ENTER);
            else if (!escape_in_game) h::close_window(f + 90);
        }
        was_over = game_over;
        if (game_over) return;
        if (escape_in_game && crashes + 1 == games && f > pause_at + 400) {
            h::press(f, kit::KEY_ESCAPE);
            return;
        }
        if (f == pause_at) {
            held.release_all(f);
            h::hold(f, kit::KEY_W, 2);
            h::tap(f + 40, kit::KEY_SPACE);
            move_left = 45;
            return;
        }
        if (f > pause_at && f < pause_at + 45) return;
        if (--move_left <= 0) {
            held.release_all(f);
            move_left = roll(3, 50);
            int sideways = roll(0, 2), upwards = roll(0, 3);
            if (sideways == 1) held.want(f, kit::KEY_LEFT);
            if (sideways == 2) held.want(f, kit::KEY_RIGHT);
            if (upwards == 1) held.want(f, kit::KEY_UP);
            if (upwards == 2) held.want(f, kit::KEY_DOWN);
            if (roll(0, 3) != 0) held.want(f, kit::KEY_SPACE);
        }
    }
};

std::function<void(int)> flier(unsigned seed, int games, bool escape_in_game, int pause_at) {
    auto p = std::make_shared<Flier>(seed, games, escape_in_game, pause_at);
    h::tap(2, kit::KEY_ENTER);
    return [p](int f) { p->decide(f + 1); };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT-FOLDER\n", argv[0]);
        return 2;
    }
    const corpus::fs::path folder = corpus::program_folder(argv[0]), out = argv[1];
    corpus::fs::create_directories(out);
    const std::vector<std::string> data = {"t", "s"};
    bool ok = true;
    ok &= corpus::record(game_main, folder, data, "grreplay", out, "glyphraid-flier.grreplay", 200000,
                         flier(11, 1, false, 1 << 30));
    ok &= corpus::record(game_main, folder, data, "grreplay", out,
                         "glyphraid-restart-pause-escape.grreplay", 200000,
                         flier(5, 2, true, 300));
    return ok ? 0 : 1;
}
