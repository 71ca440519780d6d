// The kit's internal mixer and sound-device state, shared by the SDL and headless backends.
#pragma once
#ifndef KIT_INTERNAL
#error "core/mixer.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/sound_stream.h"
#include "kit/audio.h"

namespace kit::detail {

constexpr int kMaxDeviceChannels = 8;

// Channels playing converted sounds, mixed into 16-bit interleaved output. Not thread-safe: the
// owner locks the device around every call from the game's thread.
class Mixer {
  public:
    void reset(int rate, int channels);  // drops every channel and sets the output format
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    // Full volume, centre pan; 0 without a sound. A streamed sound plays from stream (opened
    // by open_sound_stream for this mixer's format), and without one plays nothing.
    Channel play(const SoundRef& sound, std::unique_ptr<SoundStream> stream = nullptr);
    void stop(Channel channel);
    void pause(Channel channel);
    void resume(Channel channel);
    void set_pan(Channel channel, double pan);  // clamped to -1..+1
    bool playing(Channel channel) const;        // started, not paused, not finished, not stopped
    // The player's volume over every channel, applied before the limiter: 0 (silent) to 1 (as
    // mixed, bit-exact), clamped.
    void set_master_gain(double gain);
    double master_gain() const { return master_ / 32768.0; }
    size_t voices() const;  // channels that still hold a sound

    // Fills frames of output and moves every channel on. A sum louder than -1 dBFS is turned
    // down by a limiter rather than clipped; a sum that fits plays unchanged while it is at rest.
    void mix(int16_t* out, size_t frames);
    void advance(size_t frames);  // moves every channel on without output or limiting

  private:
    struct Voice {
        Channel id = 0;
        SoundRef sound;
        size_t pos = 0;                       // in frames of the converted sound
        std::unique_ptr<SoundStream> stream;  // a streamed sound's frames, from pos on
        bool paused = false;
        bool done = false;  // set by the mixing thread; removed later by the game's thread
        int32_t gain[kMaxDeviceChannels] = {};
    };
    // Keeps the sum of the channels under -1 dBFS without clipping (see mixer.cpp).
    class Limiter {
      public:
        explicit Limiter(int rate = 44100);
        size_t ahead() const { return ahead_; }
        // True while the gain is 1 and no recent frame went past the ceiling: then a block whose
        // sum, ahead() frames further included, fits under it is output as it is.
        bool at_rest() const { return gain_ == 1 && settled_; }
        // Writes frames of output from sum, which holds frames + ahead() frames of width channels.
        void run(const int32_t* sum, size_t width, size_t frames, int16_t* out);

      private:
        size_t ahead_;         // look-ahead, and the length of the gain's fall before a peak
        size_t hold_frames_;   // how long the gain stays down after a peak
        double release_;       // per frame, the part of the gain's distance below 1 that remains
        double gain_ = 1;      // applied to every channel of a frame; exactly 1 at rest
        size_t hold_ = 0;      // frames left before the gain may rise again
        bool settled_ = true;  // the last ahead - 1 frames output all fitted
        // The fit of each frame (see mixer.cpp): the last ahead - 1 frames output, then the block
        // and its look-ahead.
        std::vector<double> fit_;
        std::vector<int64_t> lowest_;  // per window of ahead frames: the least fit, in 2^-40
        std::vector<uint32_t> queue_;  // frames that may still be a window's least fit
    };
    Voice* find(Channel channel);
    const Voice* find(Channel channel) const;
    void sweep();  // removes finished channels (never called from the mixing thread)
    // Moves a voice on by frames, of which left were still to play.
    void move_on(Voice& v, size_t frames, size_t left);

    int rate_ = 44100;
    int channels_ = 2;
    int32_t master_ = 1 << 15;  // in 2^-15, like a voice's gain
    std::vector<Voice> voices_;
    std::vector<int32_t> sum_;  // the block and the limiter's look-ahead
    Limiter limiter_;
};

// Which side a device channel belongs to, for panning: -1 left, +1 right, 0 neither.
int channel_side(int index, int count);

// The sound device as opened by the backend at start. Without a device every sound operation
// does nothing; sounds still load, converted to the default format.
struct AudioOutput {
    bool open = false;
    int rate = 44100;
    int channels = 2;
    Mixer mixer;
};
AudioOutput& audio_output();

// Converts 16-bit PCM to another rate and channel count; nothing when that fails or the result
// would be unreasonably large (then *why, when given, says "too long ...").
std::optional<Pcm> convert_pcm(const Pcm& source, int rate, int channels,
                               std::string* why = nullptr);

}  // namespace kit::detail
