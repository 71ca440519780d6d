// Sparse images: made from an image and back, and a cross-fade that gives the full images' pixels.
#include "kit/sparse_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/internal.h"
#include "kit/draw.h"
#include "kit/window.h"

namespace {

using namespace kit;

constexpr uint32_t sky = 0xFF000018u;

// A 32 x 24 field of the given ground with the given pixels set: (x, y, colour).
struct Dot {
    int x, y;
    uint32_t colour;
};
ImageRef field(uint32_t ground, std::initializer_list<Dot> dots, int width = 32, int height = 24) {
    ImageRef image = create_image(width, height);
    std::fill(image->pixels.begin(), image->pixels.end(), ground);
    for (const Dot& d : dots) image->pixels[size_t(d.y) * width + d.x] = d.colour;
    return image;
}

class SparseImages : public ::testing::Test {
  protected:
    void SetUp() override {
        detail::reset_drawing();
        open_graphics(32, 24);
    }
    // The buffer after cls (when clear) or after a red dot over the cleared buffer, then the draw.
    static std::vector<uint32_t> after(bool clear, int mode, int r, int g, int b,
                                       const std::function<void()>& draw) {
        set_cls_color(0, 0, 24);
        cls();
        if (!clear) {
            set_blend(SOLIDBLEND);
            set_color(200, 0, 0);
            draw_rect(9, 3, 1, 1);
        }
        set_blend(mode);
        set_color(r, g, b);
        set_alpha(0.6);
        draw();
        EXPECT_EQ(alpha_byte(), 153);
        return {back_buffer(), back_buffer() + 32 * 24};
    }
};

TEST_F(SparseImages, KeepOnlyThePixelsOffTheGroundAndGiveTheWholePictureBack) {
    ImageRef image = field(sky, {{0, 0, 1}, {1, 0, 2}, {31, 0, 3}, {0, 1, 4}, {5, 7, sky + 1}});
    image->handle_x = 3;
    image->handle_y = 4;
    SparseImageRef sparse = sparse_image(*image, sky);
    EXPECT_EQ(sparse->ground, sky);
    ASSERT_EQ(sparse->runs.size(), 4u);  // a run ends at a row's end, the next starts the next row
    EXPECT_EQ(sparse->runs[0].length, 2);
    EXPECT_EQ(sparse->pixels, (std::vector<uint32_t>{1, 2, 3, 4, sky + 1}));
    ImageRef back = full_image(*sparse);
    EXPECT_EQ(back->pixels, image->pixels);
    EXPECT_EQ(back->width, 32);
    EXPECT_EQ(back->handle_x, 3);
    EXPECT_EQ(back->handle_y, 4);

    ImageRef malformed = create_image(4, 4);
    malformed->pixels.resize(3);
    EXPECT_EQ(sparse_image(*malformed, sky)->width, 0);
}

// Against the cross-fade of the full images on the same buffer: one pass over the runs when the
// fields cover the buffer just cleared (stars apart, overlapping, touching, at the rows' ends, a
// see-through one, grounds of their own), the full images' way otherwise.
TEST_F(SparseImages, CrossFadeGivesTheFullImagesPixels) {
    const ImageRef from = field(sky, {{0, 0, 0xFFE6FF40u},
                                      {31, 0, 0xFFFFFFFFu},
                                      {4, 5, 0xFF102030u},
                                      {5, 5, 0xFF203040u},
                                      {10, 5, 0xFF405060u},
                                      {20, 23, 0xFF00FF00u}});
    const ImageRef to = field(sky, {{31, 0, 0xFF808080u},
                                    {5, 5, 0xFF0000FFu},
                                    {6, 5, 0x80FF0000u},
                                    {11, 5, 0xFF00FFFFu},
                                    {0, 23, 0xFFFFFFFFu}});
    const ImageRef dark = field(0xFF000000u, {{7, 9, 0xFFFFFF00u}});
    const ImageRef plain = field(sky, {});
    const ImageRef narrow = field(sky, {{2, 2, 0xFFFFFFFFu}}, 20, 24);
    struct Case {
        const char* name;
        const Image* to;
        bool clear;
        int x, mode, r, g, b;
    } cases[] = {
        {"over the clear", to.get(), true, 0, ALPHABLEND, 255, 255, 255},
        {"grounds of their own", dark.get(), true, 0, ALPHABLEND, 255, 255, 255},
        {"no stars fading in", plain.get(), true, 0, ALPHABLEND, 255, 255, 255},
        {"over a drawing", to.get(), false, 0, ALPHABLEND, 255, 255, 255},
        {"tinted", to.get(), true, 0, ALPHABLEND, 255, 200, 255},
        {"lighten", to.get(), true, 0, LIGHTBLEND, 255, 255, 255},
        {"moved", to.get(), true, -3, ALPHABLEND, 255, 255, 255},
        {"another size", narrow.get(), true, 0, ALPHABLEND, 255, 255, 255},
    };
    for (const Case& c : cases) {
        const SparseImageRef sparse_from = sparse_image(*from, sky);
        const SparseImageRef sparse_to = sparse_image(*c.to, c.to->pixels[1]);
        for (double t : {0.0, 0.3, 0.5, 0.999, 1.0}) {
            SCOPED_TRACE(std::string(c.name) + " t " + std::to_string(t));
            auto want = after(c.clear, c.mode, c.r, c.g, c.b,
                              [&] { draw_cross_fade(*from, *c.to, t, c.x, 0); });
            auto got = after(c.clear, c.mode, c.r, c.g, c.b,
                             [&] { draw_cross_fade(*sparse_from, *sparse_to, t, c.x, 0); });
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << "at " << i % 32 << "," << i / 32;
        }
    }
}

// Where the stars of the two fields touch or overlap in a chain, one field's star bridging two of
// the other's, the chain is blended as one stretch: each pixel still takes both fields' own.
TEST_F(SparseImages, ChainsOfStarsAcrossTheTwoFieldsBlendAsOne) {
    // Stretches of row 3 (first and last pixel), or of two rows' ends, in each field.
    struct Stretch {
        int x0, x1, y;
    };
    const struct {
        const char* name;
        std::vector<Stretch> from, to;
    } cases[] = {
        {"one star bridging two", {{0, 1, 3}, {4, 5, 3}}, {{1, 4, 3}}},
        {"the other way round", {{1, 4, 3}}, {{0, 1, 3}, {4, 5, 3}}},
        {"a long chain", {{0, 1, 3}, {6, 7, 3}, {12, 13, 3}}, {{1, 6, 3}, {8, 12, 3}}},
        {"touching only", {{0, 1, 3}, {4, 5, 3}}, {{2, 3, 3}, {6, 6, 3}}},
        {"a row's end and the next row's start", {{30, 31, 3}}, {{31, 31, 3}, {0, 1, 4}}},
    };
    const auto make = [](const std::vector<Stretch>& stretches, uint32_t colour) {
        ImageRef image = field(sky, {});
        for (const Stretch& s : stretches)
            for (int x = s.x0; x <= s.x1; ++x)
                image->pixels[size_t(s.y) * 32 + size_t(x)] = colour + uint32_t(x) * 0x010203u;
        return image;
    };
    for (const auto& c : cases) {
        const ImageRef from = make(c.from, 0xFF204000u), to = make(c.to, 0xFF802080u);
        const SparseImageRef sparse_from = sparse_image(*from, sky);
        const SparseImageRef sparse_to = sparse_image(*to, sky);
        for (double t : {0.3, 0.5}) {
            SCOPED_TRACE(std::string(c.name) + " t " + std::to_string(t));
            auto want = after(true, ALPHABLEND, 255, 255, 255,
                              [&] { draw_cross_fade(*from, *to, t, 0, 0); });
            auto got = after(true, ALPHABLEND, 255, 255, 255,
                             [&] { draw_cross_fade(*sparse_from, *sparse_to, t, 0, 0); });
            for (size_t i = 0; i < want.size(); ++i)
                ASSERT_EQ(got[i], want[i]) << "at " << i % 32 << "," << i / 32;
        }
    }
}

// Runs put together by hand that leave the picture, overlap, come out of order or point past the
// pixels draw nothing and give an empty picture, rather than reading or writing out of bounds.
TEST_F(SparseImages, MalformedRunsDrawNothing) {
    using Run = SparseImage::Run;
    struct Case {
        const char* name;
        Run run, second;
        size_t pixels;
    } cases[] = {
        {"past the right edge", {30, 0, 3, 0}, {}, 3},
        {"below the picture", {0, 24, 1, 0}, {}, 1},
        {"left of it", {-1, 0, 2, 0}, {}, 2},
        {"past the pixels", {0, 0, 2, 1}, {}, 2},
        {"empty", {0, 0, 0, 0}, {}, 1},
        {"overlapping", {0, 0, 3, 0}, {2, 0, 1, 0}, 3},
        {"out of order", {0, 5, 1, 0}, {0, 4, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SparseImage image;
        image.width = 32;
        image.height = 24;
        image.ground = 0xFFFFFFFFu;
        image.runs = {c.run};
        if (c.second.length) image.runs.push_back(c.second);
        image.pixels.assign(c.pixels, 0xFF00FF00u);
        EXPECT_EQ(full_image(image)->width, 0);
        auto drawn = after(true, ALPHABLEND, 255, 255, 255,
                           [&] { draw_cross_fade(image, image, 0.5, 0, 0); });
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), sky), 32 * 24);
    }
}

}  // namespace
