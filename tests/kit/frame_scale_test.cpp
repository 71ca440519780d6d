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
using kit::detail::opening_factor;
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

// The factor a window opens at: the display's scale rounded down, as far as the work area allows.
TEST(FrameScale, OpeningFactorFollowsTheDisplayScaleAsFarAsItFits) {
    struct Case {
        int frame_w, frame_h, percent, room_w, room_h, factor;
    } cases[] = {
        {640, 512, 100, 3840, 2100, 1},  // an unscaled display stays at the frame's size
        {640, 512, 125, 1920, 1040, 1},
        {640, 512, 150, 1920, 1040, 1},
        {640, 512, 175, 3840, 2100, 1},
        {640, 512, 200, 2560, 1400, 2},  // 1280 x 1024
        {640, 512, 200, 1280, 1024, 2},  // exactly the room
        {640, 512, 200, 1279, 1024, 1},  // one column short
        {640, 512, 250, 3840, 2100, 2},
        {640, 512, 300, 3840, 2100, 3},
        {640, 512, 400, 3840, 2100, 4},  // 2048 rows would fit, not 2560
        {640, 512, 500, 3840, 2100, 4},  // scale above what fits: what fits
        {1008, 710, 200, 2880, 1750, 2},
        {1008, 710, 200, 1920, 1040, 1},  // a 1080p laptop at 200 %
        {1008, 710, 300, 3840, 2100, 2},  // 3024 x 2130 would not fit 2100 rows
        {640, 512, 200, 600, 400, 1},     // a room smaller than the frame: never below 1
        {640, 512, 0, 3840, 2100, 1},     // no scale known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame_w) + " at " + std::to_string(c.percent) + "% in " +
                     std::to_string(c.room_w) + "x" + std::to_string(c.room_h));
        EXPECT_EQ(opening_factor(c.frame_w, c.frame_h, c.percent, c.room_w, c.room_h), c.factor);
    }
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
