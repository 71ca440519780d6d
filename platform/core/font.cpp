// The built-in font: glyph rows turned from their readable source form into bitmaps when
// compiling (a malformed row or a missing glyph stops the build).
#include "kit/font.h"

#include <array>

namespace kit {

namespace {

constexpr int ROWS = 96 * FONT_HEIGHT;  // 96 glyphs, codes 32..127

constexpr const char* glyph_source[ROWS] = {
#include "core/font_glyphs.inc"
};

constexpr std::array<uint8_t, ROWS> make_bitmaps() {
    std::array<uint8_t, ROWS> bits{};
    for (int i = 0; i < ROWS; ++i) {
        uint8_t row = 0;
        for (int c = 0; c < FONT_WIDTH; ++c)
            if (glyph_source[i][c] == '#') row |= uint8_t(0x80 >> c);
        bits[i] = row;
    }
    return bits;
}

constexpr std::array<uint8_t, ROWS> bitmaps = make_bitmaps();

}  // namespace

const uint8_t* font_glyph(int code) {
    if (code < 32 || code > 127) return nullptr;
    return &bitmaps[(code - 32) * FONT_HEIGHT];
}

}  // namespace kit
