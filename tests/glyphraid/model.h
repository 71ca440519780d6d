// A small independent model of what Glyphraid must draw, worked out from the kit's documented
// rules alone: alpha blending, the font's glyph dots and the way a character-art file becomes an
// image (its random draws are lehmer.h's). Tests compare the game's pictures and numbers with it
// instead of with values the game once printed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/image.h"

namespace model {

struct Rgb {
    int r, g, b;
};

// A picture drawn the way the kit draws with alpha blending: colour * alpha + below * (1 - alpha)
// per channel, rounded to the nearest integer.
class Picture {
  public:
    Picture(int width, int height, Rgb fill);
    // An image with its handle at (x, y), tinted white, at the alpha byte given.
    void image(const kit::Image& image, int x, int y, int alpha = 255);
    // Text with its top-left at (x, y): the glyph dots of codes 32..127, 8 pixels apart.
    void text(const std::string& text, int x, int y, Rgb colour = {255, 255, 255}, int alpha = 255);
    void fill(int x, int y, int width, int height, Rgb colour);  // opaque

    int width, height;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, always opaque

  private:
    void blend(int x, int y, Rgb colour, int alpha);
};

// The lines of a text file as the kit's line reader gives them.
std::vector<std::string> lines(const std::string& bytes);

// The image art_image must make of an art file's bytes with the given colour for its first line,
// the whole picture drawn, with no limit to its size.
kit::Image art(const std::string& bytes, Rgb start);

// Compares pixels (a frame, or an image's pixels) with the picture in its rows y0 to y1 - 1;
// on a difference it tells how many pixels differ and where the first one is.
testing::AssertionResult same_pixels(const std::vector<uint32_t>& got, const Picture& want,
                                     int y0 = 0, int y1 = -1);
testing::AssertionResult same_pixels(const kit::Image& got, const kit::Image& want);

}  // namespace model
