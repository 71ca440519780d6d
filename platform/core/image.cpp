// Images: made from back-buffer rectangles, drawn at their handle, tested for overlap.
#include "kit/image.h"

#include <algorithm>
#include <optional>

#include "core/blend_rows.h"
#include "core/internal.h"
#include "core/pixel.h"
#include "kit/draw.h"

namespace kit {

namespace {

// A back-buffer pixel as 0x00RRGGBB, black outside the buffer.
uint32_t buffer_rgb(int64_t x, int64_t y) {
    // The coordinates come in 64 bits, so a caller may add an offset to any int position without
    // wrapping round before this test.
    if (x < 0 || y < 0 || x >= back_buffer_width() || y >= back_buffer_height()) return 0;
    // back_buffer() first carries out a pending cls(), so the pixel read is the cleared one.
    // Dropping the alpha byte makes black exactly 0, which grab_image tests for.
    return back_buffer()[size_t(y) * back_buffer_width() + size_t(x)] & 0xFFFFFFu;
}

// Where an image drawn with its handle at (x, y) lands: the back-buffer rectangle [x0, x1) x
// [y0, y1) it covers, and its own top-left corner (left, top) in back-buffer pixels.
struct Placement {
    // left and top may be negative; x0 to y1 are already clipped, with x1 and y1 exclusive.
    int64_t left, top, x0, y0, x1, y1;
    int64_t width;
    // Index in the image's pixels of the first visible one in buffer row py, which must lie in
    // [y0, y1). With width 10, left -3 and top 5, row 7 starts at 2 * 10 + 3 = 23.
    size_t first(int64_t py) const { return size_t(py - top) * size_t(width) + size_t(x0 - left); }
};

// Nothing when the image is empty, malformed or lies wholly outside the back buffer.
std::optional<Placement> place(const Image& image, int x, int y) {
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    // The row loops index pixels by width and height alone, so a shorter vector must stop here;
    // spare pixels at the end do no harm.
    if (image.pixels.size() < size_t(image.width) * size_t(image.height)) return std::nullopt;
    Placement p;
    p.left = int64_t(x) - image.handle_x;
    p.top = int64_t(y) - image.handle_y;
    p.x0 = std::max<int64_t>(p.left, 0);
    p.y0 = std::max<int64_t>(p.top, 0);
    p.x1 = std::min<int64_t>(p.left + image.width, back_buffer_width());
    p.y1 = std::min<int64_t>(p.top + image.height, back_buffer_height());
    p.width = image.width;
    if (p.x0 >= p.x1 || p.y0 >= p.y1) return std::nullopt;
    return p;
}

// A size out of range gives a 0 x 0 image, not a null reference, so callers can use the result
// without a test.
ImageRef blank_image(int width, int height) {
    auto image = std::make_shared<Image>();
    bool fits = width > 0 && height > 0 && width <= max_image_side && height <= max_image_side &&
                int64_t{width} * height <= max_image_pixels;
    image->width = fits ? width : 0;
    image->height = fits ? height : 0;
    detail::reserve_pixels(image->pixels, size_t(image->width) * image->height);
    // The reserved capacity already suffices, so this writes into the prepared memory without
    // moving it. 0 is fully transparent.
    image->pixels.assign(size_t(image->width) * image->height, 0);
    return image;
}

}  // namespace

ImageRef create_image(int width, int height) {
    return blank_image(width, height);
}

// Refills the image at its present size. Black, including what lies outside the buffer, becomes
// transparent and every other colour opaque.
void grab_image(Image& image, int x, int y) {
    if (image.pixels.size() != size_t(image.width) * size_t(std::max(image.height, 0))) return;
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            uint32_t rgb = buffer_rgb(int64_t(x) + i, int64_t(y) + j);
            image.pixels[size_t(j) * image.width + i] = rgb ? 0xFF000000u | rgb : 0;
        }
    }
}

ImageRef image_from_back_buffer(int x, int y, int width, int height) {
    ImageRef image = blank_image(width, height);
    const int64_t bw = back_buffer_width(), bh = back_buffer_height();
    // Row by row: the part inside the buffer copied, the rest opaque black.
    const int64_t i0 = std::clamp<int64_t>(-int64_t(x), 0, image->width);
    // Columns i0 to i1 of the image lie inside the buffer. For a width of 10 and a buffer of 640,
    // x = -3 gives 3 to 10 and x = 635 gives 0 to 5. The lower bound i0 keeps the range from
    // turning negative when x is past the right edge.
    const int64_t i1 = std::clamp<int64_t>(bw - x, i0, image->width);
    for (int j = 0; j < image->height; ++j) {
        uint32_t* row = image->pixels.data() + size_t(j) * image->width;
        const int64_t sy = int64_t(y) + j;
        // With no column inside, the source pointer below would start outside the row, so the row
        // is filled without forming it.
        if (sy < 0 || sy >= bh || i0 == i1) {
            std::fill(row, row + image->width, 0xFF000000u);
            continue;
        }
        std::fill(row, row + i0, 0xFF000000u);
        const uint32_t* from = back_buffer() + size_t(sy) * bw + size_t(int64_t(x) + i0);
        std::transform(from, from + (i1 - i0), row + i0,
                       [](uint32_t pixel) { return pixel | 0xFF000000u; });
        std::fill(row + i1, row + image->width, 0xFF000000u);
    }
    return image;
}

