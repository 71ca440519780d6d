// Sound decoders of a whole file in memory, and the limits every sound is held to.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/audio.h"

namespace kit {

// Sample rates a sound may have; others are refused, as no real sound has them and a rate of a
// few Hz would stretch a small file into a huge one when converted to the device's rate.
constexpr int min_sound_rate = 4000;
constexpr int max_sound_rate = 192000;
// Largest decoded or converted sound accepted, in samples, so a hostile file cannot eat memory.
constexpr size_t max_sound_samples = size_t{64} << 20;

// When they refuse a sound for its rate, channels or length, *why (when given) says so in a few
// words; it stays empty for bytes of another kind.
std::optional<Pcm> decode_wav(const std::string& bytes, std::string* why = nullptr);
// In the kit's Ogg library (kit_ogg), which only programs that play Ogg files link.
std::optional<Pcm> decode_ogg(const std::string& bytes, std::string* why = nullptr);

// A sound decoded a piece at a time from its start, for one that is played as it is decoded.
class PcmReader {
  public:
    virtual ~PcmReader() = default;
    virtual int rate() const = 0;
    virtual int channels() const = 0;
    virtual int64_t stated_frames() const = 0;  // the length the file gives; -1 when it gives none
    // Up to frames frames into out; 0 at the end, -1 on data it cannot decode (and then no more).
    virtual long read(int16_t* out, size_t frames) = 0;
};
// A reader of the Ogg Vorbis sound in bytes, which it keeps; nothing when decode_ogg would refuse
// the sound before decoding it (*why then as from decode_ogg). In kit_ogg, like decode_ogg.
std::unique_ptr<PcmReader> open_ogg(std::shared_ptr<const std::string> bytes,
                                    std::string* why = nullptr);

// The decoders' words for a refusal: why a rate is refused ("" when it is accepted), and for a
// sound over max_sound_samples.
std::string rate_refusal(int64_t rate);
std::string too_long_words();

}  // namespace kit
