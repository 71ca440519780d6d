// The page's canvas as the kit's window, present() (the frame handed over at once, then a sleep to
// the next slot of the 16, 17, 17 ms schedule), and the clock. The page (pages/kit-web.js) sizes
// the picture to fit (kitCanvas: the picture's size, and the whole factor the canvas holds it
// enlarged by).
#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "backend.h"
#include "core/pacer.h"
#include "web/web_backend.h"

namespace kit {

namespace {

int width = 0, height = 0;
std::vector<uint32_t> rgba;  // the frame as the canvas takes it: R, G, B, A bytes
detail::Pacer pacer(1000);   // in microseconds

// clang-format off
// 0 when the canvas is ready for frames of w x h; otherwise why not (1: no canvas, 2: no 2D
// drawing).
EM_JS(int, kit_web_open_canvas, (int w, int h), {
    const canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 1;
    const context = canvas.getContext('2d', {alpha: false});
    if (!context) return 2;
    canvas.width = w;
    canvas.height = h;
    Module.kitCanvas = {context: context, width: w, height: h, scale: 1};
    if (Module.kitLayout) Module.kitLayout();
    return 0;
});

// The whole frame, from the wasm memory to the page, which shows it at the display's next
// refresh (kit-web.js).
EM_JS(void, kit_web_show_frame, (const uint8_t* pixels, int w, int h), {
    if (!Module.kitCanvas || !Module.kitPresent) return;
    Module.kitPresent(HEAPU8.subarray(pixels, pixels + w * h * 4), w, h);
    const stats = Module.kitStats;
    if (stats && stats.frames++ === 0) stats.firstFrameMs = performance.now();
});

EM_JS(int, kit_web_document_hidden, (), {
    return document.hidden ? 1 : 0;
});

EM_JS(void, kit_web_set_title, (const char* title), {
    document.title = UTF8ToString(title);
});
// clang-format on

// The kit's pixels are 0xAARRGGBB words, stored B, G, R, A in the little-endian wasm memory;
// the canvas wants R, G, B, A, and an opaque picture.
void convert_frame(const uint32_t* pixels, size_t count) {
    rgba.resize(count);
    for (size_t i = 0; i < count; ++i) {
        uint32_t p = pixels[i];
        rgba[i] = (p & 0x0000FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16) | 0xFF000000u;
    }
}

bool page_away() {
    return kit_web_document_hidden() || detail::web_page_away();
}

// A hidden page (another tab, a minimised browser), or one whose window lost the focus, holds
// the game here, inside present(): no frames, the sound paused. It goes on with a fresh frame
// schedule and the keys cleared (by the focus or visibility change that ends the wait).
void wait_while_away() {
    if (!page_away()) return;
    detail::web_sound_pause(true);
    while (page_away() && !detail::end_requested()) detail::web_sleep(100);
    detail::web_sound_pause(false);
    pacer.start(int64_t(detail::web_now() * 1000));
}

}  // namespace

namespace detail {

double web_now() {
    return emscripten_get_now();
}

void web_sleep(int ms) {
    web_sound_keep_time();
    emscripten_sleep(ms > 0 ? unsigned(ms) : 0);
    web_sound_keep_time();
}

}  // namespace detail

namespace backend {

std::string open_window(int w, int h, const std::string& title) {
    switch (kit_web_open_canvas(w, h)) {
        case 0:
            break;
        case 1:
            return "the page has no canvas";
        default:
            return "the browser gives the page no 2D drawing";
    }
    width = w;
    height = h;
    set_window_title(title);
    pacer.start(int64_t(detail::web_now() * 1000));
    return "";
}

void set_window_title(const std::string& title) {
    kit_web_set_title(title.c_str());
}

void set_window_icon(const uint32_t* /*pixels*/, int /*size*/) {}  // the page has its own

void present_frame(const uint32_t* pixels, int w, int h) {
    // The frame goes to the page as soon as it is drawn; the page shows it at the display's next
    // refresh, in a turn the wait gives it. The wait then runs to the slot, and the page's events
    // reach the kit in its turns, so the next frame is drawn from the events that came up to just
    // before it. Every present sleeps, even a late one, or the page would neither paint nor hand
    // over its events.
    if (pixels && w == width && h == height) {
        convert_frame(pixels, size_t(w) * size_t(h));
        kit_web_show_frame(reinterpret_cast<const uint8_t*>(rgba.data()), w, h);
    }
    int64_t now = int64_t(detail::web_now() * 1000);
    int64_t wake = pacer.next_slot(now);
    detail::web_sleep(int((wake - now) / 1000));
    detail::web_poll_gamepads();
    wait_while_away();
}

// Events are handed to the kit as they come, in the browser's turns, which every wait gives.
void read_events() {}

bool wait_for_events() {
    detail::web_sleep(16);
    detail::web_poll_gamepads();
    return true;
}

int millisecs() {
    return int(uint32_t(uint64_t(detail::web_now())));  // wraps every 49.7 days
}

void delay(int ms) {
    if (ms > 0) detail::web_sleep(ms);
}

}  // namespace backend

}  // namespace kit
