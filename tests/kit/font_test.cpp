// The built-in font: 96 glyphs for codes 32..127 and nothing else.
#include "kit/font.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

using kit::font_glyph;

TEST(Font, HasGlyphsOnlyForCodes32To127) {
    // Codes 31 and 128 touch the range from outside, so together with the loop over 32..127 they
    // pin both of its ends.
    for (int code : {-1, 0, 31, 128, 175, 255, 256, 100000})
        EXPECT_EQ(font_glyph(code), nullptr) << code;
    for (int code = 32; code <= 127; ++code) EXPECT_NE(font_glyph(code), nullptr) << code;
}

TEST(Font, SpaceIsBlankAndEveryVisibleCharacterHasDistinctDots) {
    const uint8_t* space = font_glyph(32);
    for (int r = 0; r < kit::FONT_HEIGHT; ++r) EXPECT_EQ(space[r], 0);
    // A set merges equal shapes, so the 95 codes 33..127 leave 95 entries only if each pair of
    // glyphs differs in at least one row.
    std::set<std::vector<uint8_t>> shapes;
    for (int code = 33; code <= 127; ++code) {
        const uint8_t* rows = font_glyph(code);
        std::vector<uint8_t> shape(rows, rows + kit::FONT_HEIGHT);
        EXPECT_NE(shape, std::vector<uint8_t>(kit::FONT_HEIGHT, 0)) << code;
        shapes.insert(shape);
    }
    EXPECT_EQ(shapes.size(), 95u);  // no two characters look alike
}

}  // namespace
