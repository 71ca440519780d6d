// What recording a game costs, headless: Gridsiege's busiest frame of play (bench_gridsiege_play)
// with the kit recording it and without, a key change now and then and the state's checksum
// every 60 frames as in play; the recording's own calls alone; and keeping a game as it ends, a
// recording of several minutes written into the game's folder as the last game (and the best).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/replay.h"
#include "gridsiege_busy.h"
#include "kit/app.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/replay.h"

namespace fs = std::filesystem;
namespace hl = kit::headless;

namespace {

std::string data_folder() {
    return (fs::path(BINARY_DIR) / "gridsiege").string();
}

// A copy of the game's folder to run in, so that the games kept go there and nowhere else.
std::string game_copy() {
    const fs::path copy = fs::temp_directory_path() / "bench_gridsiege_replay";
    fs::remove_all(copy);
    fs::copy(data_folder(), copy, fs::copy_options::recursive);
    return copy.string();
}

// A frame as a player's: the game's frame, a key pressed or let go every 15 frames (a busy
// player's pace), and the present's part of the recording.
void recorded_frame(int n) {
    playframe();
    if (n % 15 == 0) kit::detail::replay_key_changed(kit::KEY_LEFT, n % 30 == 0);
    kit::detail::replay_frame();
    life = 100, shield = 100;
}

// Starts the real game (which records itself from its start) and, in its first playing frame,
// fills the field; body then measures there.
template <typename Body>
void in_game(benchmark::State& state, Body body) {
    if (!fs::exists(data_folder() + "/m.txt")) {
        state.SkipWithError("build the gridsiege target first: its data folder is missing");
        return;
    }
    hl::clear_script();
    hl::hold(0, kit::KEY_ENTER, 2);
    hl::on_present([&state, body](int frame) {
        if (frame != 0) return;
        busyfield();
        body(state);
        hl::stop();
    });
    hl::RunOptions options;
    options.folder = game_copy();
    options.max_frames = 1 << 30;
    hl::run(game_main, options);
}

void BM_BusyFrame(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    in_game(state, [recording](benchmark::State& st) {
        if (!recording) kit::detail::reset_replay();
        int n = 0;
        for (auto _ : st) recorded_frame(++n);
    });
}

// The recording's part of a frame alone: the key changes and the present's (with the checksum of
// the busy field every 60 frames).
void BM_RecordingAlone(benchmark::State& state) {
    in_game(state, [](benchmark::State& st) {
        int n = 0;
        for (auto _ : st) {
            if (++n % 15 == 0) kit::detail::replay_key_changed(kit::KEY_LEFT, n % 30 == 0);
            kit::detail::replay_frame();
        }
    });
}

// A game of state.range(0) minutes at 60 frames a second, kept as it ends.
void BM_KeepGame(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0)) * 60 * 60;
    in_game(state, [frames](benchmark::State& st) {
        for (int n = 1; n <= frames; ++n) recorded_frame(n);
        for (auto _ : st) {
            kit::replay_game_started();
            kit::replay_game_ended();
        }
    });
}

BENCHMARK(BM_BusyFrame)->ArgName("recording")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordingAlone)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_KeepGame)->ArgName("minutes")->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
