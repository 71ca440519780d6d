// A Glyphraid character-art file on any bytes becomes an image of an even number of whole
// cells, with its handle at the centre.
#include <cstddef>
#include <cstdint>

#include "fuzz_file.h"
#include "glyphraid.h"
#include "kit/draw.h"
#include "kit/image.h"
#include "kit/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        kit::open_graphics(screen_width, screen_height, 0, 60, 0);
        kit::set_blend(kit::ALPHABLEND);
        kit::set_cls_color(0, 0, 24);
        kit::cls();
        build_backdrop_cell();
        return true;
    }();
    (void)ready;
    kit::ImageRef image = art_image(fuzz::write_temp(data, size), 255, 127, 0);
    if (!image || image->width % (2 * cell_size.x) || image->height % (2 * cell_size.y))
        __builtin_trap();
    kit::draw_image(*image, screen_width / 2, screen_height / 2);
    return 0;
}
