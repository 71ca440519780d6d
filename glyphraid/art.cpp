// Character-art images: an art file becomes a coloured, masked, centre-handled image. Every
// non-space character is an opaque cell (the backdrop behind its glyph), each line a shade darker
// than the one above, and the size is made an even number of cells so that the centred image
// covers whole cells.
//
// A file may hold any number of lines of any length. Its size is counted in 64 bits; an image
// larger than the kit makes is cut to the largest it makes around the picture's centre, so the
// sprite stays where it was, visible and colliding. The picture is drawn through the back buffer
// one buffer-sized tile at a time, so a picture larger than the window is drawn whole too.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "glyphraid.h"
#include "kit/draw.h"
#include "kit/image.h"

namespace {

// One line of the part of the picture an image holds, with the colour it is drawn in.
struct ArtLine {
    std::string text;  // the line's characters inside the part
    int red, green, blue;
};

// The part of a picture (in cells) that becomes its image: all of it, or its middle.
struct ArtPart {
    int64_t left = 0, top = 0;  // first column and line of the picture inside the part
    int columns = 0, lines = 0;
};

// The whole picture when the kit makes an image of its size; otherwise as much of its middle as
// fits, taken off the side that is longer in pixels, two cells at a time so both stay even.
ArtPart middle_part(int64_t columns, int64_t lines) {
    constexpr int64_t most_columns = kit::max_image_side / cell_size.x / 2 * 2;
    constexpr int64_t most_lines = kit::max_image_side / cell_size.y / 2 * 2;
    int64_t c = std::min(columns, most_columns);
    int64_t r = std::min(lines, most_lines);
    while (c * cell_size.x * r * cell_size.y > kit::max_image_pixels) {
        if (c * cell_size.x >= r * cell_size.y)
            c -= 2;
        else
            r -= 2;
    }
    return {(columns - c) / 2, (lines - r) / 2, static_cast<int>(c), static_cast<int>(r)};
}

// The next line's colour: each channel 19/20 of the one above, the fraction dropped.
void darken(int& red, int& green, int& blue) {
    red = red * 19 / 20;
    green = green * 19 / 20;
    blue = blue * 19 / 20;
}

// Draws one tile of the image: its pixels from (x, y) on, width x height of them, land at the
// back buffer's top-left. lines[] holds line j of the part at index j + 1. A glyph sits one
// pixel above its cell and reaches 5 pixels into the cell below, whose backdrop, drawn later,
// covers it; so the line above the part and the one below it are drawn too, as in the whole
// picture.
void draw_tile(const std::vector<ArtLine>& lines, int x, int y, int width, int height) {
    const int first_line = std::max(-1, (y - 16) / cell_size.y - 1);
    const int last_line =
        std::min<int>(static_cast<int>(lines.size()) - 2, (y + height + 1) / cell_size.y + 1);
    const int first_column = std::max(0, x / cell_size.x - 1);
    for (int j = first_line; j <= last_line; ++j) {
        const ArtLine& line = lines[static_cast<size_t>(j + 1)];
        const int last_column =
            std::min<int>(static_cast<int>(line.text.size()) - 1, (x + width) / cell_size.x + 1);
        for (int i = first_column; i <= last_column; ++i) {
            if (line.text[static_cast<size_t>(i)] == ' ') continue;
            const int px = i * cell_size.x - x, py = j * cell_size.y - y;
            kit::set_color(255, 255, 255);
            kit::draw_image(*backdrop_cell, px, py);
            kit::set_color(line.red, line.green, line.blue);
            kit::draw_text(std::string(1, line.text[static_cast<size_t>(i)]), px, py - 1);
        }
    }
}

// Copies the back buffer's top-left width x height pixels into image at (x, y), black made
// transparent as grab_image makes it.
void grab_tile(kit::Image& image, int x, int y, int width, int height) {
    kit::ImageRef tile = kit::create_image(width, height);
    kit::grab_image(*tile, 0, 0);
    for (int row = 0; row < tile->height; ++row)
        std::copy_n(&tile->pixels[static_cast<size_t>(row) * tile->width], tile->width,
                    &image.pixels[static_cast<size_t>(y + row) * image.width + x]);
}

}  // namespace

kit::ImageRef art_image(kit::ReadStream& file, int red, int green, int blue) {
    kit::set_cls_color(0, 0, 0);
    kit::cls();
    kit::set_scale(1, 1);
    int64_t width = 0;
    int64_t lines = file.pass_lines(INT64_MAX, &width);
    // No character at all: a small clear picture keeps every user of the image working.
    const bool empty = width == 0;
    if (empty) width = lines = 2;
    width += width % 2;
    lines += lines % 2;
    const ArtPart part = middle_part(width, lines);
    auto image = kit::create_image(part.columns * cell_size.x, part.lines * cell_size.y);
    kit::mid_handle(*image);
    if (empty || !file.rewind()) return image;

    // The lines of the part, with the one above and the one below it where the file has them.
    const int64_t first = std::max<int64_t>(part.top - 1, 0);
    file.pass_lines(first);
    for (int64_t n = 0; n < first && (red || green || blue); ++n) darken(red, green, blue);
    std::vector<ArtLine> kept;
    if (part.top == 0) kept.push_back({"", 0, 0, 0});  // no line above the picture
    for (int64_t n = first; n <= part.top + part.lines && !file.eof(); ++n) {
        kept.push_back({file.read_line_part(part.left, part.columns).text, red, green, blue});
        darken(red, green, blue);
    }

    const int buffer_width = kit::back_buffer_width(), buffer_height = kit::back_buffer_height();
    if (buffer_width <= 0 || buffer_height <= 0) return image;
    for (int y = 0; y < image->height; y += buffer_height) {
        for (int x = 0; x < image->width; x += buffer_width) {
            if (x > 0 || y > 0) kit::cls();
            draw_tile(kept, x, y, buffer_width, buffer_height);
            grab_tile(*image, x, y, std::min(buffer_width, image->width - x),
                      std::min(buffer_height, image->height - y));
        }
    }
    return image;
}
