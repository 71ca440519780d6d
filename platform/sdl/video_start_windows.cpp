// SDL's video start on Windows: as SDL does it.
#include <SDL2/SDL.h>

#include "sdl/sdl_backend.h"

namespace kit::detail {

bool init_video_subsystem() {
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace kit::detail
