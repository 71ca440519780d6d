// Row kernels of text and image drawing. Each gives exactly what combine() in pixel.h gives;
// the vector forms use round(x / 255) = (x + 128) * 257 >> 16 on 16-bit lanes.
#include "core/blend_rows.h"

#include <algorithm>
#include <cstddef>

#include "core/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__ELF__)
#include <immintrin.h>
#define KIT_WIDE_GLYPHS 1  // a glyph row in one 256-bit register where the processor has AVX2
#endif

namespace kit::detail {

namespace {

#if defined(__SSE2__)
// For each byte of glyph dots, the 8 per-pixel select masks (all ones where a dot is).
struct DotMasks {
    alignas(32) uint32_t lanes[256][8];
    DotMasks() {
        for (int dots = 0; dots < 256; ++dots)
            for (int i = 0; i < 8; ++i) lanes[dots][i] = (dots & (0x80 >> i)) ? ~0u : 0u;
    }
};
const DotMasks dot_masks;

// Four pixels over d: round((s * a + d * (255 - a)) / 255) per channel, alpha set to 255.
inline __m128i mix4(__m128i d, __m128i inv_a, __m128i sa_plus_half) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k257 = _mm_set1_epi16(257);
    __m128i lo = _mm_unpacklo_epi8(d, zero);
    __m128i hi = _mm_unpackhi_epi8(d, zero);
    lo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(lo, inv_a), sa_plus_half), k257);
    hi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(hi, inv_a), sa_plus_half), k257);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(int(0xFF000000u)));
}
#endif

#if KIT_WIDE_GLYPHS
// blend_glyph with the eight pixels of a row in one register: mix4 on two lanes of 128 bits.
__attribute__((target("avx2"))) void blend_glyph_wide(uint32_t* dst, int stride,
                                                      const uint8_t* rows, int count, uint32_t r,
                                                      uint32_t g, uint32_t b, uint32_t a) {
    const short sb = short(b * a + 128), sg = short(g * a + 128), sr = short(r * a + 128);
    const __m256i inv_a = _mm256_set1_epi16(short(255 - a));
    const __m256i sa =
        _mm256_setr_epi16(sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0);
    const __m256i zero = _mm256_setzero_si256(), k257 = _mm256_set1_epi16(257);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    for (int k = 0; k < count; ++k) {
        if (!rows[k]) continue;
        __m256i* p = reinterpret_cast<__m256i*>(dst + size_t(k) * stride);
        __m256i d = _mm256_loadu_si256(p);
        __m256i lo = _mm256_unpacklo_epi8(d, zero), hi = _mm256_unpackhi_epi8(d, zero);
        lo = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(lo, inv_a), sa), k257);
        hi = _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(hi, inv_a), sa), k257);
        __m256i n = _mm256_or_si256(_mm256_packus_epi16(lo, hi), opaque);
        __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(dot_masks.lanes[rows[k]]));
        _mm256_storeu_si256(p, _mm256_blendv_epi8(d, n, m));
    }
}

const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

#if defined(__SSE2__)
// Lanes are B, G, R, A of two pixels.
void blend_glyph_sse2(uint32_t* dst, int stride, const uint8_t* rows, int count, uint32_t r,
                      uint32_t g, uint32_t b, uint32_t a) {
    const short sb = short(b * a + 128), sg = short(g * a + 128), sr = short(r * a + 128);
    const __m128i inv_a = _mm_set1_epi16(short(255 - a));
    const __m128i sa = _mm_setr_epi16(sb, sg, sr, 0, sb, sg, sr, 0);
    for (int k = 0; k < count; ++k) {
        if (!rows[k]) continue;
        const __m128i* masks = reinterpret_cast<const __m128i*>(dot_masks.lanes[rows[k]]);
        __m128i* p = reinterpret_cast<__m128i*>(dst + size_t(k) * stride);
        __m128i d0 = _mm_loadu_si128(p), d1 = _mm_loadu_si128(p + 1);
        __m128i m0 = _mm_load_si128(masks), m1 = _mm_load_si128(masks + 1);
        __m128i n0 = mix4(d0, inv_a, sa), n1 = mix4(d1, inv_a, sa);
        _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(m0, n0), _mm_andnot_si128(m0, d0)));
        _mm_storeu_si128(p + 1, _mm_or_si128(_mm_and_si128(m1, n1), _mm_andnot_si128(m1, d1)));
    }
}
#endif

}  // namespace

