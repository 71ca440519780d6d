// The drawing state, blend modes, rectangles and text, pixel for pixel.
#include "kit/draw.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "core/internal.h"
#include "draw_reference.h"
#include "kit/font.h"
#include "kit/window.h"

namespace {

using namespace kit;

class Drawing : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::reset_drawing();
        open_graphics(64, 40);
    }
    // Fills the buffer with a pattern that covers many channel values.
    void fill_pattern() {
        for (int y = 0; y < back_buffer_height(); ++y)
            for (int x = 0; x < back_buffer_width(); ++x) {
                set_blend(SOLIDBLEND);
                set_color(x * 4, y * 6, (x * 37 + y * 11) % 256);
                draw_rect(x, y, 1, 1);
            }
    }
};

TEST_F(Drawing, StateIsClampedAndAlphaTruncated) {
    set_color(-5, 300, 128);
    EXPECT_EQ(color_red(), 0);
    EXPECT_EQ(color_green(), 255);
    EXPECT_EQ(color_blue(), 128);
    struct Case {
        double alpha;
        int stored;
    };
    for (Case c : {Case{1.0, 255},
                   {0.999, 254},
                   {0.5, 127},
                   {0.004, 1},
                   {0.0039, 0},
                   {-2, 0},
                   {7, 255},
                   {std::nan(""), 0}}) {
        set_alpha(c.alpha);
        EXPECT_EQ(alpha_byte(), c.stored) << c.alpha;
    }
    set_cls_color(-1, 256, 7);
    cls();
    EXPECT_EQ(back_buffer_pixel(0, 0), 0xFF00FF07u);
    EXPECT_EQ(back_buffer_pixel(63, 39), 0xFF00FF07u);
    EXPECT_EQ(back_buffer_pixel(64, 0), 0u);  // outside
}

// Each blend mode over every background value of the pattern, against the written-out rules.
TEST_F(Drawing, BlendModesMatchTheRulesPixelForPixel) {
    struct Case {
        int mode;
        int r, g, b;
        double alpha;
    };
    const Case cases[] = {
        {MASKBLEND, 200, 100, 50, 0.51},
        {MASKBLEND, 200, 100, 50, 0.5},
        {SOLIDBLEND, 10, 20, 30, 0.2},
        {ALPHABLEND, 255, 128, 0, 0.6},
        {ALPHABLEND, 1, 254, 77, 0.003},
        {ALPHABLEND, 90, 91, 92, 1.0},
        {LIGHTBLEND, 200, 100, 3, 0.75},
        {SHADEBLEND, 128, 255, 64, 0.3},
        {9, 40, 50, 60, 0.1},  // unknown modes draw like 2
    };
    for (const Case& c : cases) {
        fill_pattern();
        std::vector<uint32_t> before(back_buffer(), back_buffer() + 64 * 40);
        set_blend(c.mode);
        set_color(c.r, c.g, c.b);
        set_alpha(c.alpha);
        draw_rect(0, 0, 64, 40);
        int mode = c.mode >= 1 && c.mode <= 5 ? c.mode : 2;
        for (int i = 0; i < 64 * 40; ++i) {
            uint32_t want = drawref::combine(before[i], c.r, c.g, c.b, alpha_byte(), mode);
            ASSERT_EQ(back_buffer()[i], want) << "mode " << c.mode << " pixel " << i;
        }
    }
}

TEST_F(Drawing, RectanglesAreClippedToTheBuffer) {
    set_cls_color(0, 0, 0);
    cls();
    set_color(255, 255, 255);
    draw_rect(-3, -3, 5, 5);                  // covers (0..1, 0..1)
    draw_rect(62, 38, 100, 100);              // covers (62..63, 38..39)
    draw_rect(10, 10, 0, 5);                  // empty
    draw_rect(10, 10, -4, -4);                // empty
    draw_rect(2147483600, 5, 2147483600, 5);  // far right, no overflow
    int lit = 0;
    for (int i = 0; i < 64 * 40; ++i) lit += back_buffer()[i] == 0xFFFFFFFFu;
    EXPECT_EQ(lit, 8);
    EXPECT_EQ(back_buffer_pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(back_buffer_pixel(2, 2), 0xFF000000u);
    EXPECT_EQ(back_buffer_pixel(63, 39), 0xFFFFFFFFu);
}

// The clear goes eight pixels at a time: buffers of other sizes get their last pixels too.
TEST_F(Drawing, ClsReachesEveryPixelOfAnyBufferSize) {
    for (int width : {1, 7, 8, 9, 15, 17, 63}) {
        detail::reset_drawing();
        open_graphics(width, 3);
        fill_pattern();
        set_cls_color(10, 20, 30);
        cls();
        const uint32_t* pixels = back_buffer();
        int cleared = 0;
        for (int i = 0; i < width * 3; ++i) cleared += pixels[i] == 0xFF0A141Eu;
        EXPECT_EQ(cleared, width * 3) << width << " pixels wide";
    }
}

// Text fills a pending clear only down to its own rows; the rest, and a clear asked for again
// after that, must still reach every other pixel.
TEST_F(Drawing, ClsFilledInPartByTextStillReachesEveryPixel) {
    fill_pattern();
    set_blend(ALPHABLEND);
    set_color(255, 255, 255);
    set_cls_color(10, 20, 30);
    cls();
    draw_text("#", 0, 0);
    set_cls_color(40, 50, 60);
    cls();
    draw_text("#", 0, 20);
    const uint8_t* rows = font_glyph('#');
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            bool dot = x < 8 && y >= 20 && y < 36 && (rows[y - 20] & (0x80 >> x));
            ASSERT_EQ(back_buffer_pixel(x, y), dot ? 0xFFFFFFFFu : 0xFF28323Cu) << x << "," << y;
        }
}

