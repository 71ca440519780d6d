// The kit's main(): the program's own folder becomes the working directory, the sound starts,
// and the game runs; returning from the game ends the program like end_program.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_stdinc.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include "windows/windows_text.h"
#else
#include <unistd.h>
#endif

#include "backend.h"
#include "kit/app.h"

namespace {

// The folder of the executable itself, whatever the folder the program was started from.
void enter_program_folder() {
    char* found = SDL_GetBasePath();
    if (!found) return;
    const std::string folder = found;
    SDL_free(found);
#ifdef _WIN32
    const bool entered = SetCurrentDirectoryW(kit::detail::wide(folder).c_str());
#else
    const bool entered = chdir(folder.c_str()) == 0;
#endif
    if (!entered) std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
}

}  // namespace

int main() {
    enter_program_folder();
    // SDL would turn Ctrl+C into a close request, which the games ignore: keep the default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    kit::detail::start_sound(true);
    game_main();
    kit::end_program();
}
