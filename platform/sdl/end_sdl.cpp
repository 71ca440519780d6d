// Ending the program, and showing the message of one that stops.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "kit/window.h"
#include "sdl/sdl_backend.h"

namespace kit::backend {

void show_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // A message box only where a display exists; stderr alone otherwise.
    if (detail::video_ready() && SDL_GetNumVideoDisplays() > 0)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, app_title().c_str(), text.c_str(),
                                 detail::sdl_window());
}

void exit_program(int code) {
    if (!detail::display_lost()) SDL_Quit();
    std::exit(code);
}

}  // namespace kit::backend
