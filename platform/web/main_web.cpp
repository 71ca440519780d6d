// The kit's main() in a page. The game's data files are packed with the page and appear as the
// folder /game, which becomes the working directory; like an installed game's folder it cannot
// be written. What the game keeps goes to the saved folder (storage_web.cpp).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "backend.h"
#include "kit/app.h"
#include "web/web_backend.h"

namespace {

constexpr const char* game_folder = "/game";  // where the build packs the data files

}  // namespace

int main() {
    kit::detail::web_listen_for_keys();
    if (chdir(game_folder) != 0) std::fprintf(stderr, "cannot enter %s\n", game_folder);
    chmod(game_folder, 0555);
    kit::detail::web_mount_saves();
    kit::detail::start_sound(true);
    kit::detail::keep_comfort_settings();
    game_main();
    kit::end_program();
}
