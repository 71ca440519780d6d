// The kit's main(): the program's own folder becomes the working directory, the sound starts,
// and the game runs; returning from the game ends the program like end_program.
#include <SDL2/SDL_hints.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "kit/app.h"

int main() {
    char path[PATH_MAX];
    if (realpath("/proc/self/exe", path)) {
        std::string folder(path);
        folder.erase(folder.rfind('/') + 1);
        if (chdir(folder.c_str()) != 0) std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
    }
    // SDL would turn Ctrl+C into a close request, which the games ignore: keep the default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    kit::detail::start_sound(true);
    game_main();
    kit::end_program();
}
