// Showing the fixed-size frame in a larger window or on a whole screen: a whole-number factor,
// nearest-neighbour, centred on black. The games' drawing area never changes.
#pragma once
#ifndef KIT_INTERNAL
#error "core/frame_scale.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstdint>

namespace kit::detail {

struct FrameRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const FrameRect&) const = default;
};

// The largest whole factor at which a frame of frame_w x frame_h fits into area_w x area_h;
// 1 when even the frame itself does not fit (it is then cut at the edges, never shrunk).
int fit_factor(int frame_w, int frame_h, int area_w, int area_h);

// Where the frame lands in the area at fit_factor, centred.
FrameRect centred_frame(int frame_w, int frame_h, int area_w, int area_h);

// The factor a window opens at on a display scaled by scale_percent (100 = 96 DPI, 200 = 192):
// the largest whole factor not above the display's scale whose window fits into room_w x room_h,
// at least 1. A display at 150 % gets 1, at 250 % 2: only whole factors keep the picture sharp.
int opening_factor(int frame_w, int frame_h, int scale_percent, int room_w, int room_h);

// The window size step after `current`: 1, 2, 3 ... up to the largest factor whose window fits
// into room_w x room_h, then back to 1.
int next_window_factor(int current, int frame_w, int frame_h, int room_w, int room_h);

// Copies a frame into dst (pitch in pixels) with every pixel made factor x factor, clipped to
// dst_w x dst_h at the given position. Pixels keep their 0xAARRGGBB layout.
void scale_frame(const uint32_t* src, int src_w, int src_h, int factor, uint32_t* dst,
                 int dst_pitch, int dst_w, int dst_h, int at_x, int at_y);

}  // namespace kit::detail
