// A Glyphraid character-art file on any bytes becomes an image of an even number of whole
// cells, with its handle at the centre. The picture is drawn through the back buffer one
// buffer-sized tile at a time: drawn through a back buffer of a few cells, it must come out as
// drawn in one piece through a back buffer of the image's own size.
//
// Art costs time in proportion to its area, and a few bytes make a large one (one long line
// and many empty ones), so pictures of more than 120 cells are passed over: through tiles of
// 5 x 3 cells such a picture still spans a dozen tiles, and a larger one only repeats the steps.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "glyphraid.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/window.h"

namespace {

constexpr int64_t most_cells = 120;

// The picture's size in cells as the reader counts it (a line ends at a line feed or a zero
// byte), or a little more where it has carriage returns.
int64_t cells(const uint8_t* data, size_t size) {
    int64_t lines = 0, width = 0, length = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' || data[i] == 0) {
            ++lines;
            length = 0;
        } else {
            width = std::max(width, ++length);
        }
    }
    if (length > 0) ++lines;
    return width * lines;
}

kit::ImageRef art_through(int buffer_width, int buffer_height, const uint8_t* data, size_t size) {
    kit::open_graphics(buffer_width, buffer_height, 0, 60, 1);
    kit::ImageRef image = art_image(*fuzz::stream(data, size), 255, 127, 0);
    if (!image || image->width % (2 * cell_size.x) || image->height % (2 * cell_size.y) ||
        image->handle_x != image->width / 2 || image->handle_y != image->height / 2)
        __builtin_trap();
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::open_window_once(screen_width, screen_height);
    kit::set_blend(kit::ALPHABLEND);
    kit::set_cls_color(0, 0, 24);
    kit::cls();
    build_backdrop_cell();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (cells(data, size) > most_cells) return 0;
    kit::ImageRef tiled = art_through(5 * cell_size.x, 3 * cell_size.y, data, size);
    kit::ImageRef whole = art_through(tiled->width, tiled->height, data, size);
    if (whole->width != tiled->width || whole->height != tiled->height ||
        whole->pixels != tiled->pixels)
        __builtin_trap();
    kit::draw_image(*whole, tiled->width / 3, tiled->height / 3);
    return 0;
}
