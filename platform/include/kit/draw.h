// Drawing into the kit's own back buffer. Pixels are 0xAARRGGBB; the back buffer stays opaque.
// Everything drawn is tinted by the current colour and alpha and combined by the blend mode:
//   1 mask  : skip pixels whose alpha is below 0.5 (a < 128), draw the rest opaquely
//   2 solid : draw opaquely (any other mode number draws like 2)
//   3 alpha : src * a + dst * (1 - a)
//   4 light : dst + src * a, clamped
//   5 shade : src * dst
// Exact integer rules, with [x] = x rounded to the nearest integer (255 is odd: no ties):
//   tint   : src channel s = [c * colour / 255], src alpha a = [source alpha * alpha byte / 255]
//   mode 3 : [(s * a + d * (255 - a)) / 255]     mode 4 : min(255, d + [s * a / 255])
//   mode 5 : [s * d / 255]                       modes 1, 2 : s
// Rectangles are a source of colour white, alpha 255. Text draws only the glyph's dots (source
// white, alpha 255); its blank pixels are left alone in every mode. Images draw every pixel, so
// modes 2 and 5 also draw their transparent pixels.
#pragma once
#include <cstdint>
#include <string>

namespace kit {

enum BlendMode { MASKBLEND = 1, SOLIDBLEND = 2, ALPHABLEND = 3, LIGHTBLEND = 4, SHADEBLEND = 5 };

void set_color(int r, int g, int b);      // each channel clamped to 0..255
void set_alpha(double alpha);             // clamped to 0..1, stored as trunc(alpha * 255)
void set_cls_color(int r, int g, int b);  // each channel clamped to 0..255
void cls();                               // fills the whole back buffer with the clear colour
void set_blend(int mode);
void set_scale(double sx, double sy);  // accepted and ignored: everything is drawn at scale (1, 1)
void draw_rect(int x, int y, int width, int height);    // filled rectangle
void draw_text(const std::string& text, int x, int y);  // built-in 8 x 16 font, codes 32..127

int color_red();
int color_green();
int color_blue();
int alpha_byte();  // the stored alpha, 0..255
int blend_mode();

// The back buffer, for tests, captures and the backends.
const uint32_t* back_buffer();
int back_buffer_width();
int back_buffer_height();
uint32_t back_buffer_pixel(int x, int y);  // 0 outside

}  // namespace kit
