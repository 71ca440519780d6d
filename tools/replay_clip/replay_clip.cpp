// A replay's clip: the command line, the rerun that shows its frames, and the GIF put in place.
#include "replay_clip.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/replay.h"
#include "gif_clip.h"
#include "kit/headless.h"
#include "kit/window.h"
#include "replay/replay_runner.h"

namespace {

constexpr const char* kUsage =
    "usage: replay-clip FILE [--from S] [--to S] [--scale 1|2] -o OUT.gif";

// Seconds of play as a frame number, 60 a second; a time past any game's is the last frame.
bool read_seconds(const char* name, const char* text, int* frame, std::string* why) {
    char* end = nullptr;
    errno = 0;
    double seconds = std::strtod(text, &end);
    // The negated comparison also refuses NaN. strtod skips leading spaces by itself, so they are
    // looked for here, and a number too large for a double comes back infinite.
    if (*text == '\0' || *end != '\0' || !(seconds >= 0) || std::isinf(seconds) ||
        std::isspace(static_cast<unsigned char>(*text))) {
        *why = std::string("replay-clip: ") + name +
               " wants seconds of play (such as 12.5), not '" + text + "'";
        return false;
    }
    // 12.5 becomes frame 750, and 0.01 rounds up to frame 1. The limit is tested before the cast,
    // as a double outside the range of int has no defined conversion.
    double frames = std::round(seconds * 60);
    *frame = frames >= double(INT_MAX) ? INT_MAX : int(frames);
    return true;
}

}  // namespace

bool read_clip_options(int argc, const char* const* argv, ClipOptions* options, std::string* why) {
    *options = ClipOptions{};
    bool have_out = false, have_to = false;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--from" || arg == "--to" || arg == "--scale" || arg == "-o";
        // Checked once for all options with a value, so that each ++i below stays inside argv.
        if (valued && i + 1 >= argc) {
            *why = "replay-clip: " + arg + " needs a value";
            return false;
        }
        if (arg == "--from") {
            if (!read_seconds("--from", argv[++i], &options->from, why)) return false;
        } else if (arg == "--to") {
            if (!read_seconds("--to", argv[++i], &options->to, why)) return false;
            have_to = true;
        } else if (arg == "--scale") {
            const std::string scale = argv[++i];
            if (scale != "1" && scale != "2") {
                *why = "replay-clip: --scale is 1 or 2, not '" + scale + "'";
                return false;
            }
            options->scale = scale[0] - '0';
        } else if (arg == "-o") {
            options->out = argv[++i];
            // A lone "-" does not count as an option and is taken as the replay's name.
            have_out = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            *why = "replay-clip: no option " + arg + "\n" + kUsage;
            return false;
        } else {
            options->replay = arg;
            ++files;
        }
    }
    // Exactly one replay is wanted; an option given twice is no error, and its last value holds.
    if (files != 1 || !have_out || options->out.empty() || options->replay.empty()) {
        *why = kUsage;
        return false;
    }
    // Compared in frames, after rounding, so two times that fall on the same frame are refused.
    // Without --to, a start past the end is reported only after the rerun.
    if (have_to && options->to <= options->from) {
        *why = "replay-clip: --to " + kit::detail::replay_time(options->to) +
               " is not after --from " + kit::detail::replay_time(options->from);
        return false;
    }
    return true;
}

