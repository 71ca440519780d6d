// The SDL window: events, the window keys (fullscreen and whole-number sizes), and present(),
// which shows the frame at once, then sleeps to the next slot of the 16, 17, 17 ms schedule.
#include <SDL2/SDL.h>

#include <bitset>
#include <cstdio>

#include "backend.h"
#include "core/frame_scale.h"
#include "core/pacer.h"
#include "sdl/keymap.h"
#include "sdl/sdl_backend.h"

namespace kit {

namespace {

SDL_Window* window = nullptr;
int width = 0, height = 0;
int window_factor = 1;         // the window is this whole multiple of the frame when not fullscreen
int window_scale = 100;        // the scale of the display the window is on, in percent
bool minimised = false;        // minimised or hidden by the window manager
bool unfocused = false;        // the keyboard focus went to another window and is not back yet
detail::Pacer pacer(1000000);  // in nanoseconds

// The last frame shown, so a window that changes while the game waits for a key (no presents
// come then) is painted again; it is the kit's back buffer, valid until the window is reopened.
const uint32_t* last_frame = nullptr;
bool changed_since_present = false;

void window_changed() {
    detail::screen_changed();
    changed_since_present = true;
}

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
    window_changed();
}

// The room for the window's picture on a display: its work area without the window's borders.
bool display_room(int display, SDL_Rect* room) {
    if (SDL_GetDisplayUsableBounds(display, room) != 0) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0) {
        room->w -= left + right;
        room->h -= top + bottom;
    }
    return true;
}

int window_display() {
    int display = SDL_GetWindowDisplayIndex(window);
    return display < 0 ? 0 : display;
}

void size_window(int factor, int display) {
    window_factor = factor;
    SDL_SetWindowSize(window, width * factor, height * factor);
    int at = SDL_WINDOWPOS_CENTERED_DISPLAY(display);
    SDL_SetWindowPosition(window, at, at);
}

// The size a window opens at on its display: the frame times the display's scale, rounded down
// to a whole factor that fits (twice the frame at 200 %).
void size_for_display() {
    const int display = window_display();
    window_scale = detail::display_scale_percent(display);
    int factor = 1;
    // Below 200 % the frame's own size is the answer, and the work area is not asked.
    SDL_Rect room{0, 0, width, height};
    if (window_scale >= 200 && display_room(display, &room))
        factor = detail::opening_factor(width, height, window_scale, room.w, room.h);
    if (factor != window_factor) size_window(factor, display);
}

// F10: the next whole multiple of the frame that fits on the window's display, back to 1.
void next_window_size() {
    if (!window) return;
    if (fullscreen()) SDL_SetWindowFullscreen(window, 0);
    const int display = window_display();
    SDL_Rect room{0, 0, width, height};
    if (!display_room(display, &room)) return;
    size_window(detail::next_window_factor(window_factor, width, height, room.w, room.h), display);
    window_changed();
}

// Moved onto a display of another scale: the window takes that display's opening size, so the
// picture stays a whole multiple of the frame and about as large to the eye. Between displays
// of one scale the player's F10 size is kept.
void display_changed() {
    if (!window || fullscreen()) return;
    if (detail::display_scale_percent(window_display()) == window_scale) return;
    size_for_display();
    window_changed();
}

// Keys physically down right now, by virtual-key number.
std::bitset<256> keys_down_now() {
    std::bitset<256> down = detail::keys_held_down(window);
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
            detail::request_close();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            unfocused = true;
            detail::keys_focus_changed();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            unfocused = false;
            // Keys held through the change come as presses after this event (modifiers at once,
            // other keys with X's autorepeat) and must not count.
            detail::keys_focus_changed(keys_down_now());
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimised = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised = false;
            break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            display_changed();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
            minimised = false;
            window_changed();
            break;
        default:
            break;
    }
}

void handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            detail::request_close();
            break;
        case SDL_WINDOWEVENT:
            window_event(event.window);
            break;
        case SDL_KEYDOWN: {
            if (event.key.repeat) break;
            int code = detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode);
            switch (detail::WindowKey key = detail::key_event(code, true)) {
                case detail::WindowKey::Fullscreen:
                    toggle_fullscreen();
                    break;
                case detail::WindowKey::NextSize:
                    next_window_size();
                    break;
                default:
                    detail::run_comfort_key(key);
                    break;
            }
            break;
        }
        case SDL_KEYUP:
            detail::key_event(detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode),
                              false);
            break;
        default:
            detail::gamepad_event(event);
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

// A minimised game, or one whose window lost the focus, is held here, inside present(): no
// frames, the sound paused, events still read so that a close or a kill ends the wait. It goes
// on as after a focus change (keys cleared) with a fresh frame schedule, so the time it waited is
// not caught up. A window that never had the focus (no window manager gives it) is not held.
void wait_while_away() {
    if (!minimised && !unfocused) return;
    detail::pause_sound_device(true);
    while ((minimised || unfocused) && !detail::end_requested()) {
        SDL_WaitEventTimeout(nullptr, 100);
        drain_events();
    }
    detail::pause_sound_device(false);
    detail::keys_focus_changed(keys_down_now());
    pacer.start(detail::monotonic_ns());
    window_changed();
}

}  // namespace

namespace detail {

SDL_Window* sdl_window() {
    return window;
}

}  // namespace detail

namespace backend {

std::string open_window(int w, int h, const std::string& title) {
    if (!detail::video_ready()) return detail::video_failure();
    close_window();
    last_frame = nullptr;
    // Hidden until its picture path is set up, so a renderer that remakes the window shows
    // nothing twice. Resizable, never below the frame, so that the window manager may maximise,
    // tile or fullscreen it: the picture is scaled to whatever size it is given.
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    width = w;
    height = h;
    window_factor = 1;
    if (window) {
        SDL_SetWindowMinimumSize(window, w, h);
        size_for_display();
    }
    if (!window || !detail::screen_open(window, w, h)) {
        std::string why = SDL_GetError();
        close_window();
        return why.empty() ? "the window system refused the window" : why;
    }
    SDL_ShowWindow(window);
    detail::gamepads_start();
    minimised = unfocused = false;
    pacer.start(detail::monotonic_ns());
    if (SDL_getenv("KIT_SHOW_PRESENT_PATH"))
        std::fprintf(stderr, "presenting through the %s\n", detail::screen_path());
    return "";
}

void set_window_title(const std::string& title) {
    if (window) SDL_SetWindowTitle(window, title.c_str());
}

void set_window_icon(const uint32_t* pixels, int size) {
    if (!window || detail::own_window_icon(window) || !pixels || size <= 0) return;
    // SDL copies the pixels; the surface only lends them.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void present_frame(const uint32_t* pixels, int /*width*/, int /*height*/) {
    // The finished frame is shown at once; the wait for the slot comes after it, and the events
    // are read when it ends, so the next frame is drawn from input read just before it. Every
    // present is paced, with or without a window, so a loop never spins.
    if (window && pixels) {
        detail::screen_upload(pixels);
        detail::screen_show();
    }
    last_frame = pixels;
    changed_since_present = false;
    detail::sleep_until_ns(pacer.next_slot(detail::monotonic_ns()));
    drain_events();
    wait_while_away();
}

// Every key test reads events, so presses made while the game was busy count; but a frame tests
// keys a dozen times within microseconds, and each read asks the window system (a system call or
// more). Reads within 1 ms of the last one see the same events, so they are not asked again.
void read_events() {
    if (detail::monotonic_ns() - last_pump < 1000000) return;
    drain_events();
}

bool wait_for_events() {
    if (!detail::video_ready()) return false;
    SDL_WaitEventTimeout(nullptr, 100);
    drain_events();
    if (changed_since_present && window && last_frame) {
        detail::screen_upload(last_frame);
        detail::screen_show();
        changed_since_present = false;
    }
    return true;
}

}  // namespace backend

}  // namespace kit
