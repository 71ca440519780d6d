// The built-in fixed-pitch font: 96 glyphs for codes 32..127, 8 pixels wide, 16 high.
#pragma once
#include <cstdint>

namespace kit {

constexpr int FONT_WIDTH = 8;
constexpr int FONT_HEIGHT = 16;

// Row bitmaps of the glyph for a code, bit 7 = leftmost pixel; nullptr outside 32..127.
const uint8_t* font_glyph(int code);

}  // namespace kit
