// Sounds and channels: loading with conversion to the device's format, and the channel calls,
// which reach the mixer only while a sound device is open.
#include "kit/audio.h"

#include <algorithm>
#include <cctype>

#include "backend.h"
#include "core/internal.h"
#include "core/mixer.h"
#include "core/sound_stream.h"
#include "kit/decode.h"
#include "kit/stream.h"

namespace kit {

// Ogg Vorbis decoding comes from kit_ogg, which only programs that play Ogg files link (and with
// it libvorbisfile): without it, decode_ogg is null and .ogg files load as nothing.
[[gnu::weak]] std::optional<Pcm> decode_ogg(const std::string& bytes, std::string* why);

namespace detail {

constexpr int kMaxRate = 1000000;  // of a device

AudioOutput& audio_output() {
    static AudioOutput output;
    return output;
}

std::optional<Pcm> convert_pcm(const Pcm& source, int rate, int channels, std::string* why) {
    // Rates beyond any real sound would make the resampler's own buffers enormous, and a
    // sound of a few Hz would be stretched a thousandfold.
    if (!rate_refusal(source.rate).empty() || rate <= 0 || rate > kMaxRate ||
        source.channels <= 0 || channels <= 0)
        return std::nullopt;
    // Refused before converting when the result would be too large; the backend's resampler
    // keeps to the length computed here, so nothing larger is ever allocated.
    double frames = static_cast<double>(source.frames()) * rate / source.rate;
    if (frames * channels > static_cast<double>(max_sound_samples)) {
        if (why)
            *why = too_long_words() + " at " + std::to_string(rate) + " Hz in " +
                   std::to_string(channels) + " channels";
        return std::nullopt;
    }
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    if (source.rate == rate && source.channels == channels) {
        out.samples = source.samples;
        return out;
    }
    if (source.frames() == 0) return out;
    std::optional<Pcm> converted = backend::resample(source, rate, channels);
    if (!converted || converted->samples.size() > max_sound_samples) return std::nullopt;
    return converted;
}

void start_sound(bool want_device) {
    AudioOutput& out = audio_output();
    out.open = false;
    out.rate = 44100;
    out.channels = 2;
    out.mixer.reset(out.rate, out.channels);
    int rate = 0, channels = 0;
    if (!want_device || !backend::open_sound(&rate, &channels)) return;
    // The device may already be asking for samples: the format changes under its lock.
    backend::lock_sound(true);
    out.rate = rate;
    out.channels = channels;
    out.mixer.reset(rate, channels);
    out.open = true;
    backend::lock_sound(false);
}

void stop_sound() {
    AudioOutput& out = audio_output();
    if (!out.open) return;
    backend::close_sound();
    out.open = false;
    out.mixer.reset(out.rate, out.channels);
}

void mix_sound(int16_t* samples, size_t frames) {
    audio_output().mixer.mix(samples, frames);
}

void skip_sound(size_t frames) {
    audio_output().mixer.advance(frames);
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
    if (!out.open || detail::channel_calls_held()) return false;
    backend::lock_sound(true);
    change(out.mixer);
    backend::lock_sound(false);
    return true;
}

void note(AudioCall call, const std::string& sound, Channel channel, double pan) {
    if (detail::audio_output().open) backend::sound_called(call, sound, channel, pan);
}

// An Ogg sound longer than this many seconds (by the length its file gives) is decoded as it
// plays: music, which would otherwise take some 10 MB a minute.
constexpr int64_t kStreamSeconds = 10;

// The Ogg sound in bytes as a sound to stream, when it is long enough and its format can be
// converted piecewise; nothing otherwise. A sound the decoder refuses, at once or within the
// first burst, is left to the full decode, which says why.
SoundRef streamed_sound(std::shared_ptr<const std::string> bytes) {
    if (!open_ogg) return nullptr;
    std::unique_ptr<PcmReader> reader = open_ogg(bytes, nullptr);
    if (!reader || reader->stated_frames() <= kStreamSeconds * reader->rate()) return nullptr;
    const detail::AudioOutput& out = detail::audio_output();
    auto sound = std::make_shared<Sound>();
    sound->device.rate = out.rate;
    sound->device.channels = out.channels;
    if (reader->rate() != out.rate || reader->channels() != out.channels) {
        std::unique_ptr<backend::Converter> converter =
            backend::open_converter(reader->rate(), reader->channels(), out.rate, out.channels);
        if (!converter) return nullptr;
        if (converter->in_bursts()) {
            // Its first burst is made now, to play while a channel's stream makes the next.
            bool whole = false;
            std::optional<Pcm> head =
                detail::first_burst(*reader, *converter, out.rate, out.channels, &whole);
            if (!head) return nullptr;
            sound->device = std::move(*head);
            if (whole) return sound;
        }
    }
    sound->encoded = std::move(bytes);
    return sound;
}

// The sound in path: decoded and converted to the device's format, or a long one kept to be
// decoded as it plays; nothing, with the cause in *error, when it cannot be read, is no sound of a
// kind the kit plays, or is too long to keep.
SoundRef read_sound(const std::string& path, FileError* error) {
    std::optional<std::string> bytes = read_file(path, error);
    if (!bytes) return nullptr;
    // Ogg decoding is there only in programs that link kit_ogg (see decode_ogg above).
    const bool ogg = ends_with_ogg(path);
    if (ogg) {
        auto shared = std::make_shared<std::string>(std::move(*bytes));
        if (SoundRef sound = streamed_sound(shared)) return sound;
        bytes = std::move(*shared);  // not kept: nothing else holds it
    }
    std::string refusal;
    std::optional<Pcm> pcm;
    if (!ogg)
        pcm = decode_wav(*bytes, &refusal);
    else if (decode_ogg)
        pcm = decode_ogg(*bytes, &refusal);
    bytes.reset();  // the file's bytes go before the converted sound is made
    std::optional<Pcm> converted;
    if (pcm) {
        const detail::AudioOutput& out = detail::audio_output();
        converted = detail::convert_pcm(*pcm, out.rate, out.channels, &refusal);
        if (!converted && refusal.empty()) refusal = "not convertible to the device's format";
    }
    if (converted) {
        auto sound = std::make_shared<Sound>();
        sound->device = std::move(*converted);
        return sound;
    }
    if (refusal.empty() && ogg && !decode_ogg) refusal = "this program has no Ogg Vorbis decoder";
    if (refusal.empty()) refusal = ogg ? "not an Ogg Vorbis sound" : "not a PCM WAV sound";
    *error = {FileError::Kind::Invalid, refusal};
    return nullptr;
}

}  // namespace

SoundRef load_sound(const std::string& path, int /*flags: 0 = no looping, the only kind*/,
                    FileError* why) {
    FileError error;
    SoundRef sound = read_sound(path, &error);
    if (why) *why = error;
    if (sound) sound->path = path;
    return sound;
}

Channel play_sound(const SoundRef& sound) {
    if (!sound) return 0;
    // A streamed sound's decoder is opened before the device is locked: it reads the file's
    // headers, which takes longer than the device should wait.
    std::unique_ptr<detail::SoundStream> stream;
    const detail::AudioOutput& out = detail::audio_output();
    if (sound->encoded && out.open)
        stream = detail::open_sound_stream(sound, out.rate, out.channels);
    Channel channel = 0;
    if (!with_mixer([&](detail::Mixer& m) { channel = m.play(sound, std::move(stream)); }))
        return 0;
    note(AudioCall::Play, sound->path, channel, 0.0);
    return channel;
}

void stop_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.stop(channel); }))
        note(AudioCall::Stop, "", channel, 0.0);
}

void pause_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.pause(channel); }))
        note(AudioCall::Pause, "", channel, 0.0);
}

void resume_channel(Channel channel) {
    if (with_mixer([&](detail::Mixer& m) { m.resume(channel); }))
        note(AudioCall::Resume, "", channel, 0.0);
}

void set_channel_pan(Channel channel, double pan) {
    pan = std::clamp(pan, -1.0, 1.0);
    if (with_mixer([&](detail::Mixer& m) { m.set_pan(channel, pan); }))
        note(AudioCall::Pan, "", channel, pan);
}

bool channel_playing(Channel channel) {
    bool playing = false;
    with_mixer([&](detail::Mixer& m) { playing = m.playing(channel); });
    return playing;
}

}  // namespace kit
