// Streamed sounds: a piece of the file decoded, converted and queued for the mixer whenever it
// has fewer frames ready than it is about to mix; or, where the conversion comes in bursts of
// about a second, a burst made ahead on a thread of the stream's own.
#include "core/sound_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace kit::detail {

namespace {

// Frames decoded at a time: a few milliseconds of sound, so that a device's block rarely
// needs more than one piece and none needs a long wait.
constexpr size_t kPieceFrames = 4096;

enum class Step { More, End, Bad };

// One piece of reader through converter, what it gives appended to out. At the end the
// converter gives out what it held back; bad data (or a sound past the longest the kit plays)
// ends the sound where it is.
Step convert_piece(PcmReader& reader, backend::Converter& converter, std::vector<int16_t>& piece,
                   size_t* total, std::vector<int16_t>& out) {
    const size_t source_width = static_cast<size_t>(reader.channels());
    const long n = reader.read(piece.data(), piece.size() / source_width);
    const size_t got = n > 0 ? static_cast<size_t>(n) * source_width : 0;
    *total += got;
    Step step = n == 0 ? Step::End : n > 0 && *total <= max_sound_samples ? Step::More : Step::Bad;
    if (step == Step::More && !converter.put(piece.data(), got)) step = Step::Bad;
    if (step == Step::End && !converter.finish()) step = Step::Bad;
    if (step == Step::Bad) return step;
    const size_t ready = converter.ready();
    const size_t old = out.size();
    out.resize(old + ready);
    if (converter.take(out.data() + old, ready)) return step;
    out.resize(old);
    return Step::Bad;
}

}  // namespace

// A burst handed from the stream's thread to the mixer, one at a time.
struct SoundStream::Ahead {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int16_t> burst;
    bool full = false;  // burst waits to be taken
    bool done = false;  // the thread has ended: no more bursts
    bool stop = false;  // the stream is gone: the thread ends
};

SoundStream::SoundStream(std::unique_ptr<PcmReader> reader,
                         std::unique_ptr<backend::Converter> converter, int channels,
                         std::shared_ptr<const Sound> head)
    : reader_(std::move(reader)),
      converter_(std::move(converter)),
      width_(static_cast<size_t>(channels)),
      source_width_(static_cast<size_t>(reader_->channels())) {
    // Room for a device block and a piece, so that the mixing thread seldom allocates.
    buffer_.reserve((2 * kPieceFrames + 4096) * width_);
    if (!converter_ || !converter_->in_bursts()) {
        if (converter_) decoded_.resize(kPieceFrames * source_width_);
        return;
    }
    head_ = std::move(head);
    in_head_ = head_ != nullptr;
    ahead_ = std::make_shared<Ahead>();
    // The thread owns the decoder and the converter, and ends at the sound's end or soon after
    // the stream is gone; it never waits for the mixer while holding the lock.
    const size_t skip = head_ ? head_->device.samples.size() : 0;
    std::thread([ahead = ahead_, reader = std::move(reader_), converter = std::move(converter_),
                 skip] {
        std::vector<int16_t> piece(kPieceFrames * static_cast<size_t>(reader->channels())), out;
        size_t total = 0, dropped = 0;
        for (Step step = Step::More; step == Step::More;) {
            step = convert_piece(*reader, *converter, piece, &total, out);
            const size_t drop = std::min(skip - dropped, out.size());
            out.erase(out.begin(), out.begin() + static_cast<ptrdiff_t>(drop));
            dropped += drop;
            if (out.empty()) continue;
            std::unique_lock<std::mutex> hold(ahead->lock);
            ahead->changed.wait(hold, [&] { return !ahead->full || ahead->stop; });
            if (ahead->stop) return;
            ahead->burst.swap(out);
            ahead->full = true;
            ahead->changed.notify_all();
            hold.unlock();
            out.clear();
        }
        std::lock_guard<std::mutex> hold(ahead->lock);
        ahead->done = true;
        ahead->changed.notify_all();
    }).detach();
}

