// Rectangles, texts and images at the far ends of int: every call clips to the back buffer
// exactly as the rules say, worked out here in 64-bit arithmetic, and writes nothing else.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/internal.h"
#include "core/pixel.h"
#include "draw_reference.h"
#include "kit/draw.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/window.h"

namespace {

using namespace kit;

constexpr int W = 64, H = 40;

// Coordinates from one end of int to the other, with some that put a shape across the buffer.
const int coordinates[] = {INT_MIN, INT_MIN + 1, -2147483000, -9,          -1,     0,
                           3,       60,          2147483000,  INT_MAX - 7, INT_MAX};
const int sizes[] = {INT_MIN, -1, 0, 1, 5, 70, INT_MAX};

class Extremes : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::reset_drawing();
        open_graphics(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                set_blend(SOLIDBLEND);
                set_color(x * 4, y * 6, (x * 37 + y * 11) % 256);
                draw_rect(x, y, 1, 1);
            }
        before.assign(back_buffer(), back_buffer() + W * H);
        set_blend(ALPHABLEND);
        set_color(200, 40, 250);
        set_alpha(0.6);
    }
    std::vector<uint32_t> now() const { return {back_buffer(), back_buffer() + W * H}; }
    std::vector<uint32_t> before;
};

bool inside(int64_t v, int64_t from, int64_t length) {
    return v >= from && v < from + length;
}

TEST_F(Extremes, RectanglesClipInWideArithmetic) {
    for (int x : coordinates)
        for (int y : coordinates)
            for (int w : sizes)
                for (int h : sizes) {
                    std::vector<uint32_t> want = before;
                    for (int py = 0; py < H; ++py)
                        for (int px = 0; px < W; ++px)
                            if (inside(px, x, w) && inside(py, y, h))
                                want[py * W + px] = drawref::combine(before[py * W + px], 200, 40,
                                                                     250, alpha_byte(), ALPHABLEND);
                    draw_rect(x, y, w, h);
                    ASSERT_EQ(now(), want) << x << ", " << y << ", " << w << " x " << h;
                    std::copy(before.begin(), before.end(), detail::back_buffer_pixels());
                }
}

TEST_F(Extremes, TextsClipInWideArithmetic) {
    // Code 7 has no glyph and takes no space; the rest advance 8 pixels each.
    const std::string text = std::string("Ag\x07~#") + std::string(12, 'W');
    for (int x : coordinates)
        for (int y : coordinates) {
            std::vector<uint32_t> want = before;
            int64_t gx = x;
            for (unsigned char ch : text) {
                const uint8_t* rows = font_glyph(ch);
                if (!rows) continue;
                for (int r = 0; r < FONT_HEIGHT; ++r)
                    for (int c = 0; c < FONT_WIDTH; ++c) {
                        int64_t px = gx + c, py = int64_t(y) + r;
                        if (!(rows[r] & (0x80 >> c)) || px < 0 || py < 0 || px >= W || py >= H)
                            continue;
                        uint32_t& p = want[py * W + px];
                        p = drawref::combine(p, 200, 40, 250, alpha_byte(), ALPHABLEND);
                    }
                gx += FONT_WIDTH;
            }
            draw_text(text, x, y);
            ASSERT_EQ(now(), want) << x << ", " << y;
            std::copy(before.begin(), before.end(), detail::back_buffer_pixels());
        }
}

// A small image of mixed alpha, drawn with handles at either end of int, so that some far
// positions bring it back onto the buffer.
TEST_F(Extremes, ImagesClipInWideArithmetic) {
    ImageRef image = create_image(5, 4);
    for (int i = 0; i < 20; ++i)
        image->pixels[i] = uint32_t(i % 3 == 0 ? 255 : i * 12) << 24 | uint32_t(i * 13) << 16 |
                           uint32_t(255 - i) << 8 | uint32_t(i * 40 % 256);
    const std::pair<int, int> handles[] = {
        {0, 0}, {2, 2}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-7, INT_MAX}, {INT_MAX, -7}};
    for (auto [hx, hy] : handles)
        for (int x : coordinates)
            for (int y : coordinates) {
                image->handle_x = hx;
                image->handle_y = hy;
                int64_t left = int64_t(x) - hx, top = int64_t(y) - hy;
                std::vector<uint32_t> want = before;
                for (int py = 0; py < H; ++py)
                    for (int px = 0; px < W; ++px)
                        if (inside(px, left, 5) && inside(py, top, 4))
                            want[py * W + px] = drawref::draw_pixel(
                                before[py * W + px], image->pixels[(py - top) * 5 + px - left], 200,
                                40, 250, alpha_byte(), ALPHABLEND);
                draw_image(*image, x, y);
                ASSERT_EQ(now(), want) << "handle " << hx << ", " << hy << " at " << x << ", " << y;
                std::copy(before.begin(), before.end(), detail::back_buffer_pixels());
            }
}

