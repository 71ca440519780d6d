// The kit's main(): the program's own folder becomes the working directory, the sound starts,
// and the game runs; returning from the game ends the program like end_program. A run as the
// present path's probe (present_choice_x11.cpp) only answers it.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_stdinc.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "kit/app.h"
#include "sdl/sdl_backend.h"
#ifdef _WIN32
#include "windows/messages_windows.h"
#endif

namespace {

// The folder of the executable itself, whatever the folder the program was started from.
void enter_program_folder() {
    char* found = SDL_GetBasePath();
    if (!found) return;
    const std::string folder = found;
    SDL_free(found);
    if (!kit::detail::enter_folder(folder))
        std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    kit::detail::answer_gl_probe_if_asked(argc, argv);
#ifdef _WIN32
    kit::detail::start_log();  // no console: the messages would be lost
#endif
    enter_program_folder();
    // SDL would turn Ctrl+C into a close request, which the games ignore: keep the default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    kit::detail::start_sound(true);
    kit::detail::keep_comfort_settings();
    game_main();
    kit::end_program();
}
