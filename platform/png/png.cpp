// A minimal PNG encoder: one IHDR, one zlib-compressed IDAT, IEND.
#include "png/png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace kit::detail {

namespace {

// Most significant byte first, the order PNG uses for its integers: 258 (0x102) is appended as 0,
// 0, 1, 2.
void put32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 255));
}

// type must hold at least four characters, as exactly four are read. The length counts the data
// alone, while the checksum covers type and data together, so the two are joined first.
void put_chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string encode_png(const uint32_t* pixels, int width, int height, bool with_alpha) {
    if (!pixels || width <= 0 || height <= 0) return "";
    // Each row: filter type 0, then R, G, B (and A) per pixel.
    std::vector<uint8_t> raw;
    // One extra byte a row holds the filter type: a 2 x 2 RGB picture takes 2 * (2 * 3 + 1) = 14
    // bytes. Widening before multiplying keeps the product out of int range limits.
    raw.reserve(size_t(height) * (size_t(width) * (with_alpha ? 4 : 3) + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint32_t* row = pixels + size_t(y) * width;
        for (int x = 0; x < width; ++x) {
            raw.push_back(uint8_t(row[x] >> 16));
            raw.push_back(uint8_t(row[x] >> 8));
            raw.push_back(uint8_t(row[x]));
            if (with_alpha) raw.push_back(uint8_t(row[x] >> 24));
        }
    }
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::string packed(packed_size, '\0');
    // packed_size goes in as the room available and comes back as the length used, which the
    // resize below depends on.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, raw.data(),
                  uLong(raw.size()), 6) != Z_OK)
        return "";
    packed.resize(packed_size);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    // 8 bits, RGB or RGBA, deflate, no filter, no interlace.
    header += std::string(with_alpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", "");
    return out;
}

bool write_png(const std::string& path, const uint32_t* pixels, int width, int height) {
    std::string bytes = encode_png(pixels, width, height);
    // Tested before the open, which would empty a file already at path.
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing writes out what is still buffered, so its result counts too. It stands first in the
    // expression so that the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

}  // namespace kit::detail
