// Exact integer pixel arithmetic shared by the drawing code and its fast paths.
#pragma once
#ifndef KIT_INTERNAL
#error "core/pixel.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kit::detail {

// round(a * b / 255) for a, b in 0..255 (exact: (x + (x >> 8)) >> 8 with x = a * b + 128).
inline uint32_t mul255(uint32_t a, uint32_t b) {
    uint32_t x = a * b + 128;
    return (x + (x >> 8)) >> 8;
}

// round((s * a + d * (255 - a)) / 255): s over d at alpha a.
inline uint32_t mix255(uint32_t s, uint32_t d, uint32_t a) {
    uint32_t x = s * a + d * (255 - a) + 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t pack_rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One pixel of source colour (r, g, b) and alpha a, already tinted, combined into d by mode.
inline uint32_t combine(uint32_t d, uint32_t r, uint32_t g, uint32_t b, uint32_t a, int mode) {
    uint32_t dr = (d >> 16) & 255, dg = (d >> 8) & 255, db = d & 255;
    switch (mode) {
        case 1:
            return a >= 128 ? pack_rgb(r, g, b) : d;
        case 3:
            return pack_rgb(mix255(r, dr, a), mix255(g, dg, a), mix255(b, db, a));
        case 4: {
            uint32_t nr = dr + mul255(r, a), ng = dg + mul255(g, a), nb = db + mul255(b, a);
            return pack_rgb(nr > 255 ? 255 : nr, ng > 255 ? 255 : ng, nb > 255 ? 255 : nb);
        }
        case 5:
            return pack_rgb(mul255(r, dr), mul255(g, dg), mul255(b, db));
        default:
            return pack_rgb(r, g, b);
    }
}

// Blend modes other than 1..5 draw like 2.
inline int effective_mode(int mode) {
    return mode >= 1 && mode <= 5 ? mode : 2;
}

// Sets count pixels to colour. Eight pixels go in one copy: a loop of single 32-bit stores is not
// vectorised at -O2 and costs several times as much over a whole window.
inline void fill_pixels(uint32_t* dst, size_t count, uint32_t colour) {
    const uint32_t block[8] = {colour, colour, colour, colour, colour, colour, colour, colour};
    size_t i = 0;
    for (; i + 8 <= count; i += 8) std::memcpy(dst + i, block, sizeof block);
    for (; i < count; ++i) dst[i] = colour;
}

uint32_t* back_buffer_pixels();  // the writable back buffer (draw.cpp), nullptr before it exists

}  // namespace kit::detail