void blend_glyph(uint32_t* dst, int stride, const uint8_t* rows, int count, uint32_t r, uint32_t g,
                 uint32_t b, uint32_t a) {
#if KIT_WIDE_GLYPHS
    if (has_avx2) return blend_glyph_wide(dst, stride, rows, count, r, g, b, a);
#endif
#if defined(__SSE2__)
    blend_glyph_sse2(dst, stride, rows, count, r, g, b, a);
#else
    for (int k = 0; k < count; ++k)
        for (int i = 0; i < 8; ++i)
            if (rows[k] & (0x80 >> i)) {
                uint32_t* px = dst + size_t(k) * stride + i;
                *px = combine(*px, r, g, b, a, 3);
            }
#endif
}

bool blend_glyph_with(GlyphKernel kernel, uint32_t* dst, int stride, const uint8_t* rows, int count,
                      uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // A build without a kernel asked for (the page's WebAssembly) has none to run.
    (void)dst, (void)stride, (void)rows, (void)count, (void)r, (void)g, (void)b, (void)a;
    switch (kernel) {
        case GlyphKernel::Sse2:
#if defined(__SSE2__)
            blend_glyph_sse2(dst, stride, rows, count, r, g, b, a);
            return true;
#else
            return false;
#endif
        case GlyphKernel::Avx2:
#if KIT_WIDE_GLYPHS
            if (!has_avx2) return false;
            blend_glyph_wide(dst, stride, rows, count, r, g, b, a);
            return true;
#else
            return false;
#endif
    }
    return false;
}

namespace {

// Mode 3, white, fully opaque source pixels: one alpha for every byte, alpha bytes stay 255.
inline void mix_opaque_run(uint8_t* dst, const uint8_t* src, int bytes, uint32_t a) {
    uint16_t sa = uint16_t(a), inv = uint16_t(255 - a);
    for (int i = 0; i < bytes; ++i) {
        uint16_t x = uint16_t(src[i] * sa + dst[i] * inv + 128);
        dst[i] = uint8_t((uint32_t(x) * 257) >> 16);  // a single high-half multiply
    }
}

inline bool all_opaque(const uint32_t* src, int count) {
    uint32_t all = 0xFF000000u;
    for (int k = 0; k < count; ++k) all &= src[k];
    return (all >> 24) == 255;
}

inline bool all_clear(const uint32_t* src, int count) {
    uint32_t any = 0;
    for (int k = 0; k < count; ++k) any |= src[k];
    return (any >> 24) == 0;
}

// True when every pixel's alpha is 0 or 255, as in images grabbed from the back buffer.
inline bool clear_or_opaque(const uint32_t* src, int count) {
    uint32_t partly = 0;
    for (int k = 0; k < count; ++k) partly |= uint32_t((src[k] >> 24) + 1) & 0xFEu;
    return partly == 0;
}

inline bool same_pixels(const uint32_t* a, const uint32_t* b, int count) {
    uint32_t differ = 0;
    for (int k = 0; k < count; ++k) differ |= a[k] ^ b[k];
    return differ == 0;
}

// True when every pixel of both runs is colour.
inline bool both_all(const uint32_t* a, const uint32_t* b, int count, uint32_t colour) {
    uint32_t differ = 0;
    for (int k = 0; k < count; ++k) differ |= (a[k] ^ colour) | (b[k] ^ colour);
    return differ == 0;
}

}  // namespace

