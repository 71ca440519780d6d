// A program on the real SDL backend that presents without ever opening a window: every present
// must still wait for its slot, so 31 presents take at least 30 slots of 16 ms.
#include <time.h>

#include <cstdio>

#include "kit/app.h"
#include "kit/window.h"

int game_main() {
    timespec start{}, end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 0; i < 31; ++i) kit::present();
    clock_gettime(CLOCK_MONOTONIC, &end);
    long ms = (end.tv_sec - start.tv_sec) * 1000 + (end.tv_nsec - start.tv_nsec) / 1000000;
    std::printf("31 presents without a window took %ld ms\n", ms);
    if (ms < 30 * 16) kit::stop_with_message("present() did not wait for its slots");
    return 0;
}
