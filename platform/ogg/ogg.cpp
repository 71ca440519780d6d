// Ogg Vorbis through libvorbisfile: a reader that decodes a piece at a time to 16-bit PCM, and
// the whole sound decoded with it.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/decode.h"

namespace kit {

namespace {

constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;  // samples in host order

struct Reader {
    std::shared_ptr<const std::string> bytes;
    size_t pos = 0;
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

// "2 channels at 44100 Hz".
std::string format_words(int channels, long rate) {
    return std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
           std::to_string(rate) + " Hz";
}

class OggReader : public PcmReader {
  public:
    explicit OggReader(std::shared_ptr<const std::string> bytes) {
        source_.bytes = std::move(bytes);
    }
    ~OggReader() override {
        if (open_) ov_clear(&file_);
    }
    OggReader(const OggReader&) = delete;
    OggReader& operator=(const OggReader&) = delete;

    // The refusal of the sound before decoding ("" when accepted); false for no Ogg Vorbis.
    bool open(std::string* refusal) {
        ov_callbacks callbacks{read_cb, seek_cb, nullptr, tell_cb};
        open_ = ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks) == 0;
        if (!open_) return false;
        const vorbis_info* info = ov_info(&file_, -1);
        if (!info) return false;
        rate_ = info->rate;
        channels_ = info->channels;
        // The length the file gives for itself refuses a long sound before decoding it; what is
        // decoded is counted all the same, as that length may lie.
        length_ = ov_pcm_total(&file_, -1);
        if (channels_ != 1 && channels_ != 2)
            *refusal = std::to_string(channels_) + " channels, not 1 or 2";
        else
            *refusal = rate_refusal(rate_);
        // Every link of a chained file must keep the format of the first: it plays on one
        // channel of the mixer, converted once.
        for (int link = 1; refusal->empty() && link < ov_streams(&file_); ++link) {
            const vorbis_info* other = ov_info(&file_, link);
            if (other && other->channels == channels_ && other->rate == rate_) continue;
            *refusal =
                "a chain of sounds in different formats: the first of " +
                format_words(channels_, rate_) + ", sound " + std::to_string(link + 1) +
                (other ? " of " + format_words(other->channels, other->rate) : " unreadable");
        }
        if (refusal->empty() && length_ > 0 &&
            static_cast<uint64_t>(length_) * static_cast<uint64_t>(channels_) > max_sound_samples)
            *refusal = too_long_words();
        return true;
    }

    int rate() const override { return static_cast<int>(rate_); }
    int channels() const override { return channels_; }
    int64_t stated_frames() const override { return length_ > 0 ? length_ : -1; }

    long read(int16_t* out, size_t frames) override {
        if (failed_) return -1;
        const size_t bytes = std::min<size_t>(frames * static_cast<size_t>(channels_) * 2, 1 << 20);
        for (;;) {
            int section = 0;
            long n = ov_read(&file_, reinterpret_cast<char*>(out), static_cast<int>(bytes),
                             kBigEndian, 2, 1, &section);
            if (n == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
            // Checked at the open already, where the file's links could all be found.
            const vorbis_info* now = n > 0 ? ov_info(&file_, section) : nullptr;
            if (n < 0 || (n > 0 && (!now || now->channels != channels_ || now->rate != rate_))) {
                failed_ = true;
                return -1;
            }
            return n / (2 * channels_);
        }
    }

  private:
    Reader source_;
    OggVorbis_File file_{};
    bool open_ = false;
    bool failed_ = false;
    long rate_ = 0;
    int channels_ = 0;
    ogg_int64_t length_ = -1;
};

}  // namespace

std::unique_ptr<PcmReader> open_ogg(std::shared_ptr<const std::string> bytes, std::string* why) {
    auto reader = std::make_unique<OggReader>(std::move(bytes));
    std::string refusal;
    const bool ogg = reader->open(&refusal);
    if (why) *why = refusal;
    if (!ogg || !refusal.empty()) return nullptr;
    return reader;
}

std::optional<Pcm> decode_ogg(const std::string& bytes, std::string* why) {
    // The reader borrows the caller's bytes for the length of this call.
    std::unique_ptr<PcmReader> reader =
        open_ogg(std::shared_ptr<const std::string>(std::shared_ptr<void>(), &bytes), why);
    if (!reader) return std::nullopt;
    Pcm pcm;
    pcm.rate = reader->rate();
    pcm.channels = reader->channels();
    const size_t width = static_cast<size_t>(pcm.channels);
    int16_t buffer[8192];
    for (;;) {
        long n = reader->read(buffer, sizeof buffer / sizeof buffer[0] / width);
        if (n == 0) break;
        if (n < 0) return std::nullopt;
        const size_t old = pcm.samples.size();
        const size_t need = old + static_cast<size_t>(n) * width;
        if (need > max_sound_samples) {
            if (why) *why = too_long_words();
            return std::nullopt;
        }
        // Grown by doubling as usual, but never beyond the limit.
        if (need > pcm.samples.capacity())
            pcm.samples.reserve(
                std::min(std::max(need, 2 * pcm.samples.capacity()), max_sound_samples));
        pcm.samples.insert(pcm.samples.end(), buffer, buffer + static_cast<size_t>(n) * width);
    }
    return pcm;
}

}  // namespace kit
