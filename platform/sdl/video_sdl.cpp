// Starting SDL's video: a real display or nothing. SDL would otherwise fall back to its
// "offscreen" driver when no display is reachable (over SSH, say), and the game would run unseen
// for ever; the stand-in drivers are used only when the player names one in SDL_VIDEODRIVER.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

int state = 0;  // 0 not tried yet, 1 started, -1 failed
std::string failure;

bool stand_in(const char* driver) {
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "evdev") == 0;
}

bool set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Whether libwayland can look for a compositor at all: WAYLAND_DISPLAY names its socket by an
// absolute path, or by a name in XDG_RUNTIME_DIR, which must then be absolute. Without either
// it prints "XDG_RUNTIME_DIR is invalid" on its own and fails; the driver is not tried then, so
// the only line a player sees is the kit's own saying why no window opened.
bool wayland_can_connect() {
    const char* socket = std::getenv("WAYLAND_DISPLAY");
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return (socket && socket[0] == '/') || (runtime && runtime[0] == '/');
}

}  // namespace

// Connects this process to the display; false, with the cause in failure, when none is reached.
bool start_video() {
    if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked && *asked) {
        if (init_video_subsystem()) return true;
        failure = std::string("the video driver \"") + asked + "\" did not start (" +
                  SDL_GetError() + ")";
        return false;
    }
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || stand_in(driver)) continue;
        if (std::strcmp(driver, "wayland") == 0 && !wayland_can_connect()) {
            tried += std::string(tried.empty() ? "" : "; ") + "wayland: no XDG_RUNTIME_DIR";
            continue;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (init_video_subsystem()) return true;
        tried += std::string(tried.empty() ? "" : "; ") + driver + ": " + SDL_GetError();
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, nullptr);
    failure = set("DISPLAY") || set("WAYLAND_DISPLAY")
                  ? "the display could not be reached"
                  : "there is no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (!tried.empty()) failure += " [" + tried + "]";
    return false;
}

bool video_ready() {
    if (state != 0) return state > 0;
    start_gl_probe();  // before this process holds a connection of its own
    state = start_video() ? 1 : -1;
    if (state > 0) watch_display();
    return state > 0;
}

const std::string& video_failure() {
    return failure;
}

}  // namespace kit::detail
