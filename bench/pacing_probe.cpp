// Measures the real SDL backend's frame pacing: 600 presents of a 640 x 512 window, then the
// mean frame interval, its spread and the frame rate. Run it under `xvfb-run -a` without a display.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "kit/app.h"
#include "kit/draw.h"
#include "kit/window.h"

namespace {

double now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Mean frame interval, its spread and the frame rate over the presents from `first` on.
void report(const char* what, const std::vector<double>& stamps, size_t first) {
    std::vector<double> intervals;
    for (size_t i = first + 1; i < stamps.size(); ++i)
        intervals.push_back(stamps[i] - stamps[i - 1]);
    double sum = 0;
    for (double d : intervals) sum += d;
    double mean = sum / intervals.size(), var = 0;
    for (double d : intervals) var += (d - mean) * (d - mean);
    auto [lo, hi] = std::minmax_element(intervals.begin(), intervals.end());
    std::printf("%-15s mean interval %.3f ms  spread (sd) %.3f ms  min %.2f  max %.2f  fps %.3f\n",
                what, mean, std::sqrt(var / intervals.size()), *lo, *hi, 1000 / mean);
}

}  // namespace

int game_main() {
    constexpr int FRAMES = 600;
    if (!kit::open_graphics(640, 512, 0, 60, 1)) kit::stop_with_message("cannot open a window");
    std::vector<double> stamps;
    stamps.push_back(now_ms());
    for (int frame = 0; frame < FRAMES; ++frame) {
        // A little drawing each frame, as a game would do.
        kit::set_cls_color(0, 0, frame % 64);
        kit::cls();
        kit::set_color(255, 255, 255);
        kit::draw_text("pacing probe", 8 + frame % 500, 240);
        kit::present();
        stamps.push_back(now_ms());
    }
    report("all 600 frames", stamps, 0);
    // Window start-up makes the first frames late; from the second second on, the steady state.
    report("frames 60..600", stamps, 60);
    kit::end_program();
}
