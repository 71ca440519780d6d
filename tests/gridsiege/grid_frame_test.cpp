// Drawing the grid frame by frame: where a cell is drawn, how cells fade and empty, the
// background flash, and the screen shake.
#include <gtest/gtest.h>

#include <climits>

#include "grid.h"
#include "gs_helpers.h"
#include "kit/font.h"

namespace {

int red(uint32_t p) {
    return (p >> 16) & 255;
}
int green(uint32_t p) {
    return (p >> 8) & 255;
}

struct Box {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

// The pixels of the frame just presented whose green channel is above 128.
Box green_pixels() {
    Box b;
    for (int y = 0; y < kit::back_buffer_height(); ++y) {
        for (int x = 0; x < kit::back_buffer_width(); ++x) {
            if (green(kit::back_buffer_pixel(x, y)) > 128) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
        }
    }
    return b;
}

void set_row(int p, std::array<int, 6> values) {
    for (int k = 0; k < 6; ++k) pal[p][k] = values[k];
}

struct Seen {
    std::string ch;
    float a;
};

// The cell (5, 6) before each frame, and the brightest green drawn in its place in each frame.
struct FadeRun {
    std::vector<Seen> before;
    std::vector<int> drawn;
};

FadeRun fade_run(float step, int frames) {
    FadeRun run;
    gs::run_body(
        [&] {
            set_row(1, {0, 255, 0, 0, 0, 0});
            puttext(4, 6, "#", 1, step, 1.0f);
            for (;;) {
                run.before.push_back({gridch[5][6], grida[5][6][0]});
                drawgrid();
            }
        },
        frames,
        [&](int) {
            int most = 0;
            for (int y = 13 * 6 + 8; y < 13 * 6 + 8 + 16; ++y)
                for (int x = 56; x < 64; ++x)
                    most = std::max(most, green(kit::back_buffer_pixel(x, y)));
            run.drawn.push_back(most);
        });
    return run;
}

// Step 0.2 from alpha 1: six frames above 0 (the last at about 3e-8 by single-precision
// rounding), one more at 0 or below, then the cell is empty.
TEST(GridFrame, FadeStepPointTwo) {
    FadeRun run = fade_run(0.2f, 10);
    ASSERT_EQ(run.before.size(), 10u);
    for (int f = 0; f < 6; ++f) {
        EXPECT_GT(run.before[f].a, 0) << f;
        EXPECT_EQ(run.before[f].ch, "#") << f;
    }
    EXPECT_LT(run.before[5].a, 1e-6f);
    EXPECT_LE(run.before[6].a, 0);
    EXPECT_EQ(run.before[6].ch, "#");
    EXPECT_EQ(run.before[7].ch, " ");
    EXPECT_EQ(run.drawn[0], 255);
    EXPECT_GT(run.drawn[0], run.drawn[1]);
    EXPECT_GT(run.drawn[3], run.drawn[4]);
    EXPECT_GT(run.drawn[4], 0);
    for (int f = 5; f < 10; ++f) EXPECT_EQ(run.drawn[f], 0) << f;
}

TEST(GridFrame, FadeStepOne) {
    FadeRun run = fade_run(1.0f, 4);
    EXPECT_EQ(run.drawn[0], 255);
    EXPECT_EQ(run.before[1].ch, "#");  // drawn once more, invisibly
    EXPECT_EQ(run.before[1].a, 0);
    EXPECT_EQ(run.drawn[1], 0);
    EXPECT_EQ(run.before[2].ch, " ");
}

// Fade step 0 never fades; a text rewritten every frame stays steady and fades once left alone.
TEST(GridFrame, SteadyAndRewrittenTexts) {
    std::vector<Seen> steady, rewritten;
    gs::run_body(
        [&] {
            puttext(0, 1, "S", 1, 0, 1);
            for (int f = 0;; ++f) {
                if (f < 20) puttext(0, 2, "R", 1, 0.2f, 1);
                steady.push_back({gridch[1][1], grida[1][1][0]});
                rewritten.push_back({gridch[1][2], grida[1][2][0]});
                drawgrid();
            }
        },
        40);
    for (int f = 0; f < 40; ++f) EXPECT_EQ(steady[f].a, 1.0f) << f;
    for (int f = 0; f < 20; ++f) EXPECT_EQ(rewritten[f].a, 1.0f) << f;
    EXPECT_EQ(rewritten[25].ch, "R");
    EXPECT_LE(rewritten[25].a, 0);
    EXPECT_EQ(rewritten[26].ch, " ");
}

TEST(GridFrame, CellsAreDrawnOnTheirPixelPositions) {
    std::vector<Box> seen;
    gs::run_body(
        [] {
            set_row(1, {0, 255, 0, 0, 0, 0});
            puttext(2, 3, "#", 1, 0, 1);  // column 3, row 3
            for (;;) drawgrid();
        },
        1, [&](int) { seen.push_back(green_pixels()); });
    ASSERT_EQ(seen.size(), 1u);
    const Box& b = seen[0];
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.x0, 10 * 3 + 6);
    EXPECT_LT(b.x1, 10 * 3 + 6 + 8);
    EXPECT_GE(b.y0, 13 * 3 + 8);
    EXPECT_LT(b.y1, 13 * 3 + 8 + 16);
}

// Every glyph pixel sits exactly where the font puts it, with its top-left corner at
// (10c + 6, 13r + 8), and nothing else is drawn. The cells are at the grid's corners and edges
// and none stands right above another, so no glyph foot overlaps the next one.
TEST(GridFrame, GlyphPixelsMatchTheFontAtTheirCells) {
    struct Put {
        int c, r;
        char ch;
    };
    const Put puts[] = {{0, 0, 'A'},   {61, 0, 'M'},  {0, 37, '@'}, {61, 37, 'W'},
                        {30, 18, '#'}, {31, 19, 'g'}, {7, 5, '|'},  {52, 36, '_'}};
    std::vector<uint32_t> frame;
    gs::run_body(
        [&] {
            set_row(1, {255, 255, 255, 0, 0, 0});
            for (const Put& p : puts) puttext(p.c - 1, p.r, std::string(1, p.ch), 1, 0, 1);
            for (;;) drawgrid();
        },
        1, [&](int) { frame = kit::headless::presented_frame(); });
    const int w = 640, h = 512;
    ASSERT_EQ(frame.size(), size_t(w * h));
    std::vector<uint32_t> want(frame.size(), 0x000000);
    for (const Put& p : puts) {
        const uint8_t* glyph = kit::font_glyph(p.ch);
        ASSERT_NE(glyph, nullptr);
        for (int y = 0; y < kit::FONT_HEIGHT; ++y)
            for (int x = 0; x < kit::FONT_WIDTH; ++x)
                if (glyph[y] & (0x80 >> x))
                    want[size_t(13 * p.r + 8 + y) * w + size_t(10 * p.c + 6 + x)] = 0xFFFFFF;
    }
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t got = frame[size_t(y) * w + x] & 0xFFFFFF;
            if (got == want[size_t(y) * w + x]) continue;
            if (++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << got;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A white flash: white in the next frame, 10 darker in each after, black from the 27th on.
TEST(GridFrame, FlashFadesToBlack) {
    std::vector<int> background;
    gs::run_body(
        [] {
            set_row(3, {255, 255, 255, 0, 0, 0});
            setflash(3);
            for (;;) drawgrid();
        },
        40, [&](int) { background.push_back(red(kit::back_buffer_pixel(1, 1))); });
    ASSERT_EQ(background.size(), 40u);
    EXPECT_EQ(background[0], 0);
    for (int f = 1; f < 40; ++f) EXPECT_EQ(background[f], std::max(0, 255 - 10 * (f - 1))) << f;
    EXPECT_EQ(background[26], 5);
    EXPECT_EQ(background[27], 0);
}

struct ShakeCase {
    int shake;
    int shaken_frames;
    bool flashes;  // a shake of 10 or more flashes palette row 10 in its first frame
};

TEST(GridFrame, ShakeCountsFramesAndFlashesWhenStrong) {
    for (ShakeCase c : {ShakeCase{10, 10, true}, ShakeCase{4, 4, false}, ShakeCase{1, 1, false}}) {
        std::vector<int> states;
        std::vector<Box> boxes;
        std::vector<int> background;
        gs::run_body(
            [&] {
                set_row(1, {0, 255, 0, 0, 0, 0});
                set_row(10, {200, 0, 0, 0, 0, 0});
                puttext(29, 18, "#", 1, 0, 1);
                shake = c.shake;
                for (;;) {
                    states.push_back(kit::random_state());
                    drawgrid();
                }
            },
            16,
            [&](int) {
                boxes.push_back(green_pixels());
                background.push_back(red(kit::back_buffer_pixel(1, 1)));
            });
        ASSERT_EQ(boxes.size(), 16u);
        const Box still = boxes.back();
        for (int f = 0; f + 1 < 16; ++f) {
            bool shaken = f < c.shaken_frames;
            bool flash = c.flashes && f == 0;
            // Two draws per shaken frame, three more for the flash; two steps per draw.
            EXPECT_EQ(random_steps(states[f], states[f + 1]), (shaken ? 4 : 0) + (flash ? 6 : 0))
                << "shake " << c.shake << ", frame " << f;

            // The offset is trunc(U(-1, 1) * 10) across and trunc(U(-1, 1) * 13) down.
            int dx = 0, dy = 0;
            if (shaken) {
                int now = kit::random_state();
                kit::seed_random(states[f]);
                dx = static_cast<int>(kit::random_real(-1, 1) * 10);
                dy = static_cast<int>(kit::random_real(-1, 1) * 13);
                kit::seed_random(now);
            }
            EXPECT_EQ(boxes[f].x0 - still.x0, dx) << "shake " << c.shake << ", frame " << f;
            EXPECT_EQ(boxes[f].y0 - still.y0, dy) << "shake " << c.shake << ", frame " << f;
        }
        EXPECT_EQ(background[1], c.flashes ? 200 : 0) << "shake " << c.shake;
        EXPECT_EQ(shake, 0);
    }
}

}  // namespace
