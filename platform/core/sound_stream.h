// A long sound as one channel plays it: decoded and converted to the device's format a little
// ahead of the mixer, instead of whole at load.
#pragma once
#ifndef KIT_INTERNAL
#error "core/sound_stream.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "backend.h"
#include "kit/decode.h"

namespace kit {

// From kit_ogg, which only programs that play Ogg files link: null without it.
[[gnu::weak]] std::unique_ptr<PcmReader> open_ogg(std::shared_ptr<const std::string> bytes,
                                                  std::string* why);

}  // namespace kit

namespace kit::detail {

class SoundStream {
  public:
    // converter: from the reader's format to channels at the device's rate; none when the
    // reader's format is the device's already. A converter that works in bursts runs on a
    // thread of its own, a burst ahead; head then holds its first burst, made at load, which
    // plays while the thread makes the next (the thread makes the first again, and drops it).
    SoundStream(std::unique_ptr<PcmReader> reader, std::unique_ptr<backend::Converter> converter,
                int channels, std::shared_ptr<const Sound> head = nullptr);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Decodes until frames frames are ready (fewer only at the end); returns the frames ready.
    size_t fill(size_t frames);
    const int16_t* data() const { return buffer_.data() + start_; }
    void consume(size_t frames);  // at most the frames ready
    // Nothing more will be decoded: the sound's end, data that cannot be decoded (which ends
    // the sound there, quietly) or a sound past the longest the kit plays.
    bool ended() const { return ended_; }
    // Frames the stream's buffer holds, the mixed ones it has not let go of yet included.
    size_t held_frames() const { return buffer_.size() / width_; }

  private:
    struct Ahead;
    bool decode_more();  // one piece; false when nothing more comes
    bool take_converted();
    bool next_burst_piece();  // one piece from the head or the thread's bursts

    std::unique_ptr<PcmReader> reader_;
    std::unique_ptr<backend::Converter> converter_;
    size_t width_;                 // device channels
    size_t source_width_;          // the reader's channels
    std::vector<int16_t> buffer_;  // converted samples; those from start_ on are ready
    size_t start_ = 0;
    std::vector<int16_t> decoded_;  // one piece from the reader, while converting
    size_t decoded_total_ = 0;      // samples
    bool ended_ = false;
    // Of a converter in bursts: the head, then the bursts the thread hands over.
    std::shared_ptr<const Sound> head_;
    std::shared_ptr<Ahead> ahead_;
    std::vector<int16_t> burst_;
    size_t burst_pos_ = 0;  // samples of burst_ (or of the head, first) already in buffer_
    bool in_head_ = false;
};

// The stream of a sound loaded for streaming, in the device's format; nothing when it cannot
// be opened (the channel then plays nothing).
std::unique_ptr<SoundStream> open_sound_stream(const SoundRef& sound, int rate, int channels);

// A converter's first burst for the sound in reader, made at load; the whole sound converted
// when it ends within that burst. Nothing when the data cannot be decoded or converted.
std::optional<Pcm> first_burst(PcmReader& reader, backend::Converter& converter, int rate,
                               int channels, bool* whole);

}  // namespace kit::detail
