// The millisecond clock, as the backend keeps it.
#include "kit/clock.h"

#include "backend.h"

namespace kit {

int millisecs() {
    return backend::millisecs();
}

void delay(int ms) {
    backend::delay(ms);
}

}  // namespace kit
