// How a headless run that a test scripted must come out, and what went otherwise in one that
// did not: a scenario that did not happen checks nothing, so its test must fail.
#pragma once
#include <string>

#include "kit/headless.h"

// How a scripted run must come out. A game that ended early, or stopped waiting for a key the
// script never gives, never reached the frames the test looks at.
enum class Ends {
    Never,      // all max_frames frames are presented with the game still running
    ByItself,   // the game ends itself, in whatever way; the test looks at the result
    WhenHooked  // the present hook stops the run (kit::headless::stop), or it runs out of frames
};

// What went otherwise than the test scripted, one line each; "" when the run went as scripted.
// last_hooked is the last frame the present hook saw (-1 for none).
inline std::string unscripted(const kit::headless::RunResult& result, int max_frames, Ends ends,
                              int last_hooked = -1) {
    std::string out;
    std::string frames = std::to_string(result.frames);
    if (result.ended && ends != Ends::ByItself) {
        out += "\n  it ended after " + frames + " frames with exit code " +
               std::to_string(result.exit_code);
        if (!result.message.empty()) out += " and the message \"" + result.message + "\"";
    }
    if (!result.ended && ends == Ends::ByItself) out += "\n  it was to end by itself but did not";
    if (!result.ended && result.frames != max_frames && ends != Ends::WhenHooked) {
        out += "\n  it stopped after " + frames + " of " + std::to_string(max_frames) +
               " frames, waiting for a key the script never gives";
    }
    if (!result.ended && ends == Ends::WhenHooked && last_hooked != result.frames - 1)
        out += "\n  it stopped after " + frames + " frames, but not from the present hook";
    return out;
}