// Odd sizes round down: a width of 5 puts the handle at column 2.
void mid_handle(Image& image) {
    image.handle_x = image.width / 2;
    image.handle_y = image.height / 2;
}

void draw_image(const Image& image, int x, int y) {
    // Any pending clear is filled in here, before the rows are blended over it.
    uint32_t* dst = detail::back_buffer_pixels();
    const std::optional<Placement> at = place(image, x, y);
    if (!dst || !at) return;
    int mode = detail::effective_mode(blend_mode());
    uint32_t cr = color_red(), cg = color_green(), cb = color_blue(), ca = alpha_byte();
    const int bw = back_buffer_width();
    for (int64_t py = at->y0; py < at->y1; ++py)
        detail::draw_image_row(dst + size_t(py) * bw + at->x0, &image.pixels[at->first(py)],
                               int(at->x1 - at->x0), cr, cg, cb, ca, mode);
}

// Images alike in size and handle, under white and alpha blending, are mixed in one pass;
// otherwise they are drawn one over the other.
void draw_cross_fade(const Image& from, const Image& to, double t, int x, int y) {
    const bool alike = from.width == to.width && from.height == to.height &&
                       from.handle_x == to.handle_x && from.handle_y == to.handle_y &&
                       from.pixels.size() == to.pixels.size();
    const bool white = color_red() == 255 && color_green() == 255 && color_blue() == 255;
    if (!alike || !white || detail::effective_mode(blend_mode()) != ALPHABLEND) {
        const double before = alpha_byte() / 255.0;
        // draw_image reads the shared alpha, so it is changed for each picture and set again
        // afterwards.
        set_alpha(1 - t);
        draw_image(from, x, y);
        set_alpha(t);
        draw_image(to, x, y);
        set_alpha(before);
        return;
    }
    // One placement serves both images, as their sizes, handles and pixel counts are equal.
    const std::optional<Placement> at = place(from, x, y);
    if (!at) return;
    // Over the whole buffer just cleared, the clear colour is taken in the same pass.
    uint32_t ground = 0;
    const bool whole = at->x0 == 0 && at->y0 == 0 && at->x1 == back_buffer_width() &&
                       at->y1 == back_buffer_height();
    // Taking the clear cancels it, so whole must be tested first: any pixel not written below
    // would keep its old contents. It also has to come before back_buffer_pixels(), which would
    // fill the buffer and leave nothing to take.
    const bool over_clear = whole && detail::take_pending_clear(&ground);
    uint32_t* dst = detail::back_buffer_pixels();
    if (!dst) return;
    // Both weights are cut, not rounded: t = 0.25 gives a = 191 and b = 63.
    const uint32_t a = detail::alpha_to_byte(1 - t), b = detail::alpha_to_byte(t);
    const int bw = back_buffer_width();
    for (int64_t py = at->y0; py < at->y1; ++py)
        detail::cross_fade_row(dst + size_t(py) * bw + at->x0, &from.pixels[at->first(py)],
                               &to.pixels[at->first(py)], int(at->x1 - at->x0), a, b,
                               over_clear ? &ground : nullptr);
}

bool images_collide(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    for (const Image* image : {&a, &b})
        if (image->width <= 0 || image->height <= 0 ||
            image->pixels.size() < size_t(image->width) * size_t(image->height))
            return false;
    int64_t al = int64_t(ax) - a.handle_x, at = int64_t(ay) - a.handle_y;
    int64_t bl = int64_t(bx) - b.handle_x, bt = int64_t(by) - b.handle_y;
    // The overlap of the two rectangles: a 10 wide at 0 and b at 8 share x from 8 to 10, columns 8
    // and 9 of a against 0 and 1 of b. The back buffer plays no part, so images off the screen can
    // collide too.
    int64_t x0 = std::max(al, bl), y0 = std::max(at, bt);
    int64_t x1 = std::min(al + a.width, bl + b.width), y1 = std::min(at + a.height, bt + b.height);
    if (x0 >= x1) return false;
    // Without a common row this loop does not run and the answer is false.
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* pa = &a.pixels[size_t(y - at) * a.width];
        const uint32_t* pb = &b.pixels[size_t(y - bt) * b.width];
        // A pixel counts as solid from alpha 128 up, and both images need a solid one at the same
        // place; the first such pair ends the search.
        for (int64_t x = x0; x < x1; ++x)
            if ((pa[x - al] >> 24) >= 128 && (pb[x - bl] >> 24) >= 128) return true;
    }
    return false;
}

}  // namespace kit
