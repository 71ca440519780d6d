// Gridsiege, headless: one busy frame of the game's own playing loop (no key down), with the
// fullest wave of the shipped wave table, the shots its monsters fire and 500 more particles on
// screen.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "gridsiege_busy.h"
#include "kit/app.h"
#include "kit/headless.h"
#include "kit/keys.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

// The built program's folder holds the data files.
std::string data_folder() {
    return (fs::path(BINARY_DIR) / "gridsiege").string();
}

// Starts the real game and, in its first playing frame, replaces the field by the busy one;
// then measures frames. The gun cannot die: its life and shield are topped up between frames.
void run(benchmark::State& state, bool withgrid) {
    if (!fs::exists(data_folder() + "/m.txt")) {
        state.SkipWithError("build the gridsiege target first: its data folder is missing");
        return;
    }
    hl::clear_script();
    hl::hold(0, kit::KEY_ENTER, 2);
    hl::on_present([&state, withgrid](int frame) {
        if (frame != 0) return;
        busyfield();
        size_t shots = 0;
        for (auto _ : state) {
            if (withgrid) {
                playframe();
            } else {
                updtticles();
                updtmons();
            }
            life = 100, shield = 100;
            shots += ticles.size();
        }
        state.counters["monsters"] = static_cast<double>(mons.size());
        state.counters["particles"] =
            benchmark::Counter(static_cast<double>(shots), benchmark::Counter::kAvgIterations);
        hl::stop();
    });
    hl::RunOptions options;
    options.folder = data_folder();
    options.max_frames = 1 << 30;
    hl::run(game_main, options);
}

void BM_PlayingFrame(benchmark::State& state) {
    run(state, true);
}
void BM_ActorsOnly(benchmark::State& state) {
    run(state, false);
}

BENCHMARK(BM_PlayingFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActorsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