SoundStream::~SoundStream() {
    if (!ahead_) return;
    std::lock_guard<std::mutex> hold(ahead_->lock);
    ahead_->stop = true;
    ahead_->changed.notify_all();
}

size_t SoundStream::fill(size_t frames) {
    while ((buffer_.size() - start_) / width_ < frames && !ended_) {
        if (start_ > 0) {  // what was mixed already goes, so the buffer holds only what is ready
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(start_));
            start_ = 0;
        }
        if (!(ahead_ ? next_burst_piece() : decode_more())) ended_ = true;
    }
    return (buffer_.size() - start_) / width_;
}

void SoundStream::consume(size_t frames) {
    start_ = std::min(buffer_.size(), start_ + frames * width_);
}

bool SoundStream::decode_more() {
    if (converter_) {
        const Step step = convert_piece(*reader_, *converter_, decoded_, &decoded_total_, buffer_);
        return step == Step::More;
    }
    const size_t old = buffer_.size();
    buffer_.resize(old + kPieceFrames * width_);
    const long n = reader_->read(buffer_.data() + old, kPieceFrames);
    const size_t got = n > 0 ? static_cast<size_t>(n) * width_ : 0;
    decoded_total_ += got;
    const bool more = n > 0 && decoded_total_ <= max_sound_samples;
    buffer_.resize(old + (more ? got : 0));
    return more;
}

bool SoundStream::next_burst_piece() {
    if (in_head_ && burst_pos_ >= head_->device.samples.size()) {
        in_head_ = false;
        burst_pos_ = 0;
    }
    if (!in_head_ && burst_pos_ >= burst_.size()) {
        std::unique_lock<std::mutex> hold(ahead_->lock);
        // Waits only when the thread is behind: it has a whole burst's length to make the next.
        ahead_->changed.wait(hold, [&] { return ahead_->full || ahead_->done; });
        if (!ahead_->full) return false;
        burst_.swap(ahead_->burst);
        ahead_->full = false;
        ahead_->changed.notify_all();
        burst_pos_ = 0;
    }
    const std::vector<int16_t>& from = in_head_ ? head_->device.samples : burst_;
    const size_t n = std::min(kPieceFrames * width_, from.size() - burst_pos_);
    buffer_.insert(buffer_.end(), from.begin() + static_cast<ptrdiff_t>(burst_pos_),
                   from.begin() + static_cast<ptrdiff_t>(burst_pos_ + n));
    burst_pos_ += n;
    return true;
}

std::unique_ptr<SoundStream> open_sound_stream(const SoundRef& sound, int rate, int channels) {
    if (!sound || !sound->encoded || !open_ogg) return nullptr;
    std::unique_ptr<PcmReader> reader = open_ogg(sound->encoded, nullptr);
    if (!reader) return nullptr;
    std::unique_ptr<backend::Converter> converter;
    if (reader->rate() != rate || reader->channels() != channels) {
        converter = backend::open_converter(reader->rate(), reader->channels(), rate, channels);
        if (!converter) return nullptr;
    }
    const bool bursts = converter && converter->in_bursts();
    // The head was made at load for the device's format of then.
    if (bursts && (sound->device.rate != rate || sound->device.channels != channels))
        return nullptr;
    return std::make_unique<SoundStream>(std::move(reader), std::move(converter), channels,
                                         bursts ? sound : nullptr);
}

std::optional<Pcm> first_burst(PcmReader& reader, backend::Converter& converter, int rate,
                               int channels, bool* whole) {
    Pcm out{rate, channels, {}};
    std::vector<int16_t> piece(kPieceFrames * static_cast<size_t>(reader.channels()));
    size_t total = 0;
    Step step = Step::More;
    while (step == Step::More && out.samples.empty())
        step = convert_piece(reader, converter, piece, &total, out.samples);
    if (step == Step::Bad) return std::nullopt;
    *whole = step == Step::End;
    return out;
}

}  // namespace kit::detail
