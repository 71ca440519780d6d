// Shared parts of the soak runs: the frame count, memory readings and the summary line.
#pragma once
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kit/headless.h"

namespace soak {

constexpr int frames_per_minute = 3600;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif
#else
constexpr bool under_sanitizer = false;
#endif
// The sanitizers keep freed memory in quarantine, so heap figures say nothing under them.
constexpr bool heap_is_measurable = !under_sanitizer;

// SOAK_FRAMES sets the length (216000 is an hour of play); the default keeps CI quick.
// sanitized_default is for games whose frames cost many times more under the sanitizers.
inline int frames_to_play(int sanitized_default = 20000) {
    const char* text = std::getenv("SOAK_FRAMES");
    int frames = text ? std::atoi(text) : 0;
    if (frames > 0) return frames;
    return under_sanitizer ? sanitized_default : 20000;
}

// Peak resident memory of the process in KiB (VmHWM).
inline long peak_rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// Heap bytes in use (small blocks and mapped large ones), less the test backend's own record of
// sound calls, which grows with every sound played and is no part of the game.
inline long long heap_in_use() {
    const auto& events = kit::headless::sound_events();
    struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd) -
           static_cast<long long>(events.capacity() * sizeof(events[0]));
}

// Memory over a run: the heap's peak during the warm-up (the first minute, or the first quarter
// of a longer run) and after it, sampled once a second, and the peak resident size as the
// warm-up ends.
class Memory {
  public:
    explicit Memory(int frames) : measure_from_(std::max(frames_per_minute, frames / 4)) {}

    // From the present hook, with the number of the frame just presented.
    void sample(int frame) {
        if (frame % 60 == 0) {
            long long& peak = frame < measure_from_ ? warm_up_heap : later_heap;
            peak = std::max(peak, heap_in_use());
        }
        if (frame >= measure_from_ && !rss_after_warm_up) rss_after_warm_up = peak_rss_kib();
    }

    long long warm_up_heap = 0, later_heap = 0;  // bytes
    long rss_after_warm_up = 0;                  // KiB

  private:
    int measure_from_;
};

// Heap allowed to come on top of the first minute's peak: room for allocator slack, no more.
constexpr long long heap_slack = 2 << 20;

}  // namespace soak
