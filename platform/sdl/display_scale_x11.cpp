// On X the DPI SDL reports comes from the screen's physical size, not from a scale the player
// chose, so every display counts as unscaled and a window opens at the frame's own size.
#include "sdl/sdl_backend.h"

namespace kit::detail {

int display_scale_percent(int /*display*/) {
    return 100;
}

}  // namespace kit::detail
