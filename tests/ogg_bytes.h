// Changes to an Ogg Vorbis file's headers, page checksums made again: a sample rate or a length
// that the encoder would not write, for tests of what the decoder refuses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ogg_bytes {

// Where each page starts: "OggS", 27 header bytes with the segment count last, the segment
// sizes, then the body.
inline std::vector<size_t> pages(const std::string& file) {
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0) {
        size_t segments = static_cast<unsigned char>(file[at + 26]);
        if (at + 27 + segments > file.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(file[at + 27 + i]);
        starts.push_back(at);
        at += 27 + segments + body;
    }
    return starts;
}

inline size_t page_size(const std::string& file, size_t at) {
    size_t segments = static_cast<unsigned char>(file[at + 26]);
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += static_cast<unsigned char>(file[at + 27 + i]);
    return 27 + segments + body;
}

// The page's checksum: CRC-32 with polynomial 0x04C11DB7, no reflection, over the page with the
// checksum field zero.
inline void set_checksum(std::string& file, size_t at) {
    for (int i = 0; i < 4; ++i) file[at + 22 + i] = 0;
    uint32_t crc = 0;
    for (size_t i = at; i < at + page_size(file, at); ++i) {
        crc ^= static_cast<uint32_t>(static_cast<unsigned char>(file[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    for (int i = 0; i < 4; ++i) file[at + 22 + i] = static_cast<char>(crc >> (8 * i));
}

// The file with the sample rate of its identification header (the first page's packet:
// type, "vorbis", version, channels, then the rate) replaced.
inline std::string with_rate(std::string file, uint32_t rate) {
    size_t body = 27 + static_cast<unsigned char>(file[26]);
    for (int i = 0; i < 4; ++i) file[body + 12 + i] = static_cast<char>(rate >> (8 * i));
    set_checksum(file, 0);
    return file;
}

// The file with its last page's granule position, which tells the decoder the sound's length in
// frames, replaced.
inline std::string with_length(std::string file, uint64_t frames) {
    size_t last = pages(file).back();
    for (int i = 0; i < 8; ++i) file[last + 6 + i] = static_cast<char>(frames >> (8 * i));
    set_checksum(file, last);
    return file;
}

}  // namespace ogg_bytes
