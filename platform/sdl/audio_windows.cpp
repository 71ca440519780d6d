// The sound device's system side on Windows: its drivers print nothing, and Windows has a sound
// device wherever it has an audio endpoint, so one that cannot be opened is worth a line.
#include "sdl/sdl_backend.h"

namespace kit::detail {

void hold_driver_messages(bool) {}

const char* driver_said() {
    return "";
}

bool sound_hardware_present() {
    return true;
}

}  // namespace kit::detail
