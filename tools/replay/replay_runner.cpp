// Reruns a replay in the headless backend: the kit plays it instead of a player.
#include "replay_runner.h"

#include <climits>
#include <filesystem>

#include "core/replay.h"

// Hands main and the replay to the headless kit, then reads the verdict from the kit's replay
// outcome rather than from the run's own result, which serves only for its message.
ReplayRun rerun_replay(int (*main)(), const std::string& path, const std::string& data_folder,
                       std::function<void(int frame)> hook) {
    namespace fs = std::filesystem;
    std::error_code error;
    // An absolute path names the same file whatever the working folder; if it cannot be made, path
    // is used as given.
    const fs::path whole = fs::absolute(path, error);
    if (hook) kit::headless::on_present(hook);
    kit::headless::RunOptions options;
    options.replay = error ? path : whole.string();
    options.replay_frames = bool(hook);
    options.folder = data_folder;
    options.max_frames = INT_MAX;
    options.sound_device = false;
    kit::headless::RunResult result = kit::headless::run(main, options);
    const kit::detail::ReplayOutcome& outcome = kit::detail::replay_outcome();
    ReplayRun run;
    run.ran = outcome.finished;
    run.matches = outcome.finished && outcome.matches;
    run.frames = outcome.frames;
    run.run_frames = outcome.run_frames;
    // With 500 frames run and 380 in the kept game, the kept game starts at frame 120.
    run.game_start = outcome.run_frames - outcome.frames;
    run.line = outcome.finished          ? outcome.line
               : !result.message.empty() ? result.message
                                         : "the replay " + path + " ended without reaching its end";
    return run;
}
