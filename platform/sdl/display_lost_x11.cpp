// A window system that goes away under the program (the X server ended, the player logged out)
// ends it through the kit's normal end, so the exit functions still run and a score is kept.
// Xlib's own answer to a lost connection is exit(1) on the spot, past every exit function.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "backend.h"
#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

bool lost = false;

// Xlib's handler of a lost connection; it must not return, or Xlib ends the program itself.
// Display* is opaque here, so the kit needs no X headers nor a link to libX11.
[[noreturn]] int connection_lost(void* /*display*/) {
    lost = true;
    const char* name = std::getenv("DISPLAY");
    end_at_once(backend::program_name() + ": the connection to the display" + (name ? " " : "") +
                (name ? name : "") + " was lost");
}

}  // namespace

void watch_display() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    // SDL has loaded libX11 by now; it is not loaded a second time.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using IOErrorHandler = int (*)(void*);
    using SetIOErrorHandler = IOErrorHandler (*)(IOErrorHandler);
    if (auto set = reinterpret_cast<SetIOErrorHandler>(::dlsym(x11, "XSetIOErrorHandler")))
        set(connection_lost);
    ::dlclose(x11);
}

bool display_lost() {
    return lost;
}

}  // namespace kit::detail
