// Ending the program: normally through the exit functions, or with a message.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/app.h"
#include "platform/core/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

namespace kit {

void end_program() {
    detail::run_exit_functions();
    detail::audio_shutdown();
    SDL_Quit();
    std::exit(0);
}

void stop_with_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // A message box only where a display exists; stderr alone otherwise.
    if (detail::video_ready() && SDL_GetNumVideoDisplays() > 0)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, app_title().c_str(), text.c_str(),
                                 detail::sdl_window());
    detail::audio_shutdown();
    SDL_Quit();
    std::exit(1);
}

}  // namespace kit
