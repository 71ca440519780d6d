// Desktop icons rendered from the games' own character art with the kit's font and drawing:
// the art is read from the data files the games read, drawn cell by cell as the game draws it,
// scaled to each icon size by area averaging and laid on a rounded tile.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace icons {

// 0xAARRGGBB pixels, straight (not premultiplied) alpha, row by row.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// One character of the art, placed as its game places it.
struct Cell {
    char ch;
    int x, y;  // top-left corner of the cell in art pixels
    int red, green, blue;
};

struct CellArt {
    int width = 0, height = 0;  // the picture the game makes of the art
    int cell_width = 0, cell_height = 0;
    int glyph_dx = 0, glyph_dy = 0;  // where the glyph stands relative to its cell
    std::vector<Cell> cells;         // in the game's drawing order
};

// Glyphraid's art file (t/s, t/e0, ...): every non-space character is an 8 x 10 cell, the glyph
// drawn one pixel above its cell, each line 19/20 as bright as the one above. Empty art for a
// missing file.
CellArt glyphraid_art(const std::string& path, int red, int green, int blue);

// Rows first_row .. first_row + rows - 1 of Gridsiege's l.txt as the grid draws them: 10 x 13
// cells, each row in the mean colour of its c.txt palette row (base plus half the random spread).
// Spaces and the transparent byte 0xAF draw nothing. Empty art when a file is missing.
CellArt gridsiege_art(const std::string& data_dir, int first_row, int rows);

// Draws the art with the kit: each cell's background in `backdrop` blended toward the cell's
// own colour by `fill` (0 as in the game, 1 a solid block), then its glyph. Pixels the art does
// not touch are transparent. `fill` makes the shape read at sizes where the glyphs are a blur.
Picture render(const CellArt& art, double fill, int backdrop_rgb);

// The smallest rectangle holding every pixel that is not fully transparent.
Picture crop_to_content(const Picture& picture);

// Scales to width x height: each target pixel is the mean of the source area it covers
// (partial pixels by their share), weighted by alpha.
Picture resample_area(const Picture& source, int width, int height);

struct TileStyle {
    int background_rgb;  // the game's own background colour
    int rim_rgb;         // a thin edge that keeps a dark tile visible on a dark panel
};

// A size x size icon: a rounded tile with the art, scaled to fit, centred on it.
Picture make_icon(const CellArt& art, int size, const TileStyle& style);

struct GameIcon {
    CellArt art;
    TileStyle style;
};

// What each game's icon shows, from its data folder: for "glyphraid" the player's ship (t/s) in
// the game's colours on its night blue, for "gridsiege" the monster of l.txt rows 81..88 (the
// one in the README's picture of play) on black. Empty art for another name or missing files.
GameIcon game_icon(const std::string& game, const std::string& data_dir);

// An 8-bit RGBA PNG file's bytes, or "" for an empty picture.
std::string encode_png(const Picture& picture);

// A Windows icon file (.ico) holding the square pictures in the order given: 32-bit bitmaps
// with their transparency mask, except 256 x 256, which is stored as PNG (as Windows' own
// icons do, to keep the file small). "" when a picture is empty, not square or over 256.
std::string encode_ico(const std::vector<Picture>& pictures);

}  // namespace icons
