// A window system that goes away under the program (the X server ended, the player logged out)
// ends it through the kit's normal end, so the exit functions still run and a score is kept;
// so does the game's window destroyed by another client, as the close box ends it. Xlib's own
// answer to both is exit(1) on the spot, past every exit function and with the sound thread
// still mixing while exit takes memory down.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "core/internal.h"
#include "sdl/sdl_backend.h"

// Last: the X headers define names (None, Status ...) that the kit's own headers use.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace kit::detail {

namespace {

bool lost = false;
bool window_gone = false;
XErrorHandler earlier_handler = nullptr;  // SDL's, which hands on to Xlib's

// Xlib's handler of a lost connection; it must not return, or Xlib ends the program itself.
[[noreturn]] int connection_lost(Display* /*display*/) {
    lost = true;
    const char* name = std::getenv("DISPLAY");
    end_at_once(backend::program_name() + ": the connection to the display" + (name ? " " : "") +
                (name ? name : "") + " was lost");
}

// The X window of the game's window; 0 before it is open. SDL answers from what it holds,
// without a request to the server, so this may be asked from within Xlib's error handler.
Window game_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Window* window = sdl_window();
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// Xlib's handler of an error the server reports for a request. One about the game's window is
// that window destroyed by another client: the program ends at the next frame as the close box
// ends it, and the errors of what SDL still asks of the window until then are let pass. Any
// other is a fault of the program, answered as before by SDL's handler (it restores the
// screen's mode) and then Xlib's (the error printed, exit(1)); the exit functions run and the
// sound closes first, so the score is kept and nothing mixes while exit takes memory down.
int protocol_error(Display* display, XErrorEvent* error) {
    if (window_gone || (error->resourceid != 0 && error->resourceid == game_window())) {
        if (!window_gone) request_close();
        window_gone = true;
        return 0;
    }
    run_exit_functions();
    stop_sound();
    lost = true;  // SDL_Quit is left out: the program is inside Xlib
    if (earlier_handler) earlier_handler(display, error);
    backend::exit_program(1);
}

}  // namespace

void watch_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL has loaded libX11 by now; it is not loaded a second time, nor linked to the kit.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
    using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(x11, "XSetIOErrorHandler")))
        set(connection_lost);
    // Installed after SDL's, which it hands on to; SDL's own short-lived handlers around single
    // requests put it back when they are done.
    if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"))) {
        XErrorHandler earlier = set(protocol_error);
        if (earlier != protocol_error) earlier_handler = earlier;
    }
    ::dlclose(x11);
}

// SDL_Quit would destroy a window that is gone, and Xlib's own handler, back by then, would
// answer the error with exit(1).
bool display_lost() {
    return lost || window_gone;
}

}  // namespace kit::detail
