// Ogg Vorbis loading through libvorbisfile, decoded in full to 16-bit PCM.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/decode.h"

namespace kit {

namespace {

constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;  // samples in host order

struct Reader {
    const std::string* bytes;
    size_t pos;
};

size_t read_cb(void* ptr, size_t size, size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (r->bytes->size() - r->pos) / size);
    std::memcpy(ptr, r->bytes->data() + r->pos, items * size);
    r->pos += items * size;
    return items;
}

int seek_cb(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<Reader*>(source);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(r->pos)
                   : whence == SEEK_END ? static_cast<int64_t>(r->bytes->size())
                                        : -1;
    if (base < 0) return -1;
    int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(r->bytes->size())) return -1;
    r->pos = static_cast<size_t>(target);
    return 0;
}

long tell_cb(void* source) {
    return static_cast<long>(static_cast<Reader*>(source)->pos);
}

}  // namespace

std::optional<Pcm> decode_ogg(const std::string& bytes, std::string* why) {
    Reader reader{&bytes, 0};
    OggVorbis_File file;
    ov_callbacks callbacks{read_cb, seek_cb, nullptr, tell_cb};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;
    std::optional<Pcm> result;
    std::string refusal;
    const vorbis_info* info = ov_info(&file, -1);
    // The length the file gives for itself refuses a long sound before decoding it; what is
    // decoded is counted all the same, as that length may lie.
    const ogg_int64_t length = ov_pcm_total(&file, -1);
    if (info && info->channels != 1 && info->channels != 2)
        refusal = std::to_string(info->channels) + " channels, not 1 or 2";
    else if (info)
        refusal = rate_refusal(info->rate);
    if (info && refusal.empty() && length > 0 &&
        static_cast<uint64_t>(length) * static_cast<uint64_t>(info->channels) > max_sound_samples)
        refusal = too_long_words();
    if (info && refusal.empty()) {
        Pcm pcm;
        pcm.rate = static_cast<int>(info->rate);
        pcm.channels = info->channels;
        char buffer[16384];
        bool ok = true;
        int section = 0;
        for (;;) {
            long n = ov_read(&file, buffer, sizeof buffer, kBigEndian, 2, 1, &section);
            if (n == 0) break;
            if (n == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
            if (n < 0) {
                ok = false;
                break;
            }
            // Every link of a chained file must keep the format of the first.
            const vorbis_info* now = ov_info(&file, section);
            if (!now || now->channels != pcm.channels || now->rate != info->rate) {
                ok = false;
                break;
            }
            const size_t old = pcm.samples.size();
            const size_t need = old + static_cast<size_t>(n) / 2;
            if (need > max_sound_samples) {
                refusal = too_long_words();
                ok = false;
                break;
            }
            // Grown by doubling as usual, but never beyond the limit.
            if (need > pcm.samples.capacity())
                pcm.samples.reserve(
                    std::min(std::max(need, 2 * pcm.samples.capacity()), max_sound_samples));
            pcm.samples.resize(need);
            std::memcpy(pcm.samples.data() + old, buffer, static_cast<size_t>(n / 2) * 2);
        }
        if (ok) {
            pcm.samples.resize(pcm.frames() * static_cast<size_t>(pcm.channels));
            result = std::move(pcm);
        }
    }
    ov_clear(&file);
    if (why) *why = refusal;
    return result;
}

}  // namespace kit
