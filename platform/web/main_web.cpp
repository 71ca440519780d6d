// The kit's main() in a page. The game's data files are packed with the page and appear as the
// folder /game, which becomes the working directory; like an installed game's folder it cannot
// be written. What the game keeps goes to the saved folder (storage_web.cpp).
//
// A page opened with a replay in its address (#replay=..., the "Copy replay link" link, or a
// replay file dropped on the page) plays that replay instead of a player: kit-replays.js decodes it
// as the page loads, and it is written here to a folder of its own, outside the saved folder, for
// the kit to play (core/replay.h). A link that does not decode stops the program with a note
// saying so, as the kit's own notes on a replay that cannot be played do.
#include <emscripten/emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backend.h"
#include "core/replay.h"
#include "kit/app.h"
#include "web/web_backend.h"

namespace {

constexpr const char* game_folder = "/game";  // where the build packs the data files

// clang-format off
// The replay the page's address holds (Module.kitWatch, begun by kit-replays.js), once decoded:
// written as folder/NAME, and its path given back (to be freed); or "!" and why it cannot be
// played; or nothing (0) when the page is to play its game.
// (Debian's emscripten names its copy of a string to the heap allocateUTF8; later ones,
// stringToNewUTF8.)
EM_ASYNC_JS(char*, kit_web_watched_replay, (const char* folder), {
    if (!Module.kitWatch) return 0;
    const watched = await Module.kitWatch;
    const copy = typeof stringToNewUTF8 === 'function' ? stringToNewUTF8 : allocateUTF8;
    if (watched.error) return copy('!' + watched.error);
    const path = UTF8ToString(folder) + '/' + watched.name;
    FS.mkdirTree(UTF8ToString(folder));
    FS.writeFile(path, watched.bytes);
    return copy(path);
});
// clang-format on

// The replay this run plays instead of a player, if the page holds one.
void watch_replay_of_page() {
    char* found = kit_web_watched_replay("/replays");
    if (!found) return;
    const std::string what = found;
    std::free(found);
    if (!what.empty() && what[0] == '!') kit::stop_with_message(what.substr(1));
    kit::detail::play_replay(what, kit::detail::ReplayShow::Window);
}

}  // namespace

int main() {
    kit::detail::web_listen_for_keys();
    if (chdir(game_folder) != 0) std::fprintf(stderr, "cannot enter %s\n", game_folder);
    chmod(game_folder, 0555);
    kit::detail::web_mount_saves();
    watch_replay_of_page();
    kit::detail::start_sound(true);
    kit::detail::keep_comfort_settings();
    game_main();
    kit::end_program();
}
