// The present path's probe, run 50 times while the sound device's thread is running as in a
// game: each run must answer and end well inside the probe's 10 s limit. A probe that inherited
// a lock held by another thread of the game would hang until that limit instead.
#include <dirent.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sdl/sdl_backend.h"

namespace {

constexpr int kRuns = 50;
constexpr long kWellInsideMs = 5000;

long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

int threads() {
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Says why on stderr and fails; the kit's own stop would show a message box.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "FAIL %s\n", why.c_str());
    std::exit(1);
}

}  // namespace

int game_main() {
    // The kit's main() has started the sound before the game: SDL's device thread runs.
    if (threads() < 2) fail("no sound thread runs beside the game");
    std::string first;
    long slowest = 0;
    for (int run = 0; run < kRuns; ++run) {
        const long start = now_ms();
        if (!kit::detail::spawn_gl_probe()) fail("the probe did not start");
        const std::string answer = kit::detail::gl_probe_answer();
        const long took = now_ms() - start;
        if (run == 0) first = answer;
        if (took > slowest) slowest = took;
        if (took > kWellInsideMs) {
            std::printf("probe %d took %ld ms\n", run + 1, took);
            fail("a probe hung beside the sound thread");
        }
        if (answer != first) fail("the probe's answers differ: " + answer);
    }
    if (waitpid(-1, nullptr, WNOHANG) != -1 || errno != ECHILD) fail("a probe was left behind");
    std::printf("%d probes beside the sound thread, the slowest %ld ms, OpenGL: %s\n", kRuns,
                slowest, first.empty() ? "none" : first.c_str());
    return 0;
}
