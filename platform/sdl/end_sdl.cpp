// Ending the program, and showing the message of one that stops.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "kit/window.h"
#include "sdl/sdl_backend.h"
#ifdef _WIN32
#include "windows/messages_windows.h"
#endif

namespace kit::backend {

void replay_kept(const std::string& /*path*/) {}

void show_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    // A message box only where a display exists; stderr alone otherwise.
    if (detail::video_ready() && SDL_GetNumVideoDisplays() > 0)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, app_title().c_str(), text.c_str(),
                                 detail::sdl_window());
}

void exit_program(int code) {
#ifdef _WIN32
    // A player sees no stderr on Windows: a file that was not kept is told here, once.
    const std::string unkept = detail::first_unkept();
    if (!unkept.empty() && !detail::display_lost() && detail::video_ready()) {
        std::string text = app_title() + " could not keep a file: " + unkept + ".";
        if (!detail::log_path().empty())
            text += "\nIts messages are in " + detail::log_path() + ".";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, app_title().c_str(), text.c_str(),
                                 detail::sdl_window());
    }
#endif
    if (!detail::display_lost()) SDL_Quit();
    std::exit(code);
}

}  // namespace kit::backend
