// Shared parts of the soak runs: the frame count, memory readings and the summary line.
#pragma once
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>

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

// The keys a soak player has planned. The test backend keeps every key change it was given for
// the whole run, so over an hour its script would grow without end; this one drops what has
// been applied and hands the backend only what is still to come.
class Script {
  public:
    void press(int frame, int key) { changes_.emplace(frame, std::make_pair(key, true)); }
    void release(int frame, int key) { changes_.emplace(frame, std::make_pair(key, false)); }
    void tap(int frame, int key) { press(frame, key), release(frame, key); }
    void hold(int frame, int key, int frames) { press(frame, key), release(frame + frames, key); }

    // Called from the present hook: forget frames up to the one just presented, then give the
    // backend the rest.
    void hand_over(int presented) {
        changes_.erase(changes_.begin(), changes_.upper_bound(presented));
        kit::headless::clear_script();
        for (const auto& [frame, change] : changes_) {
            if (change.second) {
                kit::headless::press(frame, change.first);
            } else {
                kit::headless::release(frame, change.first);
            }
        }
    }

  private:
    std::multimap<int, std::pair<int, bool>> changes_;
};

// Heap allowed to come on top of the first minute's peak: room for allocator slack, no more.
constexpr long long heap_slack = 2 << 20;

}  // namespace soak
