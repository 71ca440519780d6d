// Builds RIFF WAVE files byte by byte, for tests that need well-formed or broken ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wav_bytes {

inline std::string le16(uint16_t v) {
    return {char(v & 255), char(v >> 8)};
}
inline std::string le32(uint32_t v) {
    return le16(uint16_t(v)) + le16(uint16_t(v >> 16));
}

// A chunk whose size field says size (by default the body's length); odd bodies get no pad here.
inline std::string chunk(const std::string& id, const std::string& body, int64_t size = -1) {
    return id + le32(uint32_t(size < 0 ? int64_t(body.size()) : size)) + body;
}

inline std::string fmt_body(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                            int block_align = -1) {
    uint16_t align = uint16_t(block_align < 0 ? channels * bits / 8 : block_align);
    return le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) +
           le16(bits);
}

inline std::string samples16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t s : samples) out += le16(uint16_t(s));
    return out;
}

inline std::string riff(const std::string& chunks) {
    return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

// A plain 16-bit file.
inline std::string pcm16(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples) {
    return riff(chunk("fmt ", fmt_body(1, channels, rate, 16)) + chunk("data", samples16(samples)));
}

}  // namespace wav_bytes
