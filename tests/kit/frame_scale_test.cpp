// Bigger pictures: the whole-number factor that fits, the centred place of the frame, the window
// size steps of F10, and the nearest-neighbour copy into a larger surface.
#include "core/frame_scale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kit::detail::centred_frame;
using kit::detail::fit_factor;
using kit::detail::FrameRect;
using kit::detail::next_window_factor;
using kit::detail::scale_frame;

TEST(FrameScale, LargestWholeFactorThatFitsBothWays) {
    struct Case {
        int area_w, area_h, factor;
    } cases[] = {
        {640, 512, 1},   {1279, 1024, 1}, {1280, 1024, 2}, {1920, 1080, 2},
        {3840, 2160, 4}, {2560, 1440, 2}, {5120, 2880, 5}, {600, 400, 1},  // never below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.area_w) + "x" + std::to_string(c.area_h));
        EXPECT_EQ(fit_factor(640, 512, c.area_w, c.area_h), c.factor);
    }
    EXPECT_EQ(fit_factor(1008, 710, 3840, 2160), 3);  // 3024 x 2130
}

TEST(FrameScale, FrameIsCentredOnTheArea) {
    EXPECT_EQ(centred_frame(640, 512, 640, 512), (FrameRect{0, 0, 640, 512}));
    EXPECT_EQ(centred_frame(640, 512, 1920, 1080), (FrameRect{320, 28, 1280, 1024}));
    EXPECT_EQ(centred_frame(1008, 710, 3840, 2160), (FrameRect{408, 15, 3024, 2130}));
    // A screen smaller than the frame: the frame keeps its size and is cut evenly at both sides.
    EXPECT_EQ(centred_frame(1008, 710, 1000, 700), (FrameRect{-4, -5, 1008, 710}));
}

TEST(FrameScale, WindowSizesCycleThroughTheMultiplesThatFit) {
    // A 3840 x 2100 desktop below its panel: 640 x 512 fits 4 times (2048 rows would not fit 5).
    std::vector<int> steps;
    int factor = 1;
    for (int i = 0; i < 5; ++i)
        steps.push_back(factor = next_window_factor(factor, 640, 512, 3840, 2100));
    EXPECT_EQ(steps, (std::vector<int>{2, 3, 4, 1, 2}));
    EXPECT_EQ(next_window_factor(1, 1008, 710, 1920, 1050), 1);  // only 1x fits: stays at 1
    EXPECT_EQ(next_window_factor(6, 640, 512, 1920, 1080), 1);   // moved to a smaller display
}

// Every pixel of the scaled picture comes from the source pixel above it; the rest is untouched.
TEST(FrameScale, NearestNeighbourCopyAtEveryFactorAndClipped) {
    const int w = 5, h = 3;
    std::vector<uint32_t> src(w * h);
    for (int i = 0; i < w * h; ++i) src[i] = 0xFF000000u | uint32_t(i * 0x010203);
    struct Case {
        int factor, dst_w, dst_h, at_x, at_y;
    } cases[] = {
        {1, 5, 3, 0, 0}, {2, 14, 8, 2, 1}, {3, 15, 9, 0, 0}, {4, 13, 7, -3, -2}, {3, 8, 20, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const int pitch = c.dst_w + 3;  // rows longer than the picture, as surfaces may have
        const uint32_t untouched = 0x12345678;
        std::vector<uint32_t> dst(size_t(pitch) * c.dst_h, untouched);
        scale_frame(src.data(), w, h, c.factor, dst.data(), pitch, c.dst_w, c.dst_h, c.at_x,
                    c.at_y);
        for (int y = 0; y < c.dst_h; ++y) {
            for (int x = 0; x < pitch; ++x) {
                int sx = x - c.at_x, sy = y - c.at_y;
                bool inside =
                    x < c.dst_w && sx >= 0 && sy >= 0 && sx < w * c.factor && sy < h * c.factor;
                uint32_t want = inside ? src[(sy / c.factor) * w + sx / c.factor] : untouched;
                ASSERT_EQ(dst[size_t(y) * pitch + x], want) << "at " << x << "," << y;
            }
        }
    }
}

}  // namespace
