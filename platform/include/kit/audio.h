// Sounds and channels. A sound is decoded in full at load and converted once to the format of
// the sound device, except a long one (music), which is decoded as it plays; playing it starts a
// new channel at full volume and centre pan. Without a usable sound device every operation silently
// does nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// 16-bit PCM, interleaved.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

struct Sound {
    std::string path;  // as given to load_sound
    Pcm device;        // decoded, then converted to the device's rate and channel count
    // A long Ogg sound's file, decoded a little ahead of each channel that plays it; device then
    // holds the format but no samples.
    std::shared_ptr<const std::string> encoded;
};
using SoundRef = std::shared_ptr<Sound>;
using Channel = uint64_t;  // 0 = no channel; a handle is never reused

struct FileError;  // kit/stream.h

// WAV (PCM, 1 or 2 channels of 8 or 16 bits) or, for names ending in ".ogg", Ogg Vorbis (in
// programs that link the kit's Ogg decoder). Nothing when the file is missing, not one of these,
// or too long to keep (kit/decode.h); the cause goes to *why when given (Kind::Invalid with words
// such as "too long" for the content). flags is accepted and ignored: a sound never loops.
SoundRef load_sound(const std::string& path, int flags = 0, FileError* why = nullptr);

Channel play_sound(const SoundRef& sound);
void stop_channel(Channel channel);
void pause_channel(Channel channel);
void resume_channel(Channel channel);
void set_channel_pan(Channel channel, double pan);  // -1 left .. +1 right, clamped
bool channel_playing(Channel channel);              // a paused channel does not play

}  // namespace kit
