/*
 * Builds expected pictures in plain integer arithmetic and compares them pixel by pixel with what
 * the game produced. Images, text and filled boxes all end in one blending step, which clips to
 * the picture and rounds, so the order of drawing calls decides what lies on top. Character art is
 * split into lines, drawn on such a picture and then turned into an image with transparent gaps.
 * The comparisons report a mismatch as a test assertion that carries the first differing pixel.
 */
#include "model.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/font.h"

namespace model {

namespace {

// Channels must already lie in 0..255: nothing is masked here, so a larger value would spill into
// its neighbour.
uint32_t pack(Rgb c) {
    return 0xFF000000u | static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 |
           static_cast<uint32_t>(c.b);
}

Rgb unpack(uint32_t p) {
    return {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
            static_cast<int>(p & 0xFF)};
}

// n / 255 to the nearest integer; 255 is odd, so there are no ties.
int div255(int n) {
    // Adding 127 rounds up from a remainder of 128: 127 gives 0, 128 gives 1. This holds for n >=
    // 0 only, as division truncates towards zero.
    return (n + 127) / 255;
}

}  // namespace

Picture::Picture(int width, int height, Rgb fill)
    : width(width), height(height), pixels(static_cast<size_t>(width) * height, pack(fill)) {}

// Points outside the picture are dropped, so callers may draw across its edges. White over a
// channel of 24 at alpha 128 gives (255 * 128 + 24 * 127) / 255, rounded to 140.
void Picture::blend(int x, int y, Rgb c, int alpha) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t& p = pixels[static_cast<size_t>(y) * width + x];
    Rgb d = unpack(p);
    auto mix = [alpha](int s, int d) { return div255(s * alpha + d * (255 - alpha)); };
    p = pack({mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b)});
}

void Picture::image(const kit::Image& image, int x, int y, int alpha) {
    int left = x - image.handle_x, top = y - image.handle_y;
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            uint32_t p = image.pixels[static_cast<size_t>(j) * image.width + i];
            // The pixel's own alpha is scaled and rounded to a byte first, then blend rounds
            // again.
            int a = div255(static_cast<int>(p >> 24) * alpha);
            blend(left + i, top + j, unpack(p), a);
        }
    }
}

void Picture::text(const std::string& text, int x, int y, Rgb colour, int alpha) {
    for (unsigned char ch : text) {
        const uint8_t* rows = kit::font_glyph(ch);
        // A character without a glyph takes no space: x stays put and the next one closes up.
        if (!rows) continue;
        for (int r = 0; r < kit::FONT_HEIGHT; ++r)
            for (int c = 0; c < kit::FONT_WIDTH; ++c)
                if (rows[r] & (0x80 >> c)) blend(x + c, y + r, colour, alpha);
        x += kit::FONT_WIDTH;
    }
}

void Picture::fill(int x, int y, int w, int h, Rgb colour) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) blend(i, j, colour, 255);
}

// A line break ends a line rather than starting one, so "a\r\nb\n" gives "a" and "b", and empty
// input gives no lines.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < bytes.size()) {
        std::string line;
        while (pos < bytes.size()) {
            char c = bytes[pos++];
            if (c == '\n' || c == '\0') break;
            if (c != '\r') line += c;
        }
        out.push_back(line);
    }
    return out;
}

kit::Image art(const std::string& bytes, Rgb start) {
    // Drawn on a cleared black picture as large as the image: a background cell behind every
    // character but a space, the glyph one pixel above the cell's top, each line's colour 19/20
    // of the one above.
    const std::vector<std::string> rows = lines(bytes);
    int width = 0;
    for (const std::string& line : rows) width = std::max(width, static_cast<int>(line.size()));
    int height = static_cast<int>(rows.size());
    // Odd cell counts are padded to even ones: a single "V" becomes 2 x 2 cells, 16 x 20 pixels,
    // with its handle at (8, 10).
    width += width % 2;
    height += height % 2;
    Picture picture(width * 8, height * 10, {0, 0, 0});
    Rgb colour = start;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const std::string& line = rows[static_cast<size_t>(row)];
        for (int i = 0; i < static_cast<int>(line.size()); ++i) {
            if (line[i] == ' ') continue;
            // The cell must be filled before its glyph, or it would cover it. In the first line
            // the glyph's top row falls at y = -1 and is clipped.
            picture.fill(i * 8, row * 10, 8, 10, {0, 0, 24});
            picture.text(std::string(1, line[i]), i * 8, row * 10 - 1, colour);
        }
        // Truncated anew at each line, blank ones included: 255, 242, 229. Scaling the start
        // colour directly would give 230 for the third.
        colour = {colour.r * 19 / 20, colour.g * 19 / 20, colour.b * 19 / 20};
    }
    kit::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.handle_x = image.width / 2;
    image.handle_y = image.height / 2;
    for (uint32_t p : picture.pixels)
        image.pixels.push_back((p & 0xFFFFFFu) ? p : 0);  // pure black is transparent
    return image;
}

namespace {

testing::AssertionResult compare(const std::vector<uint32_t>& got,
                                 const std::vector<uint32_t>& want, int width, int y0, int y1) {
    // Checked before any indexing; the rows asked for must also lie inside the picture.
    if (got.size() != want.size()) {
        return testing::AssertionFailure()
               << got.size() << " pixels where " << want.size() << " were expected";
    }
    int wrong = 0, first_x = 0, first_y = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            if (got[i] == want[i]) continue;
            // Only the first mismatch in reading order sets the position, while the count goes on.
            if (!wrong++) first_x = x, first_y = y;
        }
    }
    if (!wrong) return testing::AssertionSuccess();
    size_t i = static_cast<size_t>(first_y) * width + first_x;
    char first[80];
    std::snprintf(first, sizeof first, "(%d, %d) is %08X, not %08X", first_x, first_y, got[i],
                  want[i]);
    return testing::AssertionFailure() << wrong << " pixels differ; the first, " << first;
}

}  // namespace

testing::AssertionResult same_pixels(const std::vector<uint32_t>& got, const Picture& want, int y0,
                                     int y1) {
    return compare(got, want.pixels, want.width, y0, y1 < 0 ? want.height : y1);
}

testing::AssertionResult same_pixels(const kit::Image& got, const kit::Image& want) {
    // Equal pixel counts are not enough: 16 x 20 and 20 x 16 images hold equally many. Handles are
    // not compared.
    if (got.width != want.width || got.height != want.height) {
        return testing::AssertionFailure() << got.width << " x " << got.height << " pixels, not "
                                           << want.width << " x " << want.height;
    }
    return compare(got.pixels, want.pixels, want.width, 0, want.height);
}

}  // namespace model
