/*
 * Turns a game's character art into finished icon files. game_icon picks the art and tile colours,
 * make_icon draws the art through the kit, crops it, scales it by area and lays it on a rounded
 * tile, and the encoders turn pictures into bytes. Missing data travels as emptiness: art without
 * cells renders to a picture without pixels, and make_icon then leaves the tile bare, so a caller
 * that wants art has to test the cells first. Pictures carry straight alpha, while averaging and
 * compositing go through premultiplied doubles and back. Drawing uses the kit's shared graphics
 * state, which render sets up anew on each call.
 */
#include "icon_art.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "kit/draw.h"
#include "kit/font.h"
#include "kit/stream.h"
#include "kit/text.h"
#include "kit/window.h"
#include "png/png.h"

namespace icons {

namespace {

int channel(uint32_t pixel, int shift) {
    return int(pixel >> shift) & 255;
}

// A premultiplied pixel in 0..1 per channel, for averaging and compositing.
struct Premul {
    double a = 0, r = 0, g = 0, b = 0;
};

Premul premul(uint32_t pixel) {
    double a = channel(pixel, 24) / 255.0;
    return {a, a * channel(pixel, 16) / 255.0, a * channel(pixel, 8) / 255.0,
            a * channel(pixel, 0) / 255.0};
}

// Undoes premul. Zero alpha returns early because the colours are divided by it, and the clamp
// absorbs sums that rounding has pushed slightly past 1.
uint32_t straight(const Premul& p) {
    if (p.a <= 0) return 0;
    auto byte = [](double v) { return uint32_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
    double a = std::min(p.a, 1.0);
    return byte(a) << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
}

// The lower layer shows through by what the top leaves free: half-covered white over opaque black
// gives alpha 0.5 + 1 * 0.5 = 1 and red 0.5.
Premul over(const Premul& top, const Premul& below) {
    double keep = 1 - top.a;
    return {top.a + below.a * keep, top.r + below.r * keep, top.g + below.g * keep,
            top.b + below.b * keep};
}

// Per axis: which source pixels a target pixel covers, and by how much (shares add up to 1).
struct Span {
    int first = 0;
    std::vector<double> share;
};

std::vector<Span> spans(int source, int target) {
    std::vector<Span> result(target);
    double step = double(source) / target;
    for (int t = 0; t < target; ++t) {
        double from = t * step, to = (t + 1) * step;
        Span& span = result[t];
        span.first = int(std::floor(from));
        // The cap at source - 1 keeps a rounding error in (t + 1) * step from reaching past the
        // last pixel.
        int last = std::min(source - 1, int(std::ceil(to)) - 1);
        for (int s = span.first; s <= last; ++s)
            span.share.push_back((std::min(to, s + 1.0) - std::max(from, double(s))) / step);
    }
    return result;
}

// Fraction of the pixel at (x, y) inside a rounded square [inset, size - inset) with the given
// corner radius, from 4 x 4 samples.
double rounded_square_cover(int x, int y, double size, double inset, double radius) {
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
            // lo and hi are where the corner circles have their centres. Between them dx or dy is
            // 0, so only the corners are rounded: at size 64, inset 4 and radius 12 they are 16
            // and 48, and a sample at (5.125, 5.125) is about 15.4 from the centre and falls
            // outside.
            double lo = inset + radius, hi = size - inset - radius;
            double dx = std::max({lo - px, 0.0, px - hi});
            double dy = std::max({lo - py, 0.0, py - hi});
            if (px < inset || py < inset || px > size - inset || py > size - inset) continue;
            if (dx * dx + dy * dy <= radius * radius) ++inside;
        }
    }
    return inside / 16.0;
}

// How strongly each cell's background takes its glyph's colour at an icon size: the smaller
// the icon, the fewer pixels a glyph gets, and the more the shape has to come from the cells.
double fill_for_size(int size) {
    // The rows must rise in size, since the search stops at the first one that is not below the
    // wanted size.
    static constexpr std::array<std::pair<int, double>, 7> table{
        {{16, 0.85}, {24, 0.75}, {32, 0.6}, {48, 0.45}, {64, 0.3}, {128, 0.12}, {256, 0.0}}};
    if (size <= table.front().first) return table.front().second;
    for (size_t i = 1; i < table.size(); ++i) {
        if (size > table[i].first) continue;
        auto [s0, f0] = table[i - 1];
        auto [s1, f1] = table[i];
        // Linear between the two neighbouring rows: size 40 lies halfway from 32 to 48 and gets
        // 0.6 - 0.15 * 8 / 16 = 0.525.
        return f0 + (f1 - f0) * (size - s0) / double(s1 - s0);
    }
    return table.back().second;
}

}  // namespace

