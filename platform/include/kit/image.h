// Images: pixel blocks made from the back buffer and drawn at their handle.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

struct Image {
    int width = 0;
    int height = 0;
    int handle_x = 0;  // the pixel of the image that lands on the drawing position
    int handle_y = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};
using ImageRef = std::shared_ptr<Image>;

// The largest image made: a side of up to max_image_side pixels and max_image_pixels in all
// (64 MB). A larger size gives an empty (0 x 0) image, so a bad size cannot exhaust memory.
constexpr int max_image_side = 1 << 14;
constexpr int64_t max_image_pixels = int64_t{1} << 24;

ImageRef create_image(int width, int height);  // all pixels transparent black
// Copies the back-buffer rectangle at (x, y) of the image's size into it: exact black (0, 0, 0)
// becomes fully transparent, every other pixel fully opaque. Parts outside the buffer are black.
void grab_image(Image& image, int x, int y);
// An image made from a copy of a back-buffer rectangle; every pixel stays opaque.
ImageRef image_from_back_buffer(int x, int y, int width, int height);
void mid_handle(Image& image);                      // handle at (width / 2, height / 2)
void draw_image(const Image& image, int x, int y);  // handle at (x, y); tinted, blended
// from at alpha 1 - t, then to at alpha t, both at (x, y), in one pass where it can: the same
// pixels as the two draw_image calls with set_alpha (alphas cut to bytes the same way). The alpha
// set before stays.
void draw_cross_fade(const Image& from, const Image& to, double t, int x, int y);
// True when the two images, placed as they would be drawn, cover some screen pixel with
// pixels of alpha >= 128 in both.
bool images_collide(const Image& a, int ax, int ay, const Image& b, int bx, int by);

}  // namespace kit
