// Images: the mask copy, the opaque copy, drawing at the handle, tinting and the overlap test.
#include "kit/image.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/internal.h"
#include "draw_reference.h"
#include "kit/draw.h"
#include "kit/window.h"

namespace {

using namespace kit;

class Images : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::reset_drawing();
        open_graphics(32, 24);
    }
    static void dot(int x, int y, int r, int g, int b) {
        set_blend(SOLIDBLEND);
        set_alpha(1);
        set_color(r, g, b);
        draw_rect(x, y, 1, 1);
    }
    // Draws a 30 x 3 image at (1, 2) of the 32 x 24 buffer and checks every pixel against the
    // reference rules: blended inside, untouched outside.
    static void draw_and_check(const Image& image, int mode, int r, int g, int b, double alpha) {
        std::vector<uint32_t> before(back_buffer(), back_buffer() + 32 * 24);
        set_blend(mode);
        set_color(r, g, b);
        set_alpha(alpha);
        draw_image(image, 1, 2);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) {
                uint32_t old = before[y * 32 + x];
                bool inside = x >= 1 && x < 31 && y >= 2 && y < 5;
                uint32_t want = inside
                                    ? drawref::draw_pixel(old, image.pixels[(y - 2) * 30 + x - 1],
                                                          r, g, b, alpha_byte(), mode)
                                    : old;
                ASSERT_EQ(back_buffer_pixel(x, y), want) << "at " << x << "," << y;
            }
    }
};

TEST_F(Images, GrabTurnsExactBlackTransparentAndTheRestOpaque) {
    set_cls_color(0, 0, 0);
    cls();
    dot(1, 0, 0, 0, 1);  // nearly black stays
    dot(2, 0, 0, 0, 24);
    dot(0, 1, 255, 255, 255);
    ImageRef image = create_image(3, 2);
    EXPECT_EQ(image->pixels, std::vector<uint32_t>(6, 0u));
    grab_image(*image, 0, 0);
    EXPECT_EQ(image->pixels,
              (std::vector<uint32_t>{0, 0xFF000001u, 0xFF000018u, 0xFFFFFFFFu, 0, 0}));
    // Parts outside the back buffer read as black, so they come out transparent.
    grab_image(*image, 30, 23);
    EXPECT_EQ(image->pixels, std::vector<uint32_t>(6, 0u));
}

TEST_F(Images, BackBufferCopyStaysOpaque) {
    set_cls_color(0, 0, 0);
    cls();
    dot(1, 1, 9, 8, 7);
    ImageRef image = image_from_back_buffer(0, 0, 2, 2);
    EXPECT_EQ(image->pixels,
              (std::vector<uint32_t>{0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF090807u}));
    EXPECT_EQ(image->handle_x, 0);
    EXPECT_EQ(image->handle_y, 0);
}

// Over the whole buffer just cleared, the cross-fade takes the clear colour in its own pass: the
// same pixels as the clear and both images drawn in turn.
TEST_F(Images, CrossFadeOverTheWholeClearedBuffer) {
    const uint32_t ground = 0xFF000018;
    ImageRef from = create_image(32, 24), to = create_image(32, 24);
    for (size_t i = 0; i < from->pixels.size(); ++i) {
        from->pixels[i] = i % 7 ? ground : 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        to->pixels[i] = i % 5 ? ground : 0xFF000000u | uint32_t(i * 40503u);
    }
    to->pixels[100] = 0x80FFFFFFu;  // a see-through pixel
    // Row 20 is the ground colour in both images: there the clear alone decides each pixel.
    std::fill_n(from->pixels.begin() + 20 * 32, 32, ground);
    std::fill_n(to->pixels.begin() + 20 * 32, 32, ground);
    for (double t : {0.0, 0.4, 1.0}) {
        SCOPED_TRACE(t);
        dot(3, 3, 255, 0, 0);  // gone with the clear
        dot(5, 20, 255, 0, 0);
        set_cls_color(0, 0, 24);
        cls();
        set_blend(ALPHABLEND);
        set_color(255, 255, 255);
        draw_cross_fade(*from, *to, t, 0, 0);
        for (size_t i = 0; i < from->pixels.size(); ++i) {
            uint32_t want = drawref::draw_pixel(ground, from->pixels[i], 255, 255, 255,
                                                int((1 - t) * 255), ALPHABLEND);
            want =
                drawref::draw_pixel(want, to->pixels[i], 255, 255, 255, int(t * 255), ALPHABLEND);
            ASSERT_EQ(back_buffer()[i], want) << "at " << i;
        }
    }
}