CellArt glyphraid_art(const std::string& path, int red, int green, int blue) {
    CellArt art;
    art.cell_width = 8;
    art.cell_height = 10;
    art.glyph_dy = -1;
    auto file = kit::ReadStream::open(path);
    if (!file) return art;
    int columns = 0, lines = 0;
    while (!file->eof()) {
        std::string line = file->read_line();
        columns = std::max(columns, int(line.size()));
        for (int i = 0; i < int(line.size()); ++i) {
            if (line[i] == ' ') continue;
            art.cells.push_back(
                {line[i], i * art.cell_width, lines * art.cell_height, red, green, blue});
        }
        ++lines;
        // Integer division drops the fraction on every line, so 255 goes to 242 and then 229.
        // Blank lines darken the next one as well.
        red = red * 19 / 20;
        green = green * 19 / 20;
        blue = blue * 19 / 20;
    }
    if (art.cells.empty()) return art;
    // The game rounds the picture up to whole cell pairs; the glyphs' overhang is cut there.
    art.width = (columns + columns % 2) * art.cell_width;
    // Five lines count as six, which makes the picture 60 pixels high.
    art.height = (lines + lines % 2) * art.cell_height;
    return art;
}

CellArt gridsiege_art(const std::string& data_dir, int first_row, int rows) {
    CellArt art;
    art.cell_width = 10;
    art.cell_height = 13;
    art.glyph_dx = 1;  // the grid draws column c's glyph at 10c + 6 and row r's at 13r + 8
    art.glyph_dy = -1;
    auto texts = kit::ReadStream::open(data_dir + "/l.txt");
    auto palette = kit::ReadStream::open(data_dir + "/c.txt");
    if (!texts || !palette) return art;

    // Starts as zeros, so a palette row that c.txt does not give comes out black.
    std::array<std::array<int, 6>, 256> pal{};
    while (!palette->eof()) {
        std::string line = palette->read_line();
        int row = kit::to_int(kit::mid(line, 1, 3));
        if (row < 0 || row > 255) continue;
        // The row number and the six values are adjacent three-character fields, so value k starts
        // at 3k + 4. A row given twice keeps its last values.
        for (int k = 0; k < 6; ++k) pal[row][k] = kit::to_int(kit::mid(line, 3 * k + 4, 3));
    }

    int columns = 0;
    std::vector<std::pair<std::string, int>> lines;
    for (int i = 0; i < 256 && i < first_row + rows; ++i) {
        std::string line = texts->read_line();
        // The file is read in sequence, so the rows before first_row have to be read and dropped.
        if (i < first_row) continue;
        // The last three characters of a line name its palette row; a number outside 0 to 255
        // falls back to row 0.
        int p = kit::to_int(kit::right(line, 3));
        lines.emplace_back(kit::left(line, 63), p >= 0 && p <= 255 ? p : 0);
    }
    // The grid draws column by column, each column from the top down.
    for (int c = 0; c < 63; ++c) {
        for (int r = 0; r < int(lines.size()); ++r) {
            const auto& [text, p] = lines[r];
            if (c >= int(text.size())) continue;
            char ch = text[c];
            // The cast matters where char is signed: there the byte 0xAF would be negative and
            // never equal 0xAF.
            if (ch == ' ' || static_cast<unsigned char>(ch) == 0xAF) continue;
            const auto& colour = pal[p];
            art.cells.push_back({ch, c * art.cell_width, r * art.cell_height + 1,
                                 colour[0] + colour[3] / 2, colour[1] + colour[4] / 2,
                                 colour[2] + colour[5] / 2});
            // Counts only cells that draw something, so blank columns on the right do not widen
            // the picture.
            columns = std::max(columns, c + 1);
        }
    }
    if (art.cells.empty()) return art;
    art.width = columns * art.cell_width;
    // The last row gets the full font height instead of the cell height, so its glyphs are not cut
    // off.
    art.height = int(lines.size()) * art.cell_height + kit::FONT_HEIGHT - art.cell_height;
    return art;
}

