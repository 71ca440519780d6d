// On Linux the window's icon is the picture the kit hands SDL: a program has no icon of its own.
#include "sdl/sdl_backend.h"

namespace kit::detail {

bool own_window_icon(SDL_Window* /*window*/) {
    return false;
}

}  // namespace kit::detail
