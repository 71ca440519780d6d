// Drawing speed of the kit's renderer: a full Gridsiege-like text frame, a Glyphraid-like star
// cross-fade, and the text frame through SDL2's own software renderer for comparison.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "kit/draw.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/sparse_image.h"
#include "kit/window.h"

namespace {

// Glyph boxes are 8 x 16 and rows only 13 apart, so each box reaches 3 pixels into the row below.
// The last cell starts at (626, 489) and ends at (634, 505), inside the window.
constexpr int COLUMNS = 63, ROWS = 38;  // 2394 cells of 10 x 13 pixels in 640 x 512

struct Cell {
    std::string ch;
    int r, g, b;
    double alpha;
};

// A full grid of varied characters, colours and alphas, fixed so every run draws the same.
std::vector<Cell> make_cells() {
    std::vector<Cell> cells;
    uint32_t s = 4660;
    // The product needs 64 bits before the remainder is taken. The seed must not be 0, or every
    // value would be 0. The first value is 4660 * 48271 = 224942860, and 33 + 224942860 % 94 = 47,
    // the character '/'.
    auto next = [&] { return s = uint32_t(uint64_t(s) * 48271 % 2147483647); };
    // Cells are stored column by column, the order in which both text benchmarks read them back
    // with a running index. A braced list is evaluated left to right, so the calls of next() fall
    // on the same fields in every build.
    for (int c = 0; c < COLUMNS; ++c)
        for (int r = 0; r < ROWS; ++r)
            cells.push_back({std::string(1, char(33 + next() % 94)), int(next() % 256),
                             int(next() % 256), int(next() % 256), (next() % 1000) / 1000.0});
    return cells;
}

// The cells are made before the timed loop, and nothing is cleared or presented inside it, so only
// the colour, alpha and text calls are measured.
void BM_TextFrame(benchmark::State& state) {
    kit::open_graphics(640, 512);
    kit::set_blend(kit::ALPHABLEND);
    std::vector<Cell> cells = make_cells();
    for (auto _ : state) {
        size_t i = 0;
        for (int c = 0; c < COLUMNS; ++c) {
            for (int r = 0; r < ROWS; ++r, ++i) {
                const Cell& cell = cells[i];
                kit::set_color(cell.r, cell.g, cell.b);
                kit::set_alpha(cell.alpha);
                kit::draw_text(cell.ch, 10 * c + 6, 13 * r + 8);
            }
        }
        benchmark::DoNotOptimize(kit::back_buffer());
    }
    state.SetLabel("2394 one-character texts, 640x512");
}
BENCHMARK(BM_TextFrame)->Unit(benchmark::kMicrosecond);

// Two 1008 x 710 opaque star fields over (0, 0, 24), left in white alpha blending.
std::array<kit::ImageRef, 2> star_fields() {
    kit::open_graphics(1008, 710);
    kit::set_blend(kit::ALPHABLEND);
    std::array<kit::ImageRef, 2> stars;
    for (int k = 0; k < 2; ++k) {
        // This colour stays set after the function returns, and the sparse benchmark's cls()
        // relies on it.
        kit::set_cls_color(0, 0, 24);
        kit::cls();
        kit::set_color(200 + 40 * k, 255, 100);
        // Each row starts at its own offset, and the second field is shifted by 31 modulo 97. At y
        // = 13 the first field starts at x = 91 and the second at (91 + 31) % 97 = 25.
        for (int y = 0; y < 710; y += 13)
            for (int x = (y * 7 + k * 31) % 97; x < 1008; x += 97) kit::draw_text(".", x, y);
        stars[k] = kit::image_from_back_buffer(0, 0, 1008, 710);
    }
    kit::set_color(255, 255, 255);
    return stars;
}

void BM_StarCrossFade(benchmark::State& state) {
    std::array<kit::ImageRef, 2> stars = star_fields();
    double t = 0.3;
    for (auto _ : state) {
        // With t = 0.3 the first image is drawn at alpha 0.7 and the second over it at 0.3, so
        // every pixel is blended twice per iteration.
        kit::set_alpha(1 - t);
        kit::draw_image(*stars[0], 0, 0);
        kit::set_alpha(t);
        kit::draw_image(*stars[1], 0, 0);
        benchmark::DoNotOptimize(kit::back_buffer());
    }
    state.SetLabel("two opaque 1008x710 images at alphas 1-t and t");
}
BENCHMARK(BM_StarCrossFade)->Unit(benchmark::kMicrosecond);

// The same cross-fade in one pass of the full images.
void BM_StarCrossFadeOnePass(benchmark::State& state) {
    std::array<kit::ImageRef, 2> stars = star_fields();
    for (auto _ : state) {
        kit::draw_cross_fade(*stars[0], *stars[1], 0.3, 0, 0);
        benchmark::DoNotOptimize(kit::back_buffer());
    }
    state.SetLabel("kit::draw_cross_fade of the same two images at t = 0.3");
}
BENCHMARK(BM_StarCrossFadeOnePass)->Unit(benchmark::kMicrosecond);

// The way Glyphraid draws its sky: a clear, then the cross-fade of the fields' stars alone.
void BM_StarCrossFadeSparse(benchmark::State& state) {
    std::array<kit::ImageRef, 2> stars = star_fields();
    // The key is opaque (0, 0, 24) as ARGB, 24 being 0x18. It has to match the clear colour in
    // star_fields, since that is what tells sky from stars.
    kit::SparseImageRef from = kit::sparse_image(*stars[0], 0xFF000018u);
    kit::SparseImageRef to = kit::sparse_image(*stars[1], 0xFF000018u);
    for (auto _ : state) {
        // The clear is timed too, because it supplies the sky that the sparse images leave out.
        kit::cls();
        kit::draw_cross_fade(*from, *to, 0.3, 0, 0);
        benchmark::DoNotOptimize(kit::back_buffer());
    }
    state.SetLabel("cls and kit::draw_cross_fade of the two fields' stars at t = 0.3");
}
BENCHMARK(BM_StarCrossFadeSparse)->Unit(benchmark::kMicrosecond);

// The same text frame as BM_TextFrame drawn by SDL2's software renderer from a glyph texture.
void BM_TextFrameSdlSoftware(benchmark::State& state) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 640, 512, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, 96 * kit::FONT_WIDTH, kit::FONT_HEIGHT,
                                                        32, SDL_PIXELFORMAT_ARGB8888);
    for (int code = 32; code < 128; ++code) {
        const uint8_t* rows = kit::font_glyph(code);
        // Each glyph row is one byte with its leftmost pixel in the high bit. Unset pixels are
        // transparent white and set ones opaque white, so the colour modulation below gives the
        // exact text colour. Dividing the pitch by 4 turns bytes into pixels.
        for (int y = 0; y < kit::FONT_HEIGHT; ++y)
            for (int x = 0; x < kit::FONT_WIDTH; ++x)
                static_cast<uint32_t*>(atlas->pixels)[y * atlas->pitch / 4 + (code - 32) * 8 + x] =
                    (rows[y] & (0x80 >> x)) ? 0xFFFFFFFFu : 0x00FFFFFFu;
    }
    SDL_Texture* glyphs = SDL_CreateTextureFromSurface(renderer, atlas);
    SDL_SetTextureBlendMode(glyphs, SDL_BLENDMODE_BLEND);
    std::vector<Cell> cells = make_cells();
    for (auto _ : state) {
        size_t i = 0;
        for (int c = 0; c < COLUMNS; ++c) {
            for (int r = 0; r < ROWS; ++r, ++i) {
                const Cell& cell = cells[i];
                SDL_SetTextureColorMod(glyphs, Uint8(cell.r), Uint8(cell.g), Uint8(cell.b));
                // Alphas run from 0 to 0.999, so the truncated value is at most 254.
                SDL_SetTextureAlphaMod(glyphs, Uint8(cell.alpha * 255));
                // The atlas starts at code 32, so '/' (47) is read from x = 15 * 8 = 120.
                SDL_Rect src{(cell.ch[0] - 32) * 8, 0, 8, 16}, dst{10 * c + 6, 13 * r + 8, 8, 16};
                SDL_RenderCopy(renderer, glyphs, &src, &dst);
            }
        }
        // SDL may queue the copies, so the flush makes their drawing happen inside the timed
        // iteration.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(target->pixels);
    }
    // The texture goes before the renderer that owns it, and the renderer before the surface it
    // draws into.
    SDL_DestroyTexture(glyphs);
    SDL_FreeSurface(atlas);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    state.SetLabel("the same frame through SDL_CreateSoftwareRenderer");
}
BENCHMARK(BM_TextFrameSdlSoftware)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
