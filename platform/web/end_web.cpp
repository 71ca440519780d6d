// The program in a page: its name, its kept replays and its end: the page offers each game's
// replay for sharing once it is kept, and shows that the game has ended, with the way to start it
// again. A page that is hidden may be discarded without another word (phones do), so what the
// exit functions save is saved each time it is hidden; leaving it ends the program, unless the
// browser keeps the page to show it again on Back (kit-web.js takes it from there).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "core/internal.h"
#include "web/web_backend.h"

namespace kit::backend {

namespace {

// clang-format off
// The replay as it is now: the page makes its link at once (pages/kit-replays.js, "Copy replay
// link"), so the file is read here, before the next game writes over it.
EM_JS(void, kit_web_replay_kept, (const char* path), {
    if (!Module.kitReplayKept) return;
    const name = UTF8ToString(path);
    try {
        Module.kitReplayKept(FS.readFile(name), name.slice(name.lastIndexOf('/') + 1));
    } catch (e) {
        console.warn('the kept replay cannot be read: ' + e);
    }
});

EM_JS(void, kit_web_page_message, (const char* text), {
    const message = UTF8ToString(text);
    if (Module.kitMessage) Module.kitMessage(message);
});

EM_JS(void, kit_web_page_ended, (int code), {
    if (Module.kitEnded) Module.kitEnded(code);
});

EM_JS(void, kit_web_listen_for_leaving, (), {
    const call = (fn) => {
        if (Module.kitExitCode === undefined) fn();  // not once the program has ended
    };
    document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') call(_kit_web_page_hidden);
    });
    // Kept in the back/forward cache (persisted), the page may come back: saved as when hidden.
    window.addEventListener('pagehide', (event) => {
        call(event.persisted ? _kit_web_page_hidden : _kit_web_page_leaving);
    });
});
// clang-format on

}  // namespace

// The page offers the last game's replay for sharing once it is kept (pages/kit-replays.js).
void replay_kept(const std::string& path) {
    kit_web_replay_kept(path.c_str());
}

// The page's game: the folder of site/GAME/index.html.
std::string program_name() {
    const char* name =
        emscripten_run_script_string("location.pathname.split('/').slice(-2, -1)[0] || ''");
    return name ? name : "";
}

// The page's own ends in place of signals. They come while the program sleeps in a wait, so the
// saves are made at once; the end itself follows at the next present, if the page lives on.
void catch_end_requests() {
    kit_web_listen_for_leaving();
}

void show_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());  // the browser's console
    kit_web_page_message(text.c_str());
}

// The page says that the game has ended once what it saved is on the disk.
void exit_program(int code) {
    detail::web_wait_for_saves();
    kit_web_page_ended(code);
    std::exit(code);
}

}  // namespace kit::backend

// Both run in the middle of the program's sleep, which is safe only because nothing they reach
// sleeps in turn (a save's fsync returns at once: the saved folder is kept in memory).
extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_page_hidden() {
    kit::detail::run_exit_functions_keeping_them();
}

extern "C" EMSCRIPTEN_KEEPALIVE void kit_web_page_leaving() {
    kit_web_page_hidden();
    kit::detail::request_end(0);
}
