// The SDL window: events, the window keys (fullscreen and whole-number sizes), and present()
// paced by the 16, 17, 17 ms schedule.
#include <SDL2/SDL.h>
#include <time.h>

#include <bitset>
#include <cerrno>
#include <cstdio>

#include "platform/app.h"
#include "platform/core/backend.h"
#include "platform/core/frame_scale.h"
#include "platform/core/keymap.h"
#include "platform/core/pacer.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

namespace kit {

namespace {

SDL_Window* window = nullptr;
int width = 0, height = 0;
int window_factor = 1;  // the window is this whole multiple of the frame when not fullscreen
bool close_request = false;
detail::Pacer pacer(1000000);  // in nanoseconds

void close_window() {
    detail::screen_close();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
}

bool fullscreen() {
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN);
}

void toggle_fullscreen() {
    if (!window) return;
    SDL_SetWindowFullscreen(window, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    detail::screen_changed();
}

// F10: the next whole multiple of the frame that fits on the window's display, back to 1.
void next_window_size() {
    if (!window) return;
    if (fullscreen()) SDL_SetWindowFullscreen(window, 0);
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect room{0, 0, width, height};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &room) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        room.w -= left + right;
        room.h -= top + bottom;
    }
    window_factor = detail::next_window_factor(window_factor, width, height, room.w, room.h);
    SDL_SetWindowSize(window, width * window_factor, height * window_factor);
    int at = SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display);
    SDL_SetWindowPosition(window, at, at);
    detail::screen_changed();
}

// Keys physically down right now, by virtual-key number.
std::bitset<256> keys_down_now() {
    std::bitset<256> down;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int i = 0; state && i < count; ++i) {
        if (!state[i]) continue;
        auto scancode = static_cast<SDL_Scancode>(i);
        int code = detail::virtual_key(SDL_GetKeyFromScancode(scancode), scancode);
        if (code > 0 && code < 256) down[code] = true;
    }
    return down;
}

void window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
        case SDL_WINDOWEVENT_CLOSE:
            close_request = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            detail::keys_focus_changed();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // SDL has already read the keyboard as it is now; keys held through the change are
            // reported as presses right after this event and must not count.
            detail::keys_focus_changed(keys_down_now());
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            detail::screen_changed();
            break;
        default:
            break;
    }
}

void handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            close_request = true;
            break;
        case SDL_WINDOWEVENT:
            window_event(event.window);
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;
            int code = detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode);
            switch (detail::key_event(code, true)) {
                case detail::WindowKey::Fullscreen:
                    toggle_fullscreen();
                    break;
                case detail::WindowKey::NextSize:
                    next_window_size();
                    break;
                case detail::WindowKey::None:
                    break;
            }
            break;
        }
        case SDL_KEYUP:
            detail::key_event(detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode),
                              false);
            break;
        default:
            break;
    }
}

int64_t last_pump = 0;  // when drain_events last ran

void drain_events() {
    last_pump = detail::monotonic_ns();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

}  // namespace

namespace detail {

int64_t monotonic_ns() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleep_until_ns(int64_t when) {
    timespec ts{time_t(when / 1000000000), long(when % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Every key test pumps, so presses made while the game was busy count; but a frame tests keys
// a dozen times within microseconds, and each pump asks the window system (a system call or
// more). Tests within 1 ms of the last pump see the same events, so they are not asked again.
void pump_events() {
    if (monotonic_ns() - last_pump < 1000000) return;
    drain_events();
}

void app_title_changed() {
    if (window) SDL_SetWindowTitle(window, app_title().c_str());
}

SDL_Window* sdl_window() {
    return window;
}

}  // namespace detail

bool open_graphics(int w, int h, int /*depth*/, int /*hz*/, int /*flags*/) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    // Without a window the game would run unseen (or, unpaced, spin): it ends here instead.
    if (!detail::video_ready())
        stop_with_message(app_title() + ": no window could be opened: " + detail::video_failure());
    close_window();
    // Hidden until its picture path is set up, so a renderer that remakes the window shows
    // nothing twice.
    window = SDL_CreateWindow(app_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              w, h, SDL_WINDOW_HIDDEN);
    if (!window || !detail::screen_open(window, w, h)) {
        std::string why = SDL_GetError();
        close_window();
        stop_with_message(app_title() + ": no window could be opened: " + why);
    }
    SDL_ShowWindow(window);
    width = w;
    height = h;
    window_factor = 1;
    detail::allocate_back_buffer(w, h);
    pacer.start(detail::monotonic_ns());
    if (SDL_getenv("KIT_SHOW_PRESENT_PATH"))
        std::fprintf(stderr, "presenting through the %s\n", detail::screen_path());
    return true;
}

void present() {
    // The frame goes up before the wait, so only showing it is left for the slot. Every present
    // is paced, with or without a window, so a loop never spins.
    if (window) detail::screen_upload(back_buffer());
    detail::sleep_until_ns(pacer.next_slot(detail::monotonic_ns()));
    if (window) detail::screen_show();
    drain_events();
}

bool close_requested() {
    detail::pump_events();
    return close_request;
}

int graphics_width() {
    return width;
}
int graphics_height() {
    return height;
}

int wait_key() {
    flush_keys();
    if (!detail::video_ready()) return 0;
    while (true) {
        drain_events();
        if (int code = detail::take_lowest_hit()) return code;
        SDL_WaitEventTimeout(nullptr, 100);
    }
}

}  // namespace kit
