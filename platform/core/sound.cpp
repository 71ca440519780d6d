// Sounds and channels: loading with conversion to the device's format, and the channel calls,
// which reach the mixer only while a sound device is open.
#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "platform/audio.h"
#include "platform/core/mixer.h"
#include "platform/stream.h"

namespace kit {

namespace detail {

constexpr int kMaxRate = 1000000;

AudioOutput& audio_output() {
    static AudioOutput output;
    return output;
}

std::optional<Pcm> convert_pcm(const Pcm& source, int rate, int channels) {
    // Rates beyond any real sound would make the resampler's own buffers enormous.
    if (source.rate <= 0 || source.rate > kMaxRate || rate <= 0 || rate > kMaxRate ||
        source.channels <= 0 || channels <= 0)
        return std::nullopt;
    // Refuse before converting when the result would be too large (a WAV at 1 Hz, say).
    double frames = static_cast<double>(source.frames()) * rate / source.rate;
    if (frames * channels > static_cast<double>(kMaxSoundSamples)) return std::nullopt;
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    if (source.rate == rate && source.channels == channels) {
        out.samples = source.samples;
        return out;
    }
    if (source.frames() == 0) return out;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(source.channels), source.rate,
                           AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
    if (!stream) return std::nullopt;
    // The stream keeps its resampler's look-ahead (512 frames, more when rates fall) back even
    // when flushed, so silence is fed after the sound and the output cut to the sound's length.
    const int64_t ratio = (int64_t{source.rate} + rate - 1) / rate;
    const size_t padding = static_cast<size_t>(512 * ratio + 256) * source.channels;
    out.samples.reserve(static_cast<size_t>(frames) * channels);
    bool ok = true;
    auto take = [&] {
        int ready = SDL_AudioStreamAvailable(stream);
        size_t old = out.samples.size();
        out.samples.resize(old + static_cast<size_t>(ready) / sizeof(int16_t));
        ok = SDL_AudioStreamGet(stream, out.samples.data() + old, ready) == ready;
    };
    auto put = [&](const int16_t* data, size_t count) {
        const size_t piece = size_t{1} << 20;  // in pieces, so no byte count overflows an int
        for (size_t at = 0; ok && at < count; at += piece) {
            size_t n = std::min(piece, count - at);
            ok = SDL_AudioStreamPut(stream, data + at, static_cast<int>(n * sizeof(int16_t))) == 0;
            if (ok) take();
        }
    };
    put(source.samples.data(), source.samples.size());
    const std::vector<int16_t> silence(padding, 0);
    put(silence.data(), silence.size());
    if (ok) ok = SDL_AudioStreamFlush(stream) == 0;
    if (ok) take();
    SDL_FreeAudioStream(stream);
    if (!ok) return std::nullopt;
    size_t want = static_cast<size_t>(static_cast<uint64_t>(source.frames()) * rate / source.rate);
    out.samples.resize(std::min(out.frames(), want) * static_cast<size_t>(channels));
    return out;
}

}  // namespace detail

namespace {

bool ends_with_ogg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".ogg";
}

// Runs a change on the mixer with the device locked; false when there is no device.
template <class F>
bool with_mixer(F&& change) {
    detail::AudioOutput& out = detail::audio_output();
    if (!out.open) return false;
    if (out.lock) out.lock();
    change(out.mixer);
    if (out.unlock) out.unlock();
    return true;
}

void note(detail::AudioCall call, const std::string& sound, Channel channel, double pan) {
    detail::AudioOutput& out = detail::audio_output();
    if (out.open && out.note) out.note(call, sound, channel, pan);
}

}  // namespace

SoundRef load_sound(const std::string& path, int /*flags: 0 = no looping, the only kind*/) {
    std::optional<std::string> bytes = read_file(path);
    if (!bytes) return nullptr;
    std::optional<Pcm> pcm = ends_with_ogg(path) ? decode_ogg(*bytes) : decode_wav(*bytes);
    if (!pcm) return nullptr;
    const detail::AudioOutput& out = detail::audio_output();
    std::optional<Pcm> converted = detail::convert_pcm(*pcm, out.rate, out.channels);
    if (!converted) return nullptr;
    auto sound = std::make_shared<Sound>();
    sound->path = path;
    sound->device = std::move(*converted);
    return sound;
}

Channel play_sound(const SoundRef& sound) {
    if (!sound) return 0;
    Channel channel = 0;
    if (!with_mixer([&](detail::Mixer& m) { channel = m.play(sound); })) return 0;
    note(detail::AudioCall::Play, sound->path, channel, 0.0);
    return channel;
}

void stop_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.stop(channel); }))
        note(detail::AudioCall::Stop, "", channel, 0.0);
}

void pause_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.pause(channel); }))
        note(detail::AudioCall::Pause, "", channel, 0.0);
}

void resume_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.resume(channel); }))
        note(detail::AudioCall::Resume, "", channel, 0.0);
}

void set_channel_pan(Channel channel, double pan) {
    pan = std::clamp(pan, -1.0, 1.0);
    if (with_mixer([&](detail::Mixer& m) { m.set_pan(channel, pan); }))
        note(detail::AudioCall::Pan, "", channel, pan);
}

bool channel_playing(Channel channel) {
    bool playing = false;
    with_mixer([&](detail::Mixer& m) { playing = m.playing(channel); });
    return playing;
}

}  // namespace kit