// A copy reaching past any edge of the 32 x 24 buffer: opaque black there, the buffer inside.
TEST_F(Images, BackBufferCopyPastTheEdgesIsOpaqueBlackThere) {
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) dot(x, y, x, y, 1);
    for (auto [x, y] : {std::pair{-2, -1}, {30, 22}, {-40, 3}, {33, 0}, {5, 30}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        ImageRef image = image_from_back_buffer(x, y, 4, 3);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                const int bx = x + i, by = y + j;
                const bool inside = bx >= 0 && bx < 32 && by >= 0 && by < 24;
                EXPECT_EQ(
                    image->pixels[j * 4 + i],
                    inside ? 0xFF000001u | uint32_t(bx) << 16 | uint32_t(by) << 8 : 0xFF000000u)
                    << "at " << i << "," << j;
            }
    }
}

TEST_F(Images, BadSizesGiveEmptyImages) {
    for (auto [w, h] : {std::pair{0, 5}, {5, -1}, {-3, -3}, {1 << 20, 1 << 20}}) {
        ImageRef image = create_image(w, h);
        EXPECT_EQ(image->width, 0);
        EXPECT_TRUE(image->pixels.empty());
        ImageRef copy = image_from_back_buffer(0, 0, w, h);
        EXPECT_TRUE(copy->pixels.empty());
        draw_image(*copy, 0, 0);
        grab_image(*image, 0, 0);
    }
}

TEST_F(Images, MidHandleIsHalfTheSizeAndDrawingPutsTheHandleAtThePoint) {
    ImageRef image = create_image(5, 4);
    mid_handle(*image);
    EXPECT_EQ(image->handle_x, 2);
    EXPECT_EQ(image->handle_y, 2);
    image->pixels[0] = 0xFF112233u;          // top-left pixel
    image->pixels[5 * 4 - 1] = 0xFF445566u;  // bottom-right pixel
    set_cls_color(0, 0, 0);
    cls();
    set_blend(ALPHABLEND);
    set_color(255, 255, 255);
    set_alpha(1);
    draw_image(*image, 10, 10);
    EXPECT_EQ(back_buffer_pixel(8, 8), 0xFF112233u);
    EXPECT_EQ(back_buffer_pixel(12, 11), 0xFF445566u);
    EXPECT_EQ(back_buffer_pixel(9, 8), 0xFF000000u);  // transparent pixels leave the background
    // Partly off every edge: only the visible part, nothing out of bounds.
    cls();
    draw_image(*image, 1, 1);
    draw_image(*image, 31, 23);
    draw_image(*image, -100, 5000);
    EXPECT_EQ(back_buffer_pixel(29, 21), 0xFF112233u);
    EXPECT_EQ(back_buffer_pixel(3, 2), 0xFF445566u);
}

// A row long enough for the opaque-run path next to mixed-alpha pixels, white and tinted,
// in every mode, against the written-out rules.
TEST_F(Images, DrawingTintsAndBlendsEveryPixelExactly) {
    ImageRef image = create_image(30, 3);
    for (int i = 0; i < 90; ++i) {
        uint32_t alpha =
            i < 20 ? 255 : (i % 4 == 0 ? 0 : (i % 4 == 1 ? 128 : (i % 4 == 2 ? 127 : 200)));
        image->pixels[i] =
            alpha << 24 | uint32_t(i * 2) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 7 % 256);
    }
    struct Case {
        int mode, r, g, b;
        double alpha;
    };
    for (Case c : {Case{ALPHABLEND, 255, 255, 255, 0.7},
                   {ALPHABLEND, 255, 255, 255, 1.0},
                   {ALPHABLEND, 100, 200, 255, 0.9},
                   {MASKBLEND, 255, 255, 255, 1.0},
                   {MASKBLEND, 255, 255, 255, 0.6},
                   {SOLIDBLEND, 50, 60, 70, 0.5},
                   {LIGHTBLEND, 255, 128, 255, 0.8},
                   {SHADEBLEND, 255, 255, 200, 1.0}}) {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x) dot(x, y, x * 8, 255 - y * 10, (x * y) % 256);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " alpha " + std::to_string(c.alpha));
        draw_and_check(*image, c.mode, c.r, c.g, c.b, c.alpha);
    }
}

// A star field over its own background colour: opaque pixels equal to what is under them stay as
// they are, and the few that differ (in the image or underneath) are blended exactly.
TEST_F(Images, OpaqueImageOverTheSameColoursBlendsExactly) {
    const uint32_t ground = 0xFF000018;
    ImageRef stars = create_image(30, 3);
    std::fill(stars->pixels.begin(), stars->pixels.end(), ground);
    stars->pixels[1 * 30 + 20] = 0xFFE6FF40;  // a star in the second run of row 1
    stars->pixels[2 * 30 + 3] = 0xFFFFFFFF;   // a star in the first run of row 2
    for (double alpha : {0.0, 0.3, 0.7, 1.0}) {
        set_cls_color(0, 0, 24);
        cls();
        dot(26, 4, 200, 0, 0);  // something already drawn under the field's background
        dot(5, 2, 0, 90, 0);
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        draw_and_check(*stars, ALPHABLEND, 255, 255, 255, alpha);
    }
}

