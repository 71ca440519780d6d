// The limits every decoded sound is held to, and RIFF WAVE decoding: PCM only, 1 or 2 channels of
// 8 or 16 bits, decoded to 16-bit samples. (Ogg Vorbis is decoded in ogg/ogg.cpp.)
#include "kit/decode.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Format and skipped chunks of this size or more are refused: no sound of ours comes near, and
// sizes close to 4 GB are what broken or hostile writers put there. The data chunk's size is
// only an upper bound on what is read.
constexpr uint32_t kMaxChunkSize = 0x80000000u;

uint32_t le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::string rate_refusal(int64_t rate) {
    if (rate >= min_sound_rate && rate <= max_sound_rate) return "";
    return "sample rate " + std::to_string(rate) + " Hz is outside " +
           std::to_string(min_sound_rate) + " to " + std::to_string(max_sound_rate) + " Hz";
}

std::string too_long_words() {
    return "too long: over " + std::to_string(max_sound_samples >> 20) + " M samples";
}

std::optional<Pcm> decode_wav(const std::string& bytes, std::string* why) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    if (size == 0 && why) *why = "empty";
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    size_t at = 12;

    // The format chunk must come first.
    if (size - at < 8 || std::memcmp(data + at, "fmt ", 4) != 0) return std::nullopt;
    uint32_t fmt_size = le32(data + at + 4);
    at += 8;
    if (fmt_size < 16 || fmt_size >= kMaxChunkSize || fmt_size > size - at) return std::nullopt;
    const unsigned char* fmt = data + at;
    uint16_t format = le16(fmt);
    uint16_t channels = le16(fmt + 2);
    uint32_t rate = le32(fmt + 4);
    uint16_t block_align = le16(fmt + 12);
    uint16_t bits = le16(fmt + 14);
    std::string shape;  // what keeps a well-formed file from playing
    if (format != 1)
        shape = "format " + std::to_string(format) + (format == 3 ? " (floating point)" : "") +
                ", not PCM";
    else if (channels != 1 && channels != 2)
        shape = std::to_string(channels) + " channels, not 1 or 2";
    else if (bits != 8 && bits != 16)
        shape = std::to_string(bits) + " bits a sample, not 8 or 16";
    if (!shape.empty()) {
        if (why) *why = shape;
        return std::nullopt;
    }
    // Some writers leave the block size 0; a PCM frame is one sample per channel either way.
    const size_t frame_size = channels * bits / 8u;
    if (block_align != 0 && block_align != frame_size) return std::nullopt;
    if (std::string refusal = rate_refusal(rate); !refusal.empty()) {
        if (why) *why = refusal;
        return std::nullopt;
    }
    at += fmt_size + (fmt_size & 1);  // extra format bytes and the pad byte are skipped

    // Other chunks are skipped, each with its pad byte when odd-sized, up to "data".
    for (;;) {
        if (at > size || size - at < 8) return std::nullopt;
        uint32_t chunk_size = le32(data + at + 4);
        bool is_data = std::memcmp(data + at, "data", 4) == 0;
        at += 8;
        if (is_data) {
            // A data chunk longer than the file plays what is there, in whole frames: writers
            // that stream put 0xFFFFFFFF there, not knowing the length when they start.
            size_t available = std::min<size_t>(chunk_size, size - at);
            size_t frames = available / frame_size;
            if (frames * channels > max_sound_samples) {
                if (why) *why = too_long_words();
                return std::nullopt;
            }
            Pcm pcm;
            pcm.rate = static_cast<int>(rate);
            pcm.channels = channels;
            pcm.samples.resize(frames * channels);
            const unsigned char* src = data + at;
            if (bits == 8) {
                for (size_t i = 0; i < pcm.samples.size(); ++i)
                    pcm.samples[i] = static_cast<int16_t>((src[i] - 128) * 256);  // unsigned
            } else {
                for (size_t i = 0; i < pcm.samples.size(); ++i)
                    pcm.samples[i] = static_cast<int16_t>(le16(src + 2 * i));
            }
            return pcm;
        }
        if (chunk_size >= kMaxChunkSize || chunk_size > size - at) return std::nullopt;
        at += chunk_size + (chunk_size & 1);
    }
}

}  // namespace kit