// The glyph's dots take the colour; its blank pixels keep the background.
TEST_F(Drawing, TextPutsGlyphDotsAtTopLeft) {
    set_cls_color(0, 0, 24);
    cls();
    set_color(255, 127, 0);
    draw_text("A", 5, 7);
    const uint8_t* rows = font_glyph('A');
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            bool dot = x >= 5 && x < 13 && y >= 7 && y < 23 && (rows[y - 7] & (0x80 >> (x - 5)));
            ASSERT_EQ(back_buffer_pixel(x, y), dot ? 0xFFFF7F00u : 0xFF000018u) << x << "," << y;
        }
}

TEST_F(Drawing, CodesOutsideTheFontDrawNothingAndTakeNoSpace) {
    std::string with_gaps = std::string("A") + '\x1f' + char(128) + char(175) + '\0' + "B";
    cls();
    draw_text(with_gaps, 3, 2);
    std::vector<uint32_t> gapped(back_buffer(), back_buffer() + 64 * 40);
    cls();
    draw_text("AB", 3, 2);
    EXPECT_EQ(std::vector<uint32_t>(back_buffer(), back_buffer() + 64 * 40), gapped);
    cls();
    draw_text(std::string("\x01\x7f", 1), 0, 0);  // code 1 alone: nothing
    for (int i = 0; i < 64 * 40; ++i) ASSERT_EQ(back_buffer()[i], 0xFF000000u);
}

TEST_F(Drawing, TextFarOutsideTheBufferDrawsNothing) {
    cls();
    // Each case: where "abc" would start; every glyph of it falls outside the 64 x 40 buffer.
    const std::pair<int, int> starts[] = {{INT_MAX - 3, 0}, {INT_MIN, 5}, {0, INT_MAX},
                                          {0, INT_MIN},     {64, 0},      {-24, 0},
                                          {0, -16},         {0, 40}};
    for (auto [x, y] : starts) draw_text("abc", x, y);
    for (int i = 0; i < 64 * 40; ++i) ASSERT_EQ(back_buffer()[i], 0xFF000000u) << i;
}

// Glyphs inside the buffer take the fast row path, clipped ones the per-pixel path: the two
// must agree, at every alpha and over every background.
TEST_F(Drawing, AlphaTextIsExactWhetherClippedOrNot) {
    for (double alpha : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        for (int x : {-5, 0, 20, 60}) {
            fill_pattern();
            set_blend(ALPHABLEND);
            std::vector<uint32_t> before(back_buffer(), back_buffer() + 64 * 40);
            set_color(250, 3, 129);
            set_alpha(alpha);
            draw_text("#", x, -4);
            const uint8_t* rows = font_glyph('#');
            for (int y = 0; y < 40; ++y)
                for (int px = 0; px < 64; ++px) {
                    int gx = px - x, gy = y + 4;
                    bool dot = gx >= 0 && gx < 8 && gy >= 0 && gy < 16 && (rows[gy] & (0x80 >> gx));
                    uint32_t old = before[y * 64 + px];
                    uint32_t want = dot ? drawref::combine(old, 250, 3, 129, alpha_byte(), 3) : old;
                    ASSERT_EQ(back_buffer_pixel(px, y), want)
                        << "alpha " << alpha << " x " << x << " at " << px << "," << y;
                }
        }
    }
}

TEST_F(Drawing, NothingIsDrawnWithoutABackBuffer) {
    detail::reset_drawing();
    EXPECT_EQ(back_buffer(), nullptr);
    draw_text("hello", 0, 0);
    draw_rect(0, 0, 10, 10);
    cls();
    EXPECT_EQ(back_buffer_pixel(0, 0), 0u);
    EXPECT_FALSE(open_graphics(0, 10));
    EXPECT_FALSE(open_graphics(10, -1));
}

}  // namespace
