// The program in a page: its name, and its end: the kept files are written back, and the page
// shows that the game has ended, with the way to start it again.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "web/web_backend.h"

namespace kit::backend {

namespace {

// clang-format off
EM_JS(void, kit_web_page_message, (const char* text), {
    const message = UTF8ToString(text);
    if (Module.kitMessage) Module.kitMessage(message);
});

EM_JS(void, kit_web_page_ended, (int code), {
    if (Module.kitEnded) Module.kitEnded(code);
});
// clang-format on

}  // namespace

// The page's game: the folder of site/GAME/index.html.
std::string program_name() {
    const char* name =
        emscripten_run_script_string("location.pathname.split('/').slice(-2, -1)[0] || ''");
    return name ? name : "";
}

// A page is closed by the browser, not by signals: the kept files are written when it ends.
void catch_end_requests() {}

void show_message(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());  // the browser's console
    kit_web_page_message(text.c_str());
}

void exit_program(int code) {
    // The exit functions have saved what they keep: it reaches IndexedDB before the page says
    // the game has ended, so a reload finds it.
    detail::web_sync_saves();
    kit_web_page_ended(code);
    std::exit(code);
}

}  // namespace kit::backend
