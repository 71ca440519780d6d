// One frame of Gridsiege's playing loop (the game's own, no key down), headless: 1,000 live
// particles over a full grid with the first wave of the shipped data on screen; and the title
// screen's first two seconds. The headless present does not sleep, so each iteration is the
// frames' whole work.
#include <benchmark/benchmark.h>

#include <climits>
#include <filesystem>

#include "gridsiege_busy.h"
#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/window.h"

namespace {

benchmark::State* current = nullptr;
bool draw_only = false;

std::string data_dir() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "gridsiege" / "data")
        .string();
}

// Keeps every cell showing something, as in a crowded moment of play.
void fillgrid() {
    for (int c = 0; c < GRID_COLUMNS; ++c) {
        for (int r = 0; r < GRID_ROWS; ++r) {
            if (gridch[c][r] != " ") continue;
            gridch[c][r] = "+";
            grida[c][r][0] = 1;
            grida[c][r][1] = 0;
        }
    }
}

void open_game() {
    kit::open_graphics(640, 512, 0, 60, 1);
    kit::set_blend(kit::ALPHABLEND);
    createtables();
    readtexts(data_dir() + "/l.txt");
    readpalette(data_dir() + "/c.txt");
    readwaves(data_dir() + "/m.txt");
}

int bench_main() {
    open_game();
    px = 20;
    life = shield = dash = 100;
    ammo = 10;
    const std::string start[5] = {"A", "_", "_", "_", "_"};
    for (int i = 0; i < 5; ++i) slots[i] = start[i];
    for (int c = 0; c < GRID_COLUMNS; ++c)
        for (int r = 0; r < GRID_ROWS; ++r) putcol(c, r, 16);
    // 1,000 particles that stay where they are and never fade.
    for (int i = 0; i < 1000; ++i)
        addticle(1 + i % 60, 1 + (i / 60) % 36, 0, 0, "*", 10, 1, 0, 0, 0);
    fillgrid();
    for (auto _ : *current) {
        if (draw_only) {
            drawgrid();
        } else {
            playframe();
        }
        current->PauseTiming();
        life = 100;  // the gun never dies, so monster shots keep coming
        fillgrid();
        current->ResumeTiming();
    }
    current->counters["particles"] = static_cast<double>(ticles.size());
    return 0;
}

void run(benchmark::State& state, bool only_draw) {
    current = &state;
    draw_only = only_draw;
    kit::headless::RunOptions options;
    options.max_frames = INT_MAX;
    options.sound_device = false;
    kit::headless::run(bench_main, options);
}

void BM_PlayingFrame(benchmark::State& state) {
    run(state, false);
}
void BM_DrawGridOnly(benchmark::State& state) {
    run(state, true);
}

// Two seconds of the title's noise as the player sees them first: each iteration starts every
// cell's fade again, as the title does when it opens.
constexpr int TITLE_FRAMES = 120;

int title_main() {
    open_game();
    kit::headless::on_present([](int frame) {
        if ((frame + 1) % TITLE_FRAMES) return;
        if (!current->KeepRunning()) {
            kit::headless::stop();
            return;
        }
        for (auto& column : grida)
            for (auto& cell : column) cell[0] = 1.2f;
    });
    titlescreen();
    return 0;
}

void BM_TitleTwoSeconds(benchmark::State& state) {
    current = &state;
    kit::headless::RunOptions options;
    options.max_frames = INT_MAX;
    options.sound_device = false;
    kit::headless::run(title_main, options);
    state.SetLabel("120 frames");
}

BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGridOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TitleTwoSeconds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
