// Sound for tests: RIFF WAVE files built byte by byte, well-formed or broken, and a rough
// measure of the pitch of decoded samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/audio.h"

namespace sound_bytes {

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

// A plain 8-bit file; its samples are unsigned, 128 the silence.
inline std::string pcm8(uint16_t channels, uint32_t rate, const std::string& samples) {
    return riff(chunk("fmt ", fmt_body(1, channels, rate, 8)) + chunk("data", samples));
}

// Sign changes of one channel, a rough measure of pitch.
inline int crossings(const kit::Pcm& pcm, int channel) {
    int count = 0;
    for (size_t f = 1; f < pcm.frames(); ++f) {
        int16_t a = pcm.samples[(f - 1) * size_t(pcm.channels) + size_t(channel)];
        int16_t b = pcm.samples[f * size_t(pcm.channels) + size_t(channel)];
        if ((a < 0) != (b < 0)) ++count;
    }
    return count;
}

}  // namespace sound_bytes
