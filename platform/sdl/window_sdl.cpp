// The SDL window: one streaming texture upload per frame, paced by the 16, 17, 17 ms schedule.
#include <SDL2/SDL.h>
#include <time.h>

#include <cerrno>
#include <cstdio>

#include "platform/core/backend.h"
#include "platform/core/keymap.h"
#include "platform/core/pacer.h"
#include "platform/draw.h"
#include "platform/keys.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/window.h"

namespace kit {

namespace {

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;
int width = 0, height = 0;
bool close_request = false;
bool paced = false;
detail::Pacer pacer(1000000);  // in nanoseconds

void close_window() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

void handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            close_request = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) close_request = true;
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                detail::keys_focus_changed();
            break;
        case SDL_KEYDOWN:
            if (!event.key.repeat)
                detail::key_event(
                    detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode), true);
            break;
        case SDL_KEYUP:
            detail::key_event(detail::virtual_key(event.key.keysym.sym, event.key.keysym.scancode),
                              false);
            break;
        default:
            break;
    }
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

bool video_ready() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void pump_events() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
}

void app_title_changed() {
    if (window) SDL_SetWindowTitle(window, app_title().c_str());
}

SDL_Window* sdl_window() {
    return window;
}

}  // namespace detail

bool open_graphics(int w, int h, int /*depth*/, int hz, int /*flags*/) {
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    if (!detail::video_ready()) {
        std::fprintf(stderr, "cannot start video: %s\n", SDL_GetError());
        return false;
    }
    close_window();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window = SDL_CreateWindow(app_title().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              w, h, SDL_WINDOW_SHOWN);
    if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    w, h);
    if (!texture) {
        std::fprintf(stderr, "cannot open a %dx%d window: %s\n", w, h, SDL_GetError());
        close_window();
        return false;
    }
    width = w;
    height = h;
    detail::allocate_back_buffer(w, h);
    paced = hz == 60;
    pacer.start(detail::monotonic_ns());
    return true;
}

void present() {
    if (!texture) return;
    if (const uint32_t* pixels = back_buffer())
        SDL_UpdateTexture(texture, nullptr, pixels, width * int(sizeof(uint32_t)));
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    // The upload and copy are done before the wait, so only the swap itself is left for the slot.
    if (paced) detail::sleep_until_ns(pacer.next_slot(detail::monotonic_ns()));
    SDL_RenderPresent(renderer);
    detail::pump_events();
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
        detail::pump_events();
        if (int code = detail::take_lowest_hit()) return code;
        SDL_WaitEventTimeout(nullptr, 100);
    }
}

}  // namespace kit
