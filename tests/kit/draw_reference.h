// The drawing rules written out with real arithmetic, as the tests' independent reference.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace drawref {

// round(a * b / 255); never a tie, since 255 is odd.
inline int mul(int a, int b) {
    return int(std::lround(a * b / 255.0));
}

inline int channel(uint32_t p, int shift) {
    return int((p >> shift) & 255);
}

// A source pixel (already tinted: colour s, alpha a) combined into d by the blend mode.
inline uint32_t combine(uint32_t d, int sr, int sg, int sb, int a, int mode) {
    int s[3] = {sr, sg, sb};
    int out[3];
    for (int k = 0; k < 3; ++k) {
        int dc = channel(d, 16 - 8 * k);
        switch (mode) {
            case 1:
                out[k] = a >= 128 ? s[k] : dc;
                break;
            case 3:
                out[k] = int(std::lround((s[k] * a + dc * (255 - a)) / 255.0));
                break;
            case 4:
                out[k] = std::min(255, dc + mul(s[k], a));
                break;
            case 5:
                out[k] = mul(s[k], dc);
                break;
            default:
                out[k] = s[k];
                break;
        }
    }
    return 0xFF000000u | uint32_t(out[0]) << 16 | uint32_t(out[1]) << 8 | uint32_t(out[2]);
}

// An image pixel tinted by colour (r, g, b) and alpha byte a, then combined into d.
inline uint32_t draw_pixel(uint32_t d, uint32_t src, int r, int g, int b, int a, int mode) {
    return combine(d, mul(channel(src, 16), r), mul(channel(src, 8), g), mul(channel(src, 0), b),
                   mul(int(src >> 24), a), mode);
}

}  // namespace drawref
