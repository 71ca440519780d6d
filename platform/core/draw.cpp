// The drawing state and the back buffer: clear, rectangles and text.
#include "kit/draw.h"

#include <algorithm>
#include <vector>

#include "backend.h"
#include "core/blend_rows.h"
#include "core/internal.h"
#include "core/pixel.h"
#include "kit/font.h"

namespace kit {

namespace {

struct DrawState {
    int red = 255, green = 255, blue = 255;
    int alpha = 255;
    int cls_red = 0, cls_green = 0, cls_blue = 0;
    int blend = SOLIDBLEND;
};

DrawState state;
std::vector<uint32_t> buffer;
int buffer_width = 0;
int buffer_height = 0;
// cls() fills the buffer only when its pixels are next needed, so that a drawing that covers the
// whole buffer next (a full-window picture) can take the clear colour in the same pass, and one
// that goes down the buffer finds each band just filled, still in the cache.
bool clear_pending = false;
uint32_t clear_colour = 0;
int cleared_rows = 0;  // while a clear is pending, the rows above this one already hold it

// Fills what is still pending of the clear above row end.
void settle_rows(int end) {
    if (!clear_pending || end <= cleared_rows) return;
    if (end >= buffer_height) {
        end = buffer_height;
        clear_pending = false;
    }
    detail::fill_pixels(&buffer[size_t(cleared_rows) * buffer_width],
                        size_t(end - cleared_rows) * buffer_width, clear_colour);
    cleared_rows = end;
}

void settle_clear() {
    settle_rows(buffer_height);
}

int clamp_byte(int v) {
    return std::clamp(v, 0, 255);
}

}  // namespace

namespace detail {

uint32_t* back_buffer_pixels() {
    settle_clear();
    return buffer.empty() ? nullptr : buffer.data();
}

bool take_pending_clear(uint32_t* colour) {
    if (!clear_pending) return false;
    clear_pending = false;
    *colour = clear_colour;
    return true;
}

void reserve_pixels(std::vector<uint32_t>& pixels, size_t count) {
    pixels.reserve(count);
    backend::prepare_memory(pixels.data(), count * sizeof(uint32_t));
}

void allocate_back_buffer(int width, int height) {
    clear_pending = false;
    if (width <= 0 || height <= 0) width = height = 0;
    std::vector<uint32_t>().swap(buffer);  // the old buffer goes before the new one is taken
    reserve_pixels(buffer, size_t(width) * size_t(height));
    buffer.assign(size_t(width) * size_t(height), 0xFF000000u);
    buffer_width = width;
    buffer_height = height;
}

int alpha_to_byte(double alpha) {
    // NaN compares false both ways and ends up as 0.
    double a = alpha >= 1 ? 1 : (alpha > 0 ? alpha : 0);
    return int(a * 255);
}

void reset_drawing() {
    state = DrawState{};
    allocate_back_buffer(0, 0);
}

}  // namespace detail

void set_color(int r, int g, int b) {
    state.red = clamp_byte(r);
    state.green = clamp_byte(g);
    state.blue = clamp_byte(b);
}

void set_alpha(double alpha) {
    state.alpha = detail::alpha_to_byte(alpha);
}

void set_cls_color(int r, int g, int b) {
    state.cls_red = clamp_byte(r);
    state.cls_green = clamp_byte(g);
    state.cls_blue = clamp_byte(b);
}

void cls() {
    clear_colour = detail::pack_rgb(state.cls_red, state.cls_green, state.cls_blue);
    clear_pending = !buffer.empty();
    cleared_rows = 0;
}

void set_blend(int mode) {
    state.blend = mode;
}

void set_scale(double /*sx*/, double /*sy*/) {}

int color_red() {
    return state.red;
}
int color_green() {
    return state.green;
}
int color_blue() {
    return state.blue;
}
int alpha_byte() {
    return state.alpha;
}
int blend_mode() {
    return state.blend;
}

const uint32_t* back_buffer() {
    return detail::back_buffer_pixels();
}
int back_buffer_width() {
    return buffer_width;
}
int back_buffer_height() {
    return buffer_height;
}

uint32_t back_buffer_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= buffer_width || y >= buffer_height) return 0;
    settle_clear();
    return buffer[size_t(y) * buffer_width + x];
}

void draw_rect(int x, int y, int width, int height) {
    // The far edges in 64 bits until clipped: x + width may lie anywhere from below INT_MIN to
    // above INT_MAX.
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t(x) + width, buffer_width);
    int64_t bottom = std::min<int64_t>(int64_t(y) + height, buffer_height);
    if (left >= right || top >= bottom) return;
    settle_clear();
    int x0 = int(left), y0 = int(top), x1 = int(right), y1 = int(bottom);
    int mode = detail::effective_mode(state.blend);
    for (int py = y0; py < y1; ++py) {
        uint32_t* row = &buffer[size_t(py) * buffer_width];
        for (int px = x0; px < x1; ++px)
            row[px] =
                detail::combine(row[px], state.red, state.green, state.blue, state.alpha, mode);
    }
}

namespace {

// Draws the dots of one glyph with its top-left at (x, y); the glyph's blank pixels stay as they
// are.
void draw_glyph(const uint8_t* rows, int x, int y, int mode) {
    if (x <= -FONT_WIDTH || x >= buffer_width || y <= -FONT_HEIGHT || y >= buffer_height) return;
    int r0 = std::max(0, -y), r1 = std::min(FONT_HEIGHT, buffer_height - y);
    uint32_t red = state.red, green = state.green, blue = state.blue, alpha = state.alpha;
    if (mode == ALPHABLEND && alpha == 0) return;
    settle_rows(y + r1);
    if (mode == ALPHABLEND && x >= 0 && x + FONT_WIDTH <= buffer_width) {
        // The whole width is inside: the row kernel does the glyph.
        detail::blend_glyph(&buffer[size_t(y + r0) * buffer_width + x], buffer_width, rows + r0,
                            r1 - r0, red, green, blue, alpha);
        return;
    }
    for (int r = r0; r < r1; ++r) {
        uint8_t dots = rows[r];
        if (dots == 0) continue;
        uint32_t* row = &buffer[size_t(y + r) * buffer_width];
        for (int c = 0; c < FONT_WIDTH; ++c) {
            int px = x + c;
            if (!(dots & (0x80 >> c)) || px < 0 || px >= buffer_width) continue;
            row[px] = detail::combine(row[px], red, green, blue, alpha, mode);
        }
    }
}

}  // namespace

void draw_text(const std::string& text, int x, int y) {
    if (buffer.empty()) return;
    int mode = detail::effective_mode(state.blend);
    for (unsigned char ch : text) {
        const uint8_t* rows = font_glyph(ch);
        if (!rows) continue;           // codes outside 32..127 draw nothing and take no space
        if (x >= buffer_width) break;  // the rest is off to the right (and x cannot overflow)
        draw_glyph(rows, x, y, mode);
        x += FONT_WIDTH;
    }
}

}  // namespace kit
