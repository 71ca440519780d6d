// PNG files of 0xAARRGGBB pixel blocks, for frame captures and the players' screenshots.
#pragma once
#ifndef KIT_INTERNAL
#error "png/png.h belongs to the kit"
#endif
#include <cstdint>
#include <string>

namespace kit::detail {

// Writes an 8-bit RGB PNG (alpha dropped: frames are opaque). False when the file cannot be
// written.
bool write_png(const std::string& path, const uint32_t* pixels, int width, int height);

// The PNG file's bytes, or "" for an empty picture: 8-bit RGB, or RGBA with the pixels' alpha.
std::string encode_png(const uint32_t* pixels, int width, int height, bool with_alpha = false);

}  // namespace kit::detail
