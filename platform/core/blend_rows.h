// The inner loops of drawing: one row of pixels at a time, exact to the rules in pixel.h.
#pragma once
#ifndef KIT_INTERNAL
#error "core/blend_rows.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstdint>

namespace kit::detail {

// Glyph rows in mode 3: in row k < count, the 8 pixels at dst + k * stride take the source
// colour (r, g, b) at alpha a where bit (7 - i) of rows[k] is set. All must lie in the buffer.
void blend_glyph(uint32_t* dst, int stride, const uint8_t* rows, int count, uint32_t r, uint32_t g,
                 uint32_t b, uint32_t a);
// blend_glyph through one of the vector kernels it chooses from, so that each can be held to the
// rule on a machine that would run the other: false (nothing drawn) where this build or
// processor has not got that one.
enum class GlyphKernel { Sse2, Avx2 };
bool blend_glyph_with(GlyphKernel kernel, uint32_t* dst, int stride, const uint8_t* rows, int count,
                      uint32_t r, uint32_t g, uint32_t b, uint32_t a);

// Image row in mode 3 drawn with colour white: src over dst at each pixel's alpha times a.
void blend_image_row_white(uint32_t* dst, const uint32_t* src, int count, uint32_t a);

// Two image rows in mode 3 drawn with colour white, from at alpha a and then to at alpha b, in one
// pass: the same pixels as blend_image_row_white with from, then with to. With ground, over that
// colour instead of what dst holds.
void cross_fade_row(uint32_t* dst, const uint32_t* from, const uint32_t* to, int count, uint32_t a,
                    uint32_t b, const uint32_t* ground = nullptr);

// Image row in any mode with any tint; the general path.
void draw_image_row(uint32_t* dst, const uint32_t* src, int count, uint32_t r, uint32_t g,
                    uint32_t b, uint32_t a, int mode);

}  // namespace kit::detail
