// Whole-number scaling of the finished frame for bigger windows and fullscreen.
#include "core/frame_scale.h"

#include <algorithm>
#include <cstring>

namespace kit::detail {

int fit_factor(int frame_w, int frame_h, int area_w, int area_h) {
    if (frame_w <= 0 || frame_h <= 0) return 1;
    return std::max(1, std::min(area_w / frame_w, area_h / frame_h));
}

FrameRect centred_frame(int frame_w, int frame_h, int area_w, int area_h) {
    int k = fit_factor(frame_w, frame_h, area_w, area_h);
    FrameRect r;
    r.w = frame_w * k;
    r.h = frame_h * k;
    r.x = (area_w - r.w) / 2;
    r.y = (area_h - r.h) / 2;
    return r;
}

int opening_factor(int frame_w, int frame_h, int scale_percent, int room_w, int room_h) {
    return std::max(1, std::min(scale_percent / 100, fit_factor(frame_w, frame_h, room_w, room_h)));
}

int next_window_factor(int current, int frame_w, int frame_h, int room_w, int room_h) {
    int most = fit_factor(frame_w, frame_h, room_w, room_h);
    return current >= most || current < 1 ? 1 : current + 1;
}

void scale_frame(const uint32_t* src, int src_w, int src_h, int factor, uint32_t* dst,
                 int dst_pitch, int dst_w, int dst_h, int at_x, int at_y) {
    if (!src || !dst || factor < 1) return;
    // The visible part of the scaled frame, in destination pixels.
    const int x0 = std::max(0, at_x), x1 = std::min(dst_w, at_x + src_w * factor);
    const int y0 = std::max(0, at_y), y1 = std::min(dst_h, at_y + src_h * factor);
    if (x0 >= x1 || y0 >= y1) return;
    const size_t span = static_cast<size_t>(x1 - x0);
    for (int y = y0; y < y1; ++y) {
        uint32_t* out = dst + static_cast<size_t>(y) * dst_pitch + x0;
        const int sy = (y - at_y) / factor;
        // Rows after the first of each source row repeat the row above.
        if (y > y0 && (y - at_y) % factor != 0) {
            std::memcpy(out, out - dst_pitch, span * sizeof(uint32_t));
            continue;
        }
        const uint32_t* in = src + static_cast<size_t>(sy) * src_w;
        if (factor == 1) {
            std::memcpy(out, in + (x0 - at_x), span * sizeof(uint32_t));
            continue;
        }
        // Each source pixel written factor times, with no division per pixel.
        int sx = (x0 - at_x) / factor;
        int left = factor - (x0 - at_x) % factor;  // copies of in[sx] still to write
        for (int x = x0; x < x1; ++x) {
            *out++ = in[sx];
            if (--left == 0) {
                ++sx;
                left = factor;
            }
        }
    }
}

}  // namespace kit::detail