Picture render(const CellArt& art, double fill, int backdrop_rgb) {
    Picture picture;
    if (art.cells.empty() || !kit::open_graphics(art.width, art.height)) return picture;
    fill = std::clamp(fill, 0.0, 1.0);
    kit::set_blend(kit::ALPHABLEND);
    kit::set_alpha(1);
    kit::set_cls_color(0, 0, 0);
    kit::cls();
    // Moves a channel from the backdrop toward the cell's colour: from 24 to 255 at fill 0.3 gives
    // 93.
    auto mix = [fill](int from, int to) { return int(std::lround(from + (to - from) * fill)); };
    for (const Cell& cell : art.cells) {
        kit::set_color(mix(channel(backdrop_rgb, 16), cell.red),
                       mix(channel(backdrop_rgb, 8), cell.green),
                       mix(channel(backdrop_rgb, 0), cell.blue));
        // Background and glyph are drawn cell by cell, so a later cell covers whatever an earlier
        // glyph spilled into it. Drawing all backgrounds first would change the picture.
        kit::draw_rect(cell.x, cell.y, art.cell_width, art.cell_height);
        kit::set_color(cell.red, cell.green, cell.blue);
        kit::draw_text(std::string(1, cell.ch), cell.x + art.glyph_dx, cell.y + art.glyph_dy);
    }
    // As the game grabs its art: exact black is transparent, everything else opaque.
    picture.width = art.width;
    picture.height = art.height;
    picture.pixels.resize(size_t(art.width) * art.height);
    for (int y = 0; y < art.height; ++y) {
        for (int x = 0; x < art.width; ++x) {
            uint32_t rgb = kit::back_buffer_pixel(x, y) & 0xFFFFFF;
            // A cell background of exact black therefore vanishes too, while a backdrop such as
            // 0x000018 stays opaque even at fill 0.
            picture.pixels[size_t(y) * art.width + x] = rgb ? 0xFF000000 | rgb : 0;
        }
    }
    return picture;
}

Picture crop_to_content(const Picture& picture) {
    // The bounds start inside out, so the first visible pixel sets all four; right stays at -1
    // when there is none.
    int left = picture.width, right = -1, top = picture.height, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!(picture.pixels[size_t(y) * picture.width + x] >> 24)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    Picture result;
    if (right < 0) return result;
    result.width = right - left + 1;
    result.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y) {
        auto row = picture.pixels.begin() + ptrdiff_t(y) * picture.width;
        result.pixels.insert(result.pixels.end(), row + left, row + right + 1);
    }
    return result;
}

Picture resample_area(const Picture& source, int width, int height) {
    Picture result;
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0) return result;
    result.width = width;
    result.height = height;
    result.pixels.resize(size_t(width) * height);
    // The shares of each axis add up to 1, so the products of a row share and a column share do as
    // well, and the weighted sum needs no division.
    std::vector<Span> columns = spans(source.width, width), rows = spans(source.height, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Premul sum;
            const Span& row = rows[y];
            const Span& column = columns[x];
            for (size_t j = 0; j < row.share.size(); ++j) {
                for (size_t i = 0; i < column.share.size(); ++i) {
                    double w = row.share[j] * column.share[i];
                    // Premultiplying keeps transparent pixels from darkening the mean: one opaque
                    // red and one empty pixel give 0x80FF0000, red at half alpha.
                    Premul p = premul(source.pixels[size_t(row.first + int(j)) * source.width +
                                                    size_t(column.first + int(i))]);
                    sum.a += w * p.a;
                    sum.r += w * p.r;
                    sum.g += w * p.g;
                    sum.b += w * p.b;
                }
            }
            result.pixels[size_t(y) * width + x] = straight(sum);
        }
    }
    return result;
}

Picture make_icon(const CellArt& art, int size, const TileStyle& style) {
    Picture icon;
    if (size <= 0) return icon;
    icon.width = icon.height = size;
    icon.pixels.assign(size_t(size) * size, 0);

    // The tile fills the smallest icons; larger ones keep a margin, as desktop icons do.
    double inset = size >= 32 ? size / 16.0 : 0;
    double radius = size * 3.0 / 16;
    double rim = std::max(1.0, size / 64.0);
    Premul background = premul(0xFF000000u | uint32_t(style.background_rgb));
    Premul edge = premul(0xFF000000u | uint32_t(style.rim_rgb));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double outer = rounded_square_cover(x, y, size, inset, radius);
            // Taking rim from the radius as well as adding it to the inset leaves the corner
            // centres where they were, so the rim is equally wide around the bends.
            double inner = rounded_square_cover(x, y, size, inset + rim, radius - rim);
            // outer - inner is the part of the pixel that the rim covers. Both colours are opaque,
            // so weighting them by cover gives a premultiplied pixel whose alpha is outer.
            Premul p{outer, edge.r * (outer - inner) + background.r * inner,
                     edge.g * (outer - inner) + background.g * inner,
                     edge.b * (outer - inner) + background.b * inner};
            icon.pixels[size_t(y) * size + x] = straight(p);
        }
    }

    Picture drawn = crop_to_content(render(art, fill_for_size(size), style.background_rgb));
    if (drawn.pixels.empty()) return icon;
    // Space left inside the rim after padding on both sides: at size 64 it is 64 - 2 * 5 - 2 * 4 =
    // 46.
    double room = size - 2 * (inset + rim) - 2 * std::max(1.0, size / 16.0);
    // The smaller ratio fits both sides and keeps the proportions: art of 80 x 104 in a room of 46
    // becomes 35 x 46. The minimum of 1 below covers tiny sizes, where room can reach 0 or less.
    double scale = std::min(room / drawn.width, room / drawn.height);
    int width = std::max(1, int(std::lround(drawn.width * scale)));
    int height = std::max(1, int(std::lround(drawn.height * scale)));
    Picture scaled = resample_area(drawn, width, height);
    int left = (size - width) / 2, top = (size - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t& target = icon.pixels[size_t(top + y) * size + size_t(left + x)];
            target = straight(over(premul(scaled.pixels[size_t(y) * width + x]), premul(target)));
        }
    }
    return icon;
}

