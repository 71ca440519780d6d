// Sparse images: pictures that are mostly one colour, their ground, kept as the runs of pixels that
// differ from it (a star field, say). Made once from an image and shared as const, so drawing can
// pass over the ground without reading it: a window-sized star field costs what its stars cost.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/image.h"

namespace kit {

struct SparseImage {
    struct Run {
        int x = 0, y = 0, length = 0;  // `length` pixels from (x, y) to the right
        size_t first = 0;              // where they start in `pixels`
    };
    int width = 0;
    int height = 0;
    int handle_x = 0;
    int handle_y = 0;
    uint32_t ground = 0;    // every pixel outside the runs
    std::vector<Run> runs;  // row by row, left to right, apart
    std::vector<uint32_t> pixels;
};
using SparseImageRef = std::shared_ptr<const SparseImage>;

// The image's pixels other than ground, with its size and handle. An empty or malformed image
// gives an empty (0 x 0) one.
SparseImageRef sparse_image(const Image& image, uint32_t ground);
// The whole picture again, every pixel; an empty image when runs do not fit the size.
ImageRef full_image(const SparseImage& image);
// The same pixels as draw_cross_fade of the two full images. Over a buffer just cleared, with two
// images of the buffer's size at its corner in white alpha blending, only the runs are blended
// and the rest is filled; otherwise it draws the full images.
void draw_cross_fade(const SparseImage& from, const SparseImage& to, double t, int x, int y);

}  // namespace kit