// Cloned for wider vector units, chosen once when the program loads; x86-64 only, where those
// units exist, and ELF only, whose loader makes the choice (ifunc); Windows programs keep SSE2.
#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void blend_image_row_white(uint32_t* dst, const uint32_t* src, int count, uint32_t a) {
    constexpr int CHUNK = 16;
    for (int i = 0; i < count; i += CHUNK) {
        int n = count - i < CHUNK ? count - i : CHUNK;
        if (all_opaque(src + i, n)) {
            // An opaque pixel over the same pixel stays as it is at any alpha; a star field over
            // its own background colour is mostly that, so such runs are not written at all.
            if (same_pixels(dst + i, src + i, n)) continue;
            mix_opaque_run(reinterpret_cast<uint8_t*>(dst + i),
                           reinterpret_cast<const uint8_t*>(src + i), n * 4, a);
            continue;
        }
        if (all_clear(src + i, n)) continue;  // a sprite's see-through surroundings
        if (a == 255 && clear_or_opaque(src + i, n)) {
            // A sprite drawn at full alpha: its opaque pixels replace what is there.
            for (int k = i; k < i + n; ++k) dst[k] = src[k] >> 24 ? src[k] : dst[k];
            continue;
        }
        for (int k = i; k < i + n; ++k) {
            uint32_t s = src[k], sa = mul255(s >> 24, a);
            if (sa) dst[k] = combine(dst[k], (s >> 16) & 255, (s >> 8) & 255, s & 255, sa, 3);
        }
    }
}

#if defined(__x86_64__) && defined(__ELF__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void cross_fade_row(uint32_t* dst, const uint32_t* from, const uint32_t* to, int count, uint32_t a,
                    uint32_t b, const uint32_t* ground) {
    constexpr int CHUNK = 16;
    const uint16_t sa = uint16_t(a), inv_a = uint16_t(255 - a);
    const uint16_t sb = uint16_t(b), inv_b = uint16_t(255 - b);
    const bool opaque_ground = ground && (*ground >> 24) == 255;
    for (int i = 0; i < count; i += CHUNK) {
        int n = count - i < CHUNK ? count - i : CHUNK;
        // Opaque ground under both images' pixels of the same colour stays as it is, as below,
        // found in one test instead of four: most of a star field is its background. Pixels that
        // already hold it are not written again.
        if (opaque_ground && both_all(from + i, to + i, n, *ground)) {
            if (!both_all(dst + i, dst + i, n, *ground)) std::fill_n(dst + i, n, *ground);
            continue;
        }
        if (ground) std::fill_n(dst + i, n, *ground);  // a chunk at a time, while it is in cache
        if (all_opaque(from + i, n) && all_opaque(to + i, n)) {
            if (same_pixels(dst + i, from + i, n) && same_pixels(dst + i, to + i, n)) continue;
            uint8_t* d = reinterpret_cast<uint8_t*>(dst + i);
            const uint8_t* f = reinterpret_cast<const uint8_t*>(from + i);
            const uint8_t* t = reinterpret_cast<const uint8_t*>(to + i);
            for (int k = 0; k < n * 4; ++k) {
                uint16_t x = uint16_t(f[k] * sa + d[k] * inv_a + 128);
                uint16_t mid = uint16_t((uint32_t(x) * 257) >> 16);
                uint16_t y = uint16_t(t[k] * sb + mid * inv_b + 128);
                d[k] = uint8_t((uint32_t(y) * 257) >> 16);
            }
            continue;
        }
        blend_image_row_white(dst + i, from + i, n, a);
        blend_image_row_white(dst + i, to + i, n, b);
    }
}

void draw_image_row(uint32_t* dst, const uint32_t* src, int count, uint32_t r, uint32_t g,
                    uint32_t b, uint32_t a, int mode) {
    if (mode == 3 && r == 255 && g == 255 && b == 255) {
        blend_image_row_white(dst, src, count, a);
        return;
    }
    for (int k = 0; k < count; ++k) {
        uint32_t s = src[k];
        dst[k] = combine(dst[k], mul255((s >> 16) & 255, r), mul255((s >> 8) & 255, g),
                         mul255(s & 255, b), mul255(s >> 24, a), mode);
    }
}

}  // namespace kit::detail