// A cross-fade gives the pixels of `from` drawn at 1 - t and then `to` at t, alphas cut to bytes:
// in one pass for two alike opaque fields in white alpha blending (runs of the background, runs
// with a star, a run with a see-through pixel), in two otherwise; clipped at the buffer's edge;
// the alpha set before stays.
TEST_F(Images, CrossFadeEqualsBothImagesDrawnInTurn) {
    const uint32_t ground = 0xFF000018;
    auto field = [&](uint32_t star, int width, int at) {
        ImageRef image = create_image(width, 3);
        std::fill(image->pixels.begin(), image->pixels.end(), ground);
        image->pixels[size_t(at)] = star;
        image->pixels[size_t(width + 33)] = 0xFF102030u ^ star;
        return image;
    };
    ImageRef from = field(0xFFE6FF40u, 40, 5), to = field(0xFFFFFFFFu, 40, 19);
    ImageRef see_through = field(0x80FF0000u, 40, 40 + 17), narrow = field(0xFF00FF00u, 20, 2);
    struct Case {
        const char* name;
        const Image* to;
        int mode, r, g, b;
    } cases[] = {
        {"one pass", to.get(), ALPHABLEND, 255, 255, 255},
        {"a see-through pixel", see_through.get(), ALPHABLEND, 255, 255, 255},
        {"tinted", to.get(), ALPHABLEND, 255, 200, 255},
        {"lighten", to.get(), LIGHTBLEND, 255, 255, 255},
        {"another size", narrow.get(), ALPHABLEND, 255, 255, 255},
    };
    for (const Case& c : cases) {
        for (double t : {0.0, 0.3, 0.5, 0.999, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + " t " + std::to_string(t));
            set_cls_color(0, 0, 24);
            cls();
            dot(9, 3, 200, 0, 0);  // something already drawn under the fields' background
            std::vector<uint32_t> before(back_buffer(), back_buffer() + 32 * 24);
            set_blend(c.mode);
            set_color(c.r, c.g, c.b);
            set_alpha(0.6);
            draw_cross_fade(*from, *c.to, t, -3, 2);
            EXPECT_EQ(alpha_byte(), 153);
            const int a = int((1 - t) * 255), b = int(t * 255);
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x) {
                    uint32_t want = before[y * 32 + x];
                    const int i = x + 3, j = y - 2;
                    if (j >= 0 && j < 3 && i < from->width)
                        want = drawref::draw_pixel(want, from->pixels[j * from->width + i], c.r,
                                                   c.g, c.b, a, c.mode);
                    if (j >= 0 && j < 3 && i < c.to->width)
                        want = drawref::draw_pixel(want, c.to->pixels[j * c.to->width + i], c.r,
                                                   c.g, c.b, b, c.mode);
                    ASSERT_EQ(back_buffer_pixel(x, y), want) << "at " << x << "," << y;
                }
        }
    }
}

// Two 4 x 4 images, each with a single solid pixel, placed so the solid pixels meet or not.
TEST(ImageOverlap, NeedsAlphaOf128InBothAtOneScreenPixel) {
    auto single = [](int x, int y, uint32_t alpha) {
        ImageRef image = create_image(4, 4);
        image->pixels[y * 4 + x] = alpha << 24 | 0xFFFFFF;
        mid_handle(*image);  // handle (2, 2)
        return image;
    };
    struct Case {
        uint32_t alpha_a, alpha_b;
        int bx, by;
        bool hit;
    };
    // a's pixel (3, 3) sits at screen (11, 11) when a is drawn at (10, 10).
    const Case cases[] = {
        {255, 255, 10, 10, true},   // b's pixel (3, 3) at the same place
        {255, 255, 11, 10, false},  // one pixel apart
        {128, 128, 10, 10, true},   // the threshold counts
        {127, 255, 10, 10, false},          {255, 127, 10, 10, false},
        {255, 255, -2147483647, 10, false},  // far away, no overflow
    };
    for (const Case& c : cases) {
        ImageRef a = single(3, 3, c.alpha_a), b = single(3, 3, c.alpha_b);
        EXPECT_EQ(images_collide(*a, 10, 10, *b, c.bx, c.by), c.hit)
            << c.alpha_a << " " << c.alpha_b << " " << c.bx << "," << c.by;
        EXPECT_EQ(images_collide(*b, c.bx, c.by, *a, 10, 10), c.hit);
    }
    // Overlapping boxes whose solid pixels do not meet.
    ImageRef a = single(0, 0, 255), b = single(3, 3, 255);
    EXPECT_FALSE(images_collide(*a, 10, 10, *b, 10, 10));
    EXPECT_TRUE(images_collide(*a, 13, 13, *b, 10, 10));
    // A damaged image (pixels missing) never collides and never reads out of bounds.
    a->pixels.resize(3);
    EXPECT_FALSE(images_collide(*a, 10, 10, *b, 10, 10));
}

}  // namespace
