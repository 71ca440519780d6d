/*
 * Runs a game's main headlessly, calls the registered hooks as frames are presented, then compares
 * the outcome with the expected one. While the game plays, run() notes the last presented frame
 * and which frames with their own hooks were reached. find_problems() turns these and the result
 * into text, and any text triggers went_otherwise().
 */
#include "game_run.h"

#include <set>

namespace hl = kit::headless;

GameRun::GameRun(int (*main)(), std::string folder) : main_(main), folder_(std::move(folder)) {}

hl::RunResult GameRun::run(int max_frames) {
    // Copies, so a hook that calls at() or each_frame() mid-run cannot alter the map being walked
    // or the function being executed.
    auto hooks = hooks_;
    auto each_frame = each_frame_;
    int last_presented = -1;
    std::set<int> hooked;  // the frames with hooks of their own that were presented
    hl::on_present([&](int frame) {
        last_presented = frame;
        if (each_frame) each_frame(frame);
        auto it = hooks.find(frame);
        if (it == hooks.end()) return;
        hooked.insert(frame);
        for (const auto& hook : it->second) hook();
    });
    hl::RunOptions options;
    options.folder = folder_;
    options.max_frames = max_frames;
    options.clock_start = clock_start;
    options.sound_device = sound_device;
    auto result = hl::run(main_, options);
    problems_ = find_problems(result, max_frames, last_presented, hooked);
    if (!problems_.empty()) went_otherwise();
    return result;
}

std::string GameRun::find_problems(const hl::RunResult& result, int max_frames, int last_presented,
                                   const std::set<int>& hooked) const {
    // may_end_ excuses an early end only under Ends::Never.
    bool fine_end = ends_ == Ends::Never && result.ended && may_end_ && may_end_(result);
    std::string out;
    std::string frames = std::to_string(result.frames);
    if (result.ended && ends_ != Ends::ByItself && !fine_end) {
        out += "\n  it ended after " + frames + " frames with exit code " +
               std::to_string(result.exit_code);
        if (!result.message.empty()) out += " and the message \"" + result.message + "\"";
    }
    if (!result.ended && ends_ == Ends::ByItself) out += "\n  it was to end by itself but did not";
    if (!result.ended && result.frames != max_frames && ends_ != Ends::WhenHooked) {
        out += "\n  it stopped after " + frames + " of " + std::to_string(max_frames) +
               " frames, waiting for a key the script never gives";
    }
    // Frames count from 0: a run of 346 frames passes only if frame 345 was the last presented.
    if (!result.ended && ends_ == Ends::WhenHooked && last_presented != result.frames - 1)
        out += "\n  it stopped after " + frames + " frames, but not from a hook";
    // Applies whatever ends_ is, so even an accepted early end is reported if it skips a hooked
    // frame.
    for (const auto& [frame, hooks] : hooks_) {
        if (!hooked.count(frame)) {
            out += "\n  frame " + std::to_string(frame) +
                   " was never presented, so its hook never ran";
        }
    }
    return out;
}
