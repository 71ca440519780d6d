// Images: made from back-buffer rectangles, drawn at their handle, tested for overlap.
#include "kit/image.h"

#include <algorithm>

#include "core/blend_rows.h"
#include "core/pixel.h"
#include "kit/draw.h"

namespace kit {

namespace {

// A back-buffer pixel as 0x00RRGGBB, black outside the buffer.
uint32_t buffer_rgb(int64_t x, int64_t y) {
    if (x < 0 || y < 0 || x >= back_buffer_width() || y >= back_buffer_height()) return 0;
    return back_buffer()[size_t(y) * back_buffer_width() + size_t(x)] & 0xFFFFFFu;
}

ImageRef blank_image(int width, int height) {
    auto image = std::make_shared<Image>();
    bool fits = width > 0 && height > 0 && width <= max_image_side && height <= max_image_side &&
                int64_t{width} * height <= max_image_pixels;
    image->width = fits ? width : 0;
    image->height = fits ? height : 0;
    image->pixels.assign(size_t(image->width) * image->height, 0);
    return image;
}

}  // namespace

ImageRef create_image(int width, int height) {
    return blank_image(width, height);
}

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
    for (int j = 0; j < image->height; ++j) {
        for (int i = 0; i < image->width; ++i) {
            uint32_t rgb = buffer_rgb(int64_t(x) + i, int64_t(y) + j);
            image->pixels[size_t(j) * image->width + i] = 0xFF000000u | rgb;
        }
    }
    return image;
}

void mid_handle(Image& image) {
    image.handle_x = image.width / 2;
    image.handle_y = image.height / 2;
}

void draw_image(const Image& image, int x, int y) {
    uint32_t* dst = detail::back_buffer_pixels();
    if (!dst || image.width <= 0 || image.height <= 0) return;
    if (image.pixels.size() < size_t(image.width) * size_t(image.height)) return;
    int bw = back_buffer_width(), bh = back_buffer_height();
    int64_t left = int64_t(x) - image.handle_x, top = int64_t(y) - image.handle_y;
    int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
    int64_t x1 = std::min<int64_t>(left + image.width, bw);
    int64_t y1 = std::min<int64_t>(top + image.height, bh);
    if (x0 >= x1 || y0 >= y1) return;
    int mode = detail::effective_mode(blend_mode());
    uint32_t cr = color_red(), cg = color_green(), cb = color_blue(), ca = alpha_byte();
    for (int64_t py = y0; py < y1; ++py) {
        const uint32_t* src = &image.pixels[size_t(py - top) * image.width + size_t(x0 - left)];
        detail::draw_image_row(dst + size_t(py) * bw + x0, src, int(x1 - x0), cr, cg, cb, ca, mode);
    }
}

bool images_collide(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    for (const Image* image : {&a, &b})
        if (image->width <= 0 || image->height <= 0 ||
            image->pixels.size() < size_t(image->width) * size_t(image->height))
            return false;
    int64_t al = int64_t(ax) - a.handle_x, at = int64_t(ay) - a.handle_y;
    int64_t bl = int64_t(bx) - b.handle_x, bt = int64_t(by) - b.handle_y;
    int64_t x0 = std::max(al, bl), y0 = std::max(at, bt);
    int64_t x1 = std::min(al + a.width, bl + b.width), y1 = std::min(at + a.height, bt + b.height);
    if (x0 >= x1) return false;
    for (int64_t y = y0; y < y1; ++y) {
        const uint32_t* pa = &a.pixels[size_t(y - at) * a.width];
        const uint32_t* pb = &b.pixels[size_t(y - bt) * b.width];
        for (int64_t x = x0; x < x1; ++x)
            if ((pa[x - al] >> 24) >= 128 && (pb[x - bl] >> 24) >= 128) return true;
    }
    return false;
}

}  // namespace kit
