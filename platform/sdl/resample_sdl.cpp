// Sample-rate and channel conversion through SDL's audio stream. The headless backend uses it
// too, so tests hear sounds exactly as players do.
#include <SDL.h>

#include <algorithm>

#include "backend.h"

namespace kit::backend {

std::optional<Pcm> resample(const Pcm& source, int rate, int channels) {
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(source.channels), source.rate,
                           AUDIO_S16SYS, static_cast<Uint8>(channels), rate);
    if (!stream) return std::nullopt;
    // The stream keeps its resampler's look-ahead (512 frames, more when rates fall) back even
    // when flushed, so silence is fed after the sound and the output cut to the sound's length.
    const int64_t ratio = (int64_t{source.rate} + rate - 1) / rate;
    const size_t padding = static_cast<size_t>(512 * ratio + 256) * source.channels;
    // Only the sound's own length is kept, in memory reserved once: the output never grows past
    // the size the core checked before converting.
    const size_t want =
        static_cast<size_t>(static_cast<uint64_t>(source.frames()) * rate / source.rate) *
        static_cast<size_t>(channels);
    out.samples.reserve(want);
    const int frame_bytes = channels * static_cast<int>(sizeof(int16_t));
    int16_t scrap[4096];  // the resampler's tail beyond the length, read and dropped
    const int scrap_bytes = static_cast<int>(sizeof scrap) / frame_bytes * frame_bytes;
    bool ok = true;
    auto take = [&] {
        int ready;
        while (ok && (ready = SDL_AudioStreamAvailable(stream)) > 0) {
            const size_t old = out.samples.size();
            const size_t n = std::min(want - old, static_cast<size_t>(ready) / sizeof(int16_t));
            if (n > 0) {
                out.samples.resize(old + n);
                const int bytes = static_cast<int>(n * sizeof(int16_t));
                ok = SDL_AudioStreamGet(stream, out.samples.data() + old, bytes) == bytes;
            } else {
                const int bytes = std::min(ready, scrap_bytes);
                ok = SDL_AudioStreamGet(stream, scrap, bytes) == bytes;
            }
        }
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
    return out;
}

}  // namespace kit::backend
