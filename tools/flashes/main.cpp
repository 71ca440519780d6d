// Gridsiege's flash count: the balance tool's expert player plays the real game headlessly on a
// data folder, once as it is and once in calm mode (F6 as the game starts), and it prints for
// each how many full-screen flashes the player saw: per second on average and at most within
// any one second.
//
//   gridsiege_flashes DATA_DIR [-s SECONDS] [-n GAMES]
//
// Each game plays up to SECONDS seconds (default 120) or until the gun is destroyed; game i
// starts at player seed 1000 + i (GAMES games, default 3). A flash is a rise of the background's
// relative luminance by 0.1 or more that falls back again (flashes.h).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flashes.h"
#include "game_run.h"
#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "player.h"
#include "tables.h"

int game_main();

namespace {

constexpr int kFps = 60;

struct Count {
    int frames = 0;
    int flashes = 0;
    int most_in_a_second = 0;
};

Count play(const std::string& folder, bool calm, int seconds, unsigned seed) {
    Player player(kExpert, seed);
    std::vector<double> luminance;
    kit::headless::hold(1, kit::KEY_ENTER, 1);
    if (calm) kit::headless::tap(0, kit::KEY_F6);
    GameRun game(game_main, folder);
    game.each_frame([&](int f) {
        luminance.push_back(background_luminance(
            kit::back_buffer(), size_t(kit::graphics_width()) * size_t(kit::graphics_height())));
        if (gameover || f >= seconds * kFps) {
            kit::headless::stop();
            return;
        }
        if (f > 0) player.decide(f + 1);
    });
    game.expect(Ends::WhenHooked);
    game.sound_device = false;
    game.run(seconds * kFps + 10);
    if (!game.problems().empty())
        std::fprintf(stderr, "gridsiege_flashes: a game did not run as scripted:%s\n",
                     game.problems().c_str());
    std::vector<int> starts = flash_starts(luminance);
    return {int(luminance.size()), int(starts.size()), most_flashes_within(starts, kFps)};
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 120, games = 3, opt;
    while ((opt = getopt(argc, argv, "s:n:")) != -1) {
        if (opt == 's')
            seconds = std::atoi(optarg);
        else if (opt == 'n')
            games = std::atoi(optarg);
        else
            return 2;
    }
    if (optind != argc - 1 || seconds <= 0 || games <= 0) {
        std::fprintf(stderr, "usage: gridsiege_flashes DATA_DIR [-s SECONDS] [-n GAMES]\n");
        return 2;
    }
    const std::string folder = argv[optind];
    for (bool calm : {false, true}) {
        Count all;
        for (int i = 0; i < games; ++i) {
            Count c = play(folder, calm, seconds, 1000u + unsigned(i));
            all.frames += c.frames;
            all.flashes += c.flashes;
            all.most_in_a_second = std::max(all.most_in_a_second, c.most_in_a_second);
        }
        std::printf(
            "%-11s %d games, %.0f s of play: %d flashes, %.2f a second, at most %d in one "
            "second\n",
            calm ? "calm mode:" : "as it is:", games, all.frames / double(kFps), all.flashes,
            all.flashes * double(kFps) / all.frames, all.most_in_a_second);
    }
    return 0;
}
