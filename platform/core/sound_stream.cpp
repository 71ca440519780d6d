// Streamed sounds: a piece of the file decoded, converted and queued for the mixer whenever it
// has fewer frames ready than it is about to mix.
#include "core/sound_stream.h"

#include <algorithm>
#include <cstring>

namespace kit::detail {

namespace {

// Frames decoded at a time: a few milliseconds of sound, so that a device's block rarely
// needs more than one piece and none needs a long wait.
constexpr size_t kPieceFrames = 4096;

}  // namespace

SoundStream::SoundStream(std::unique_ptr<PcmReader> reader,
                         std::unique_ptr<backend::Converter> converter, int channels)
    : reader_(std::move(reader)),
      converter_(std::move(converter)),
      width_(static_cast<size_t>(channels)),
      source_width_(static_cast<size_t>(reader_->channels())) {
    // Room for a device block and a piece, so that the mixing thread seldom allocates.
    buffer_.reserve((2 * kPieceFrames + 4096) * width_);
    if (converter_) decoded_.resize(kPieceFrames * source_width_);
}

size_t SoundStream::fill(size_t frames) {
    while ((buffer_.size() - start_) / width_ < frames && !ended_) {
        if (!decode_more()) ended_ = true;
    }
    return (buffer_.size() - start_) / width_;
}

void SoundStream::consume(size_t frames) {
    start_ = std::min(buffer_.size(), start_ + frames * width_);
}

bool SoundStream::decode_more() {
    // What was mixed already goes, so the buffer holds only what is ready.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(start_));
        start_ = 0;
    }
    int16_t* into;
    if (converter_) {
        into = decoded_.data();
    } else {
        const size_t old = buffer_.size();
        buffer_.resize(old + kPieceFrames * width_);
        into = buffer_.data() + old;
    }
    const long n = reader_->read(into, kPieceFrames);
    const size_t got = n > 0 ? static_cast<size_t>(n) * source_width_ : 0;
    decoded_total_ += got;
    const bool more = n > 0 && decoded_total_ <= max_sound_samples;
    if (!converter_) {
        buffer_.resize(buffer_.size() - kPieceFrames * width_ + (more ? got : 0));
        return more;
    }
    if (more) return converter_->put(into, got) && take_converted();
    // At the end the resampler gives out what it held back; bad data ends the sound where it is.
    if (n == 0 && converter_->finish()) take_converted();
    return false;
}

bool SoundStream::take_converted() {
    const size_t ready = converter_->ready();
    const size_t old = buffer_.size();
    buffer_.resize(old + ready);
    if (converter_->take(buffer_.data() + old, ready)) return true;
    buffer_.resize(old);
    return false;
}

std::unique_ptr<SoundStream> open_sound_stream(const Sound& sound, int rate, int channels) {
    if (!sound.encoded || !open_ogg) return nullptr;
    std::unique_ptr<PcmReader> reader = open_ogg(sound.encoded, nullptr);
    if (!reader) return nullptr;
    std::unique_ptr<backend::Converter> converter;
    if (reader->rate() != rate || reader->channels() != channels) {
        converter = backend::open_converter(reader->rate(), reader->channels(), rate, channels);
        if (!converter) return nullptr;
    }
    return std::make_unique<SoundStream>(std::move(reader), std::move(converter), channels);
}

}  // namespace kit::detail