GameIcon game_icon(const std::string& game, const std::string& data_dir) {
    // The rims are the art's colour at about 40 % over the tile.
    if (game == "glyphraid")
        return {glyphraid_art(data_dir + "/t/s", 100, 100, 255), {0x000018, 0x2A2A6E}};
    if (game == "gridsiege") return {gridsiege_art(data_dir, 81, 8), {0x000000, 0x1E5A55}};
    // Unknown names give art without cells, which is what callers test for.
    return {};
}

std::string encode_png(const Picture& picture) {
    // The encoder gets a bare pointer, so a picture with fewer pixels than its size claims is
    // refused here. The max keeps a negative side from turning into a huge size_t.
    if (picture.pixels.size() < size_t(std::max(picture.width, 0)) * std::max(picture.height, 0))
        return "";
    return kit::detail::encode_png(picture.pixels.data(), picture.width, picture.height, true);
}

namespace {

void put_le(std::string& out, uint32_t value, int bytes) {  // bytes: 1 to 4
    for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i) & 0xFF);
}

// An icon entry's image without a file header: the bitmap header with twice the height (colour
// rows and mask rows), the colour rows bottom up as BGRA, then the 1-bit mask (1 = transparent),
// each mask row padded to 4 bytes.
std::string icon_bitmap(const Picture& picture) {
    // Relies on encode_ico having checked that the picture is square and has size * size pixels.
    int size = picture.width;
    std::string out;
    put_le(out, 40, 4);
    put_le(out, uint32_t(size), 4);
    put_le(out, uint32_t(size * 2), 4);
    put_le(out, 1, 2);   // planes
    put_le(out, 32, 2);  // bits per pixel
    put_le(out, 0, 4);   // no compression
    put_le(out, uint32_t(size * size * 4), 4);
    out.append(16, '\0');  // resolution and palette: unused
    for (int y = size - 1; y >= 0; --y) {
        // Writing 0xAARRGGBB with the low byte first yields the order blue, green, red, alpha.
        for (int x = 0; x < size; ++x) put_le(out, picture.pixels[size_t(y) * size + x], 4);
    }
    // Rounds up to whole 32-bit groups: 16 pixels take 4 bytes, 48 take 8.
    int mask_row = (size + 31) / 32 * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::string row(size_t(mask_row), '\0');
        for (int x = 0; x < size; ++x) {
            // The leftmost pixel is the highest bit, so x = 10 sets 0x20 in byte 1. Partly
            // transparent pixels stay unmasked and rely on their alpha.
            if (picture.pixels[size_t(y) * size + x] >> 24 == 0) row[x / 8] |= char(0x80 >> x % 8);
        }
        out += row;
    }
    return out;
}

}  // namespace

std::string encode_ico(const std::vector<Picture>& pictures) {
    std::vector<std::string> images;
    for (const Picture& picture : pictures) {
        int size = picture.width;
        if (size <= 0 || size > 256 || picture.height != size ||
            picture.pixels.size() != size_t(size) * size)
            return "";
        // All images are encoded before the directory is written, because its entries need their
        // byte lengths.
        images.push_back(size == 256 ? encode_png(picture) : icon_bitmap(picture));
    }
    if (images.empty()) return "";
    std::string out;
    put_le(out, 0, 2);
    put_le(out, 1, 2);  // an icon, not a cursor
    put_le(out, uint32_t(images.size()), 2);
    // Image data begins after the 6-byte header and one 16-byte entry per image, at 118 for seven.
    // The images must be appended in entry order, or these offsets point to the wrong data.
    size_t offset = 6 + 16 * images.size();
    for (size_t i = 0; i < images.size(); ++i) {
        int size = pictures[i].width;
        put_le(out, uint32_t(size & 0xFF), 1);  // 0 stands for 256
        put_le(out, uint32_t(size & 0xFF), 1);
        put_le(out, 0, 2);  // no palette, reserved
        put_le(out, 1, 2);
        put_le(out, 32, 2);
        put_le(out, uint32_t(images[i].size()), 4);
        put_le(out, uint32_t(offset), 4);
        offset += images[i].size();
    }
    for (const std::string& image : images) out += image;
    return out;
}

}  // namespace icons
