// The clocks on Windows: the game's milliseconds since the machine started, and the monotonic
// nanoseconds the frame schedule and delays sleep on. Windows' usual sleep wakes on a 15.6 ms
// tick, a whole frame late; a high-resolution waitable timer wakes within a millisecond, and
// where the system has none (before Windows 10 1803) the tick is made 1 ms long instead.
#include <windows.h>

#include <cstdint>

#include "backend.h"
#include "sdl/sdl_backend.h"

// Windows 10 1803's flag; older mingw-w64 headers lack it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kit {

namespace {

int64_t counter_frequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<int64_t>(f.QuadPart);
    }();
    return frequency;
}

// A timer of the calling thread's own, made at its first sleep.
HANDLE sleep_timer() {
    thread_local HANDLE timer = [] {
        HANDLE made = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
        if (made) return made;
        static const bool fine_tick = timeBeginPeriod(1) == TIMERR_NOERROR;
        (void)fine_tick;
        return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }();
    return timer;
}

}  // namespace

namespace detail {

int64_t monotonic_ns() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t f = counter_frequency();
    return now.QuadPart / f * 1000000000 + now.QuadPart % f * 1000000000 / f;
}

void sleep_until_ns(int64_t when) {
    HANDLE timer = sleep_timer();
    for (int64_t left = when - monotonic_ns(); left > 0; left = when - monotonic_ns()) {
        LARGE_INTEGER due;
        due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>((left + 999999) / 1000000));
            continue;
        }
        WaitForSingleObject(timer, INFINITE);
    }
}

}  // namespace detail

namespace backend {

// The system's millisecond count as the program started, carried on by the finer counter: the
// count itself moves in steps of the 15.6 ms tick.
int millisecs() {
    static const uint64_t start_ms = GetTickCount64();
    static const int64_t start_ns = detail::monotonic_ns();
    const uint64_t ms =
        start_ms + static_cast<uint64_t>(detail::monotonic_ns() - start_ns) / 1000000;
    return int(uint32_t(ms));  // wraps every 49.7 days
}

void delay(int ms) {
    if (ms > 0) detail::sleep_until_ns(detail::monotonic_ns() + int64_t(ms) * 1000000);
}

}  // namespace backend

}  // namespace kit
