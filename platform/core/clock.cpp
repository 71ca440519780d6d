// The millisecond clock, as the backend keeps it.
#include "kit/clock.h"

#include "backend.h"
#include "core/replay.h"

namespace kit {

int millisecs() {
    return detail::replay_clock(backend::millisecs());
}

void delay(int ms) {
    backend::delay(ms);
}

}  // namespace kit
