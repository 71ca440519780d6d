// Glyphraid, headless: one busy playing frame, and start-up to the first title frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "glyphraid.h"
#include "kit/app.h"
#include "kit/headless.h"
#include "kit/keys.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

// The built program's folder holds the art; no sound is loaded before the title is shown.
std::string data_folder() {
    return (fs::path(BINARY_DIR) / "glyphraid").string();
}

// Runs the game to its title frame, where every image and enemy exists, and measures playing
// frames from there: the stars half way through a cross-fade, twelve live enemies with their
// flames on screen, all 36 bullet slots filled and the ship flying left, so every part of a
// playing frame does its work. Sound calls without loaded sounds cost nothing.
void BM_PlayingFrame(benchmark::State& state) {
    hl::clear_script();
    hl::press(0, kit::KEY_LEFT);
    hl::on_present([&state](int frame) {
        if (frame != 0) return;
        for (int i = 0; i <= last_enemy; ++i) {
            enemies[i]->row = 5 + (i % 3) * 8;
            enemies[i]->shape = i % 4;
            enemies[i]->dead = 0;
            enemies[i]->speed = 1 << 30;
        }
        for (int i = 0; i < bullet_slots; ++i) {
            bullets[i] = TBullet::build(2 + i * 3, 60);
            bullets[i]->time = now;
        }
        star_time = now - 750;
        last_shot = now;
        for (auto _ : state) {
            draw_frame();
            ship_column = 62;  // keep it flying left without reaching the edge
            benchmark::ClobberMemory();
        }
        hl::stop();
    });
    hl::RunOptions options;
    options.folder = data_folder();
    options.max_frames = 1;
    hl::run(game_main, options);
}
BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMillisecond);

// Everything before the first present: the window, the star fields and every art image.
void BM_StartUpToTitle(benchmark::State& state) {
    for (auto _ : state) {
        hl::clear_script();
        hl::on_present([](int) { hl::stop(); });
        hl::RunOptions options;
        options.folder = data_folder();
        options.max_frames = 1;
        hl::run(game_main, options);
    }
}
BENCHMARK(BM_StartUpToTitle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
