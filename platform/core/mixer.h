// The kit's internal mixer and sound-device state, shared by the SDL and headless backends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace kit::detail {

constexpr int kMaxDeviceChannels = 8;

// Channels playing converted sounds, mixed into 16-bit interleaved output. Not thread-safe: the
// owner locks the device around every call from the game's thread.
class Mixer {
  public:
    void reset(int rate, int channels);  // drops every channel and sets the output format
    int rate() const { return rate_; }
    int channels() const { return channels_; }

    Channel play(const SoundRef& sound);  // full volume, centre pan; 0 without a sound
    void stop(Channel channel);
    void pause(Channel channel);
    void resume(Channel channel);
    void set_pan(Channel channel, double pan);  // clamped to -1..+1
    bool playing(Channel channel) const;        // started, not paused, not finished, not stopped
    size_t voices() const;                      // channels that still hold a sound

    void mix(int16_t* out, size_t frames);  // fills frames of output and moves every channel on
    void advance(size_t frames);            // moves every channel on without output

  private:
    struct Voice {
        Channel id = 0;
        SoundRef sound;
        size_t pos = 0;  // in frames of the converted sound
        bool paused = false;
        bool done = false;  // set by the mixing thread; removed later by the game's thread
        int32_t gain[kMaxDeviceChannels] = {};
    };
    Voice* find(Channel channel);
    const Voice* find(Channel channel) const;
    void sweep();  // removes finished channels (never called from the mixing thread)

    int rate_ = 44100;
    int channels_ = 2;
    std::vector<Voice> voices_;
    std::vector<int32_t> sum_;
};

// Which side a device channel belongs to, for panning: -1 left, +1 right, 0 neither.
int channel_side(int index, int count);

enum class AudioCall { Play, Stop, Pause, Resume, Pan };

// The sound device as opened by the backend at start. Without a device every sound operation
// does nothing; sounds still load, converted to the default format.
struct AudioOutput {
    bool open = false;
    int rate = 44100;
    int channels = 2;
    Mixer mixer;
    void (*lock)() = nullptr;  // guard the mixer against the device's own thread
    void (*unlock)() = nullptr;
    // Told of every sound call while the device is open (the headless backend records them).
    void (*note)(AudioCall call, const std::string& sound, Channel channel, double pan) = nullptr;
};
AudioOutput& audio_output();

// Converts 16-bit PCM to another rate and channel count; nothing when that fails or the result
// would be unreasonably large.
std::optional<Pcm> convert_pcm(const Pcm& source, int rate, int channels);

// Largest decoded or converted sound accepted, in samples, so a hostile file cannot eat memory.
constexpr size_t kMaxSoundSamples = size_t{64} << 20;

}  // namespace kit::detail