// Overlap tested by brute force over the first image's pixels, in 64 bits.
bool overlap(const Image& a, int ax, int ay, const Image& b, int bx, int by) {
    int64_t al = int64_t(ax) - a.handle_x, at = int64_t(ay) - a.handle_y;
    int64_t bl = int64_t(bx) - b.handle_x, bt = int64_t(by) - b.handle_y;
    for (int j = 0; j < a.height; ++j)
        for (int i = 0; i < a.width; ++i) {
            int64_t sx = al + i - bl, sy = at + j - bt;  // the screen pixel in b's own pixels
            if (a.pixels[j * a.width + i] >> 24 < 128 || !inside(sx, 0, b.width) ||
                !inside(sy, 0, b.height))
                continue;
            if (b.pixels[sy * b.width + sx] >> 24 >= 128) return true;
        }
    return false;
}

TEST_F(Extremes, OverlapIsTestedInWideArithmetic) {
    ImageRef a = create_image(3, 2), b = create_image(2, 2);
    a->pixels = {0xFF000001u, 0, 0xFF000001u, 0, 0x80000001u, 0};
    b->pixels = {0x7F000001u, 0xFF000001u, 0, 0xFF000001u};
    const std::pair<int, int> handles[] = {{0, 0}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}};
    const int places[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, 2, INT_MAX - 1, INT_MAX};
    int hits = 0;
    for (auto [ha, hb] : handles)
        for (int ax : places)
            for (int bx : places)
                for (int by : {-1, 0, 1}) {
                    a->handle_x = ha;
                    b->handle_x = hb;
                    bool want = overlap(*a, ax, 0, *b, bx, by);
                    hits += want;
                    ASSERT_EQ(images_collide(*a, ax, 0, *b, bx, by), want)
                        << ha << "/" << hb << ": " << ax << " and " << bx << ", " << by;
                }
    EXPECT_GT(hits, 10);  // the table reaches overlaps, not only misses

    // Images whose sizes do not match their pixels never overlap and are never read.
    Image odd;
    odd.width = -1;
    odd.height = 5;
    EXPECT_FALSE(images_collide(odd, 0, 0, *a, 0, 0));
    odd.width = INT_MAX;
    odd.height = INT_MAX;
    odd.pixels = {0xFFFFFFFFu};
    EXPECT_FALSE(images_collide(*a, 0, 0, odd, 0, 0));
    draw_image(odd, 0, 0);
    EXPECT_EQ(now(), before);
}

// Images up to a side of 16,384 and 2^24 pixels are made; anything larger is an empty image.
TEST(ImageSizes, TheLargestImageHasBothLimits) {
    struct Case {
        int width, height;
        bool made;
    };
    const Case cases[] = {
        {16384, 1024, true},       {16384, 1025, false},      {4096, 4096, true},
        {4097, 4096, false},       {1, 16384, true},          {16385, 1, false},
        {INT_MAX, INT_MAX, false}, {INT_MIN, INT_MIN, false}, {INT_MAX, -1, false},
    };
    for (const Case& c : cases) {
        ImageRef image = create_image(c.width, c.height);
        EXPECT_EQ(image->width, c.made ? c.width : 0) << c.width << " x " << c.height;
        EXPECT_EQ(image->height, c.made ? c.height : 0) << c.width << " x " << c.height;
        EXPECT_EQ(image->pixels.size(), c.made ? size_t(c.width) * c.height : 0u);
    }
}

}  // namespace
