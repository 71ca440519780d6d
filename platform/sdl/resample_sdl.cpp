// Sample-rate and channel conversion through SDL's audio stream, whole or piece by piece. The
// headless backend uses it too, so tests hear sounds exactly as players do.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "backend.h"

namespace kit::backend {

namespace {

// Samples SDL is given at a time. A change of rate gives out nothing of a piece until it has it
// whole, and SDL's buffers for it, the burst it gives and the bursts a stream holds ahead each
// take some times a piece: 2^16 samples (1.5 s of 22 kHz stereo) keep a streamed music at a few
// MB of memory, whatever its length. Each piece's end rounds the resampler's position down, by
// less than a frame: a sound may end a few frames early, never audibly.
constexpr size_t kPiece = size_t{1} << 16;

class SdlConverter : public Converter {
  public:
    SdlConverter(SDL_AudioStream* stream, int from_rate, int from_channels, int rate, int channels)
        : stream_(stream),
          from_rate_(from_rate),
          from_channels_(from_channels),
          rate_(rate),
          channels_(channels) {}
    ~SdlConverter() override { SDL_FreeAudioStream(stream_); }
    SdlConverter(const SdlConverter&) = delete;
    SdlConverter& operator=(const SdlConverter&) = delete;

    bool put(const int16_t* samples, size_t count) override {
        in_frames_ += count / static_cast<size_t>(from_channels_);
        if (!in_bursts()) return put_raw(samples, count);
        // SDL's resampler rounds its position down at the end of every piece it is given, so a
        // change of rate is fed in resample's own pieces, whatever pieces come here.
        while (count > 0) {
            if (pending_.empty() && count >= kPiece) {
                if (!put_raw(samples, kPiece)) return false;
                samples += kPiece;
                count -= kPiece;
                continue;
            }
            const size_t n = std::min(count, kPiece - pending_.size());
            pending_.insert(pending_.end(), samples, samples + n);
            samples += n;
            count -= n;
            if (pending_.size() == kPiece) {
                if (!put_raw(pending_.data(), kPiece)) return false;
                pending_.clear();
            }
        }
        return true;
    }

    bool finish() override {
        if (!pending_.empty() && !put_raw(pending_.data(), pending_.size())) return false;
        pending_ = {};
        // The stream keeps its resampler's look-ahead (512 frames, more when rates fall) back
        // even when flushed, so silence is fed after the sound, and what comes of it is cut off
        // by the length (ready()).
        const int64_t ratio = (int64_t{from_rate_} + rate_ - 1) / rate_;
        const std::vector<int16_t> silence(static_cast<size_t>(512 * ratio + 256) * from_channels_,
                                           0);
        return put_raw(silence.data(), silence.size()) && SDL_AudioStreamFlush(stream_) == 0;
    }

    size_t ready() const override {
        const size_t length =
            static_cast<size_t>(static_cast<uint64_t>(in_frames_) * rate_ / from_rate_) *
            static_cast<size_t>(channels_);
        const size_t available =
            static_cast<size_t>(std::max(SDL_AudioStreamAvailable(stream_), 0)) / sizeof(int16_t);
        return std::min(available, length - taken_);
    }

    bool in_bursts() const override { return from_rate_ != rate_; }

    bool take(int16_t* out, size_t count) override {
        if (count == 0) return true;
        const int bytes = static_cast<int>(count * sizeof(int16_t));
        if (SDL_AudioStreamGet(stream_, out, bytes) != bytes) return false;
        taken_ += count;
        return true;
    }

  private:
    bool put_raw(const int16_t* data, size_t count) {
        for (size_t at = 0; at < count; at += kPiece) {
            const size_t n = std::min(kPiece, count - at);
            if (SDL_AudioStreamPut(stream_, data + at, static_cast<int>(n * sizeof(int16_t))) != 0)
                return false;
        }
        return true;
    }

    SDL_AudioStream* stream_;
    int from_rate_, from_channels_, rate_, channels_;
    uint64_t in_frames_ = 0;
    size_t taken_ = 0;              // samples
    std::vector<int16_t> pending_;  // of a change of rate: the next piece, until it is whole
};

}  // namespace

std::unique_ptr<Converter> open_converter(int from_rate, int from_channels, int rate,
                                          int channels) {
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(from_channels), from_rate, AUDIO_S16SYS,
                           static_cast<Uint8>(channels), rate);
    if (!stream) return nullptr;
    return std::make_unique<SdlConverter>(stream, from_rate, from_channels, rate, channels);
}

std::optional<Pcm> resample(const Pcm& source, int rate, int channels) {
    std::unique_ptr<Converter> converter =
        open_converter(source.rate, source.channels, rate, channels);
    if (!converter) return std::nullopt;
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    // Only the sound's own length is kept, in memory reserved once: the output never grows past
    // the size the core checked before converting. What is ready is taken after each piece, so
    // that the stream's own buffers stay small: pieces of 4,096 samples keep SDL's work in memory
    // the heap already holds, where a whole sound at once would have each page of fresh memory
    // faulted in for every sound. A change of rate is fed in kPiece pieces whatever comes here.
    out.samples.reserve(
        static_cast<size_t>(static_cast<uint64_t>(source.frames()) * rate / source.rate) *
        static_cast<size_t>(channels));
    bool ok = true;
    auto take = [&] {
        const size_t ready = converter->ready();
        const size_t old = out.samples.size();
        out.samples.resize(old + ready);
        ok = converter->take(out.samples.data() + old, ready);
    };
    const size_t piece = size_t{1} << 12;
    for (size_t at = 0; ok && at < source.samples.size(); at += piece) {
        ok =
            converter->put(source.samples.data() + at, std::min(piece, source.samples.size() - at));
        if (ok) take();
    }
    if (ok) ok = converter->finish();
    if (ok) take();
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace kit::backend
