// SDL's video start on Linux.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "sdl/sdl_backend.h"

namespace kit::detail {

// Without the locale's compose table: on X, SDL opens an input method for
// text entry, and Xlib then parses the whole table of compose sequences (thousands of lines, the
// larger part of the start's CPU). The games read keys, never text, so an empty table is named
// for the start; the player's own setting is back in the environment afterwards.
bool init_video_subsystem() {
    const char* kName = "XCOMPOSEFILE";
    const char* before = std::getenv(kName);
    const std::string kept = before ? before : "";
    setenv(kName, "/dev/null", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (before)
        setenv(kName, kept.c_str(), 1);
    else
        unsetenv(kName);
    return started;
}

}  // namespace kit::detail
