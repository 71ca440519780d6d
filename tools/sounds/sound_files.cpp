#include "sound_files.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ogg_encoder.h"

namespace snd {

// Clamping comes before the cast, so the value always fits. The scale is symmetric: -1.0 gives
// -32767, and 0.5 gives 16383.5, which rounds to 16384.
static int16_t to_pcm16(double v) {
    double s = std::round(std::clamp(v, -1.0, 1.0) * 32767.0);
    return static_cast<int16_t>(s);
}

// Low byte first whatever the host's byte order, as RIFF requires: 0x01020304 is written 04 03 02
// 01.
static void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

static void put_u16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

static bool save(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered data and can fail too, so its result counts. It stands first in the
    // condition so that the file is closed even after a short write.
    return std::fclose(f) == 0 && ok;
}

bool write_wav(const std::string& path, const Mono& x) {
    const uint32_t data_bytes = static_cast<uint32_t>(x.size() * 2);
    std::string out;
    out += "RIFF";
    // The RIFF size leaves out the eight bytes up to and including itself: 4 for "WAVE", 24 for
    // the format chunk and 8 for the data chunk's header make 36.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, kRate);
    put_u32(out, kRate * 2);  // bytes per second
    put_u16(out, 2);          // bytes per frame
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    // The unsigned cast keeps the two's complement bits, so -1 is stored as FF FF.
    for (double v : x) put_u16(out, static_cast<uint16_t>(to_pcm16(v)));
    return save(path, out);
}

// The channels turned up or down by gain, as Ogg Vorbis at kRate.
static std::string encode(const std::vector<const Mono*>& chans, double gain, float quality,
                          int serial) {
    return encode_ogg(
        static_cast<int>(chans.size()), kRate, chans[0]->size(),
        [&](size_t frame, int c) { return static_cast<float>((*chans[c])[frame] * gain); }, quality,
        serial);
}

// Reads an Ogg Vorbis stream held in memory, for the decoder's view of the peak.
struct MemoryFile {
    // Only a reference, so the string must outlive this reader.
    const std::string& bytes;
    size_t at = 0;
};

// Follows the fread contract: it returns whole items, and 0 once the bytes run out, which the
// decoder takes as the end of the data.
static size_t memory_read(void* dst, size_t size, size_t count, void* source) {
    auto* f = static_cast<MemoryFile*>(source);
    size_t n = std::min(size * count, f->bytes.size() - f->at);
    std::copy_n(f->bytes.data() + f->at, n, static_cast<char*>(dst));
    f->at += n;
    return size ? n / size : 0;
}

// Largest absolute sample the decoder gives back, as a fraction of full scale; -1 on failure.
static double decoded_peak(const std::string& bytes) {
    MemoryFile source{bytes};
    OggVorbis_File vf;
    // With no seek function the stream is read once from front to back; with no close function the
    // string stays the caller's.
    ov_callbacks callbacks = {memory_read, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) return -1.0;
    double peak = 0;
    float** pcm;
    int section;
    long n;
    // Float output isn't clipped, so peaks above 1.0 show at their true height. Zero means the end
    // and a negative count an error.
    while ((n = ov_read_float(&vf, &pcm, 4096, &section)) > 0)
        for (int c = 0; c < vf.vi->channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(double(pcm[c][i])));
    ov_clear(&vf);
    return n < 0 ? -1.0 : peak;
}

// Lossy coding can push peaks up by a decibel or two; when the decoded peak passes the
// ceiling, the input is turned down by the excess and encoded again.
static bool write_checked_ogg(const std::string& path, const std::vector<const Mono*>& chans,
                              float quality, int serial) {
    const double ceiling = std::pow(10.0, kOggDecodedCeilingDb / 20.0);
    double gain = 1.0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        std::string bytes = encode(chans, gain, quality, serial);
        double peak = decoded_peak(bytes);
        if (bytes.empty() || peak < 0) return false;
        if (peak <= ceiling || attempt == 5) return save(path, bytes);
        gain *= ceiling / peak * 0.995;
    }
    return false;
}

bool write_ogg(const std::string& path, const Mono& x, float quality, int serial) {
    return write_checked_ogg(path, {&x}, quality, serial);
}

// Both channels share one encode and one gain, so turning down keeps the stereo balance.
bool write_ogg(const std::string& path, const Stereo& x, float quality, int serial) {
    return write_checked_ogg(path, {&x.left, &x.right}, quality, serial);
}

}  // namespace snd
