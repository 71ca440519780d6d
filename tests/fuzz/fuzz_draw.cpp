// The drawing calls on any values: rectangles, texts and images at any position and size, in any
// colour, alpha and blend mode, on back buffers of many shapes. Each call changes no pixel
// outside the area it covers, the back buffer stays opaque, images made from it hold only the
// pixels their rules allow, and a collision test gives the same answer both ways round.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kit/draw.h"
#include "kit/font.h"
#include "kit/image.h"
#include "kit/window.h"

namespace {

// A position or a size: small, near the ends of int, or any int at all.
int any_number(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in.ConsumeIntegralInRange(-80, 80);
        case 1:
            return in.PickValueInArray({INT_MIN, INT_MIN + 1, INT_MIN + 7, INT_MIN / 2, -16, -8, -1,
                                        0, 1, INT_MAX / 2, INT_MAX - 7, INT_MAX - 1, INT_MAX});
        default:
            return in.ConsumeIntegral<int>();
    }
}

// An image side: small, refused (zero, negative, past the kit's limit) or the largest allowed.
int image_side(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return in.ConsumeIntegralInRange(-2, 70);
    return in.PickValueInArray({INT_MIN, -1, 0, 1 << 14, (1 << 14) + 1, INT_MAX});
}

// Any double, NaN and infinities included.
double any_double(FuzzedDataProvider& in) {
    uint64_t bits = in.ConsumeIntegral<uint64_t>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The back buffer as it was before the drawing call being checked.
std::vector<uint32_t> before;

void keep_back_buffer() {
    const uint32_t* pixels = kit::back_buffer();
    before.assign(pixels,
                  pixels + size_t(kit::back_buffer_width()) * size_t(kit::back_buffer_height()));
}

// Traps when a pixel outside the columns left..right-1 and rows top..bottom-1 has changed since
// keep_back_buffer().
void check_outside_unchanged(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    const int width = kit::back_buffer_width(), height = kit::back_buffer_height();
    const uint32_t* now = kit::back_buffer();
    for (int y = 0; y < height; ++y) {
        const bool row_inside = y >= top && y < bottom;
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * width + x;
            if (now[i] != before[i] && !(row_inside && x >= left && x < right)) __builtin_trap();
        }
    }
}

// Width in pixels that draw_text gives a text: codes outside the font take no space.
int64_t text_width(const std::string& text) {
    int64_t drawn = 0;
    for (unsigned char ch : text) drawn += kit::font_glyph(ch) ? 1 : 0;
    return drawn * kit::FONT_WIDTH;
}

void check_image(const kit::Image& image) {
    if (image.width < 0 || image.height < 0 || (image.width == 0) != (image.height == 0) ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Small back buffers of any shape: every edge case of clipping, and little to clear.
    kit::open_graphics(in.ConsumeIntegralInRange(1, 64), in.ConsumeIntegralInRange(1, 32));
    kit::set_color(255, 255, 255);
    kit::set_alpha(1);
    kit::set_blend(kit::SOLIDBLEND);
    std::array<kit::ImageRef, 3> images;
    auto image = [&](uint8_t slot) -> kit::Image& {
        kit::ImageRef& ref = images[slot % images.size()];
        if (!ref) ref = kit::create_image(0, 0);
        return *ref;
    };

    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange(0, 12)) {
            case 0: {
                int r = any_number(in), g = any_number(in), b = any_number(in);
                kit::set_color(r, g, b);
                break;
            }
            case 1:
                kit::set_alpha(any_double(in));
                break;
            case 2:
                kit::set_blend(any_number(in));
                break;
            case 3: {
                int r = any_number(in), g = any_number(in), b = any_number(in);
                kit::set_cls_color(r, g, b);
                kit::cls();
                break;
            }
            case 4: {
                int x = any_number(in), y = any_number(in);
                int w = any_number(in), h = any_number(in);
                keep_back_buffer();
                kit::draw_rect(x, y, w, h);
                check_outside_unchanged(x, y, int64_t(x) + w, int64_t(y) + h);
                break;
            }
            case 5: {
                int x = any_number(in), y = any_number(in);
                std::string text = in.ConsumeRandomLengthString(24);
                keep_back_buffer();
                kit::draw_text(text, x, y);
                check_outside_unchanged(x, y, x + text_width(text), int64_t(y) + kit::FONT_HEIGHT);
                break;
            }
            case 6: {
                uint8_t slot = in.ConsumeIntegral<uint8_t>();
                int w = image_side(in), h = image_side(in);
                if (int64_t(w) * h > (1 << 15)) h = 1;  // one long row at most, not a gigabyte
                images[slot % images.size()] = kit::create_image(w, h);
                break;
            }
            case 7: {
                kit::Image& target = image(in.ConsumeIntegral<uint8_t>());
                int x = any_number(in), y = any_number(in);
                kit::grab_image(target, x, y);
                for (uint32_t p : target.pixels)
                    if (p != 0 && (p >> 24) != 0xFF) __builtin_trap();
                break;
            }
            case 8: {
                uint8_t slot = in.ConsumeIntegral<uint8_t>();
                int x = any_number(in), y = any_number(in);
                int w = image_side(in), h = image_side(in);
                if (int64_t(w) * h > (1 << 15)) h = 1;
                auto made = kit::image_from_back_buffer(x, y, w, h);
                for (uint32_t p : made->pixels)
                    if ((p >> 24) != 0xFF) __builtin_trap();
                images[slot % images.size()] = made;
                break;
            }
            case 9: {
                kit::Image& target = image(in.ConsumeIntegral<uint8_t>());
                if (in.ConsumeBool()) {
                    kit::mid_handle(target);
                } else {
                    target.handle_x = any_number(in);
                    target.handle_y = any_number(in);
                }
                break;
            }
            case 10: {
                // Any pixel value, so that images bring every source alpha to the blend.
                kit::Image& target = image(in.ConsumeIntegral<uint8_t>());
                if (target.pixels.empty()) break;
                size_t at = in.ConsumeIntegralInRange<size_t>(0, target.pixels.size() - 1);
                target.pixels[at] = in.ConsumeIntegral<uint32_t>();
                break;
            }
            case 11: {
                const kit::Image& source = image(in.ConsumeIntegral<uint8_t>());
                int x = any_number(in), y = any_number(in);
                keep_back_buffer();
                kit::draw_image(source, x, y);
                int64_t left = int64_t(x) - source.handle_x, top = int64_t(y) - source.handle_y;
                check_outside_unchanged(left, top, left + source.width, top + source.height);
                break;
            }
            default: {
                const kit::Image& a = image(in.ConsumeIntegral<uint8_t>());
                const kit::Image& b = image(in.ConsumeIntegral<uint8_t>());
                int ax = any_number(in), ay = any_number(in);
                int bx = any_number(in), by = any_number(in);
                if (kit::images_collide(a, ax, ay, b, bx, by) !=
                    kit::images_collide(b, bx, by, a, ax, ay))
                    __builtin_trap();
                break;
            }
        }
    }
    const uint32_t* pixels = kit::back_buffer();
    for (size_t i = 0; i < size_t(kit::back_buffer_width()) * kit::back_buffer_height(); ++i)
        if ((pixels[i] >> 24) != 0xFF) __builtin_trap();
    for (const kit::ImageRef& ref : images)
        if (ref) check_image(*ref);
    return 0;
}
