// The millisecond clock and delay.
#include <time.h>

#include "backend.h"
#include "sdl/sdl_backend.h"

namespace kit::backend {

int millisecs() {
    timespec ts;
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    return int(uint32_t(ms));  // wraps every 49.7 days
}

void delay(int ms) {
    if (ms > 0) detail::sleep_until_ns(detail::monotonic_ns() + int64_t(ms) * 1000000);
}

}  // namespace kit::backend
