// The scale a Windows player set for a display (Settings, Display, Scale): the program says it is
// aware of each monitor's DPI in its manifest, so Windows reports the monitor's own DPI, and 96
// DPI is 100 %.
#include <SDL2/SDL.h>

#include <cmath>

#include "sdl/sdl_backend.h"

namespace kit::detail {

int display_scale_percent(int display) {
    float diagonal = 0, across = 0, down = 0;
    if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &diagonal, &across, &down) != 0 || across <= 0)
        return 100;
    return static_cast<int>(std::lround(across * 100.0 / 96.0));
}

}  // namespace kit::detail