ClipResult clip_replay(int (*main)(), const ClipOptions& options, const std::string& data_folder) {
    namespace fs = std::filesystem;
    namespace hl = kit::headless;
    const auto started = std::chrono::steady_clock::now();
    ClipResult result;
    const std::string& out = options.out;
    std::error_code error;
    // Found out before the rerun, which would otherwise be played for nothing.
    if (fs::is_directory(out, error)) {
        result.line = "replay-clip: cannot write " + out + ": it is a folder";
        return result;
    }
    // Beside the GIF, so that the rename that puts it in place stays on one file system.
    const std::string part = out + "." + std::to_string(getpid()) + ".part";
    int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        result.line = "replay-clip: cannot write " + out + ": " + std::strerror(errno);
        return result;
    }

    GifClip clip;
    // Also tells who owns fd: this function until clip.open is called, the clip after that.
    bool opened = false;
    std::string failed;  // why the GIF could not be written
    // Raised at the start of each call of the hook, so the kept game's first frame is 0.
    int game_frame = -1, taken = 0;
    std::vector<uint32_t> pixels;
    bool stopped = false;
    ReplayRun run = rerun_replay(main, options.replay, data_folder, [&](int /*frame*/) {
        // Every frame of the kept game comes here in turn, its first first.
        ++game_frame;
        // After a failure or the last wanted frame, further calls leave the clip as it is.
        if (game_frame < options.from || !failed.empty() || stopped) return;
        // Counted from the start of the clip: from frame 61 it takes 61, 63, 65.
        if ((game_frame - options.from) % 2 == 0) {
            pixels = hl::presented_frame();
            const int width = kit::graphics_width(), height = kit::graphics_height();
            // The size of the picture is known only once a frame is there, so the clip is opened
            // at the first one taken.
            if (!opened) {
                opened = true;
                result.width = width * options.scale;
                result.height = height * options.scale;
                if (!clip.open(fd, width, height, options.scale, &failed)) return hl::stop();
            }
            if (pixels.size() != size_t(width) * size_t(height) ||
                result.width != width * options.scale) {
                failed = "the game's frames change size";
                return hl::stop();
            }
            // Three pictures last 3 + 3 + 4 = 10 hundredths of a second, the time of the six game
            // frames they stand for.
            if (!clip.add(pixels.data(), taken % 3 == 2 ? 4 : 3, &failed)) return hl::stop();
            ++taken;
        }
        // The end is exclusive: from 0 to 60 takes frames 0 to 58, 30 pictures, and stops at 59.
        if (game_frame + 1 >= options.to) {
            stopped = true;
            hl::stop();
        }
    });
    // Removes the partial file and leaves an existing GIF untouched. An opened clip closes the
    // descriptor itself, and the size set at opening is taken back.
    auto give_up = [&](const std::string& line) {
        if (!opened) close(fd);
        unlink(part.c_str());
        result.line = line;
        result.width = result.height = 0;
        return result;
    };
    // Asked first, because a failed write also stops the rerun, and the run's own line would then
    // hide the cause.
    if (!failed.empty()) return give_up("replay-clip: cannot write " + out + ": " + failed);
    // A rerun stopped at --to did not play to the replay's end and has no verdict to give; one
    // that was not stopped must match.
    if (!stopped && !run.matches) return give_up(run.line);
    // Every frame of the kept game was counted even before --from, so game_frame + 1 is its
    // length.
    if (taken == 0)
        return give_up("replay-clip: --from " + kit::detail::replay_time(options.from) +
                       " is past the end of the replay, at " +
                       kit::detail::replay_time(game_frame + 1));
    // The file has to be complete and closed before the rename, which replaces an older GIF in one
    // step.
    if (!clip.finish(&failed)) return give_up("replay-clip: cannot write " + out + ": " + failed);
    if (std::rename(part.c_str(), out.c_str()) != 0)
        return give_up("replay-clip: cannot write " + out + ": " + std::strerror(errno));

    result.written = true;
    result.frames = clip.frames();
    result.quantised = clip.quantised();
    result.global_palette = clip.global_palette();
    result.exact = clip.exact();
    result.bytes = (long long)fs::file_size(out, error);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Each picture stands for two game frames: 30 pictures are 60 frames, one second of play. It
    // is above zero here, as taken is, so the rate below can divide by it.
    const int span = taken * 2;
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: %d frames, %s of play from %s, %d x %d, %lld bytes (%.0f KB a second), "
                  "%s, %d of them quantised; %.2f s",
                  out.c_str(), result.frames, kit::detail::replay_time(span).c_str(),
                  kit::detail::replay_time(options.from).c_str(), result.width, result.height,
                  result.bytes, double(result.bytes) / 1024 / (span / 60.0),
                  result.global_palette ? "one palette" : "a palette per frame", result.quantised,
                  result.seconds);
    result.line = line;
    return result;
}
