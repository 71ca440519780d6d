// The clocks: the game's milliseconds since the machine started, and the monotonic nanoseconds
// the frame schedule and delays sleep on.
#include <time.h>

#include <cerrno>

#include "backend.h"
#include "sdl/sdl_backend.h"

namespace kit {

namespace detail {

int64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleep_until_ns(int64_t when) {
    timespec ts{time_t(when / 1000000000), long(when % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace detail

namespace backend {

int millisecs() {
    timespec ts;
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    return int(uint32_t(ms));  // wraps every 49.7 days
}

void delay(int ms) {
    if (ms > 0) detail::sleep_until_ns(detail::monotonic_ns() + int64_t(ms) * 1000000);
}

}  // namespace backend

}  // namespace kit
