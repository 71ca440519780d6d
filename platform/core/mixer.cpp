// The kit's internal mixer: any number of channels summed in 32 bits, brought under -1 dBFS in
// 16 by a limiter.
#include "core/mixer.h"

#include <algorithm>
#include <cmath>

namespace kit::detail {

namespace {

constexpr int32_t kFullGain = 1 << 15;

// The loudest sample the mixer puts out, -1 dBFS (32768 x 10^(-1/20), rounded down): a sound
// server that resamples the output overshoots a little between samples, and full scale would
// clip there.
constexpr int32_t kCeiling = 29204;

// Below 1 by less than this, the limiter's gain changes no 16-bit sample (|x| * distance < 0.5
// rounds back to x), so it snaps to exactly 1 and the output is bit-exact again.
constexpr double kSnap = 1.0 / 65536;

// Rounds to the nearest integer, halves away from 0 (inline, unlike std::lrint).
int32_t nearest(double x) {
    return static_cast<int32_t>(x < 0 ? x - 0.5 : x + 0.5);
}

int16_t clamp16(int32_t sample) {
    return static_cast<int16_t>(std::clamp<int32_t>(sample, -32768, 32767));
}

// Handles count up for the whole program, so an old handle never names a later sound.
Channel last_handle = 0;

void set_gains(int32_t* gain, int channels, double pan) {
    pan = std::clamp(pan, -1.0, 1.0);
    // Balance law: the side panned towards keeps full volume, the other fades out, so centre
    // plays at full volume on both sides.
    int32_t left = pan > 0 ? static_cast<int32_t>((1.0 - pan) * kFullGain) : kFullGain;
    int32_t right = pan < 0 ? static_cast<int32_t>((1.0 + pan) * kFullGain) : kFullGain;
    for (int c = 0; c < channels; ++c) {
        int side = channel_side(c, channels);
        gain[c] = side < 0 ? left : side > 0 ? right : kFullGain;
    }
}

}  // namespace

int channel_side(int index, int count) {
    // Device layouts: 2 = L R; 4 = L R BL BR; 6 = L R C LFE BL BR; 8 = 6 + SL SR.
    if (count < 2) return 0;
    if (index < 2) return index == 0 ? -1 : 1;
    if (count == 4) return index == 2 ? -1 : 1;
    if (index >= 4) return index % 2 == 0 ? -1 : 1;
    return 0;
}

// The limiter: when the sum of the channels would go past the ceiling, one gain for all channels
// of a frame (so the stereo image stays put) turns the sum down, to exactly the ceiling at its
// loudest frame, instead of clipping it. A frame's fit is the gain that brings its own peak to
// the ceiling (1 for a frame that fits).
// - Attack without delay: sounds are decoded in full, so the mixer sums each voice ahead() frames
//   (1 ms) past the block and sees a peak coming while its output stays aligned with its input.
//   The gain aims at the mean, over the ahead()-frame windows that hold the frame, of each
//   window's least fit: it falls evenly over the millisecond before a peak and reaches the
//   peak's fit at the peak. That is never above a frame's fit, and equal to it only at the
//   loudest frame within reach, so a waveform is turned down but never flattened at the ceiling.
//   It falls in one step only where a sound starts (or is resumed or panned louder) between
//   blocks and overloads within 1 ms; the step then coincides with that sound's own onset.
// - Hold (25 ms): the gain stays down between the cycles of a loud sound (down to 40 Hz) rather
//   than following the waveform, which would distort it.
// - Release: then the gain's distance below 1 shrinks exponentially (100 ms time constant, brief
//   enough that a game's next sound is not left quiet) and snaps to exactly 1 (kSnap), at most
//   1.2 s after the last peak.
Mixer::Limiter::Limiter(int rate)
    : ahead_(static_cast<size_t>(std::max(rate, 1000) / 1000)),
      hold_frames_(static_cast<size_t>(std::max(rate, 1000) / 40)),
      release_(std::exp(-1.0 / (0.1 * std::max(rate, 1000)))),
      // Sized for blocks of up to 4096 frames, so the device thread does not allocate.
      fit_(ahead_ - 1 + 4096 + ahead_, 1.0),
      lowest_(fit_.size()),
      queue_(fit_.size()) {}

void Mixer::Limiter::run(const int32_t* sum, size_t width, size_t frames, int16_t* out) {
    const size_t span = ahead_;
    const size_t count = span - 1 + frames + span;
    if (fit_.size() < count) {
        fit_.resize(count);
        lowest_.resize(count);
        queue_.resize(count);
    }
    for (size_t f = 0; f < frames + span; ++f) {
        const int32_t* s = sum + f * width;
        int32_t high = 0, low = 0;
        for (size_t c = 0; c < width; ++c) {
            high = std::max(high, s[c]);
            low = std::min(low, s[c]);
        }
        double fit = high > kCeiling ? double(kCeiling) / high : 1;
        if (low < -kCeiling) fit = std::min(fit, double(-kCeiling) / low);
        fit_[span - 1 + f] = fit;
    }
    // The least fit of each window of span frames, in fixed point so that the running sum below
    // is exact (all 1 gives exactly 1), rounded down so that it is never above the fit.
    constexpr double kOne = 1LL << 40;
    size_t head = 0, tail = 0;  // queue_[head..tail): frames no later frame's fit undercuts yet
    for (size_t i = 0; i < count; ++i) {
        while (tail > head && fit_[queue_[tail - 1]] >= fit_[i]) --tail;
        queue_[tail++] = static_cast<uint32_t>(i);
        if (i + 1 < span) continue;
        size_t window = i + 1 - span;
        while (queue_[head] < window) ++head;
        lowest_[window] = static_cast<int64_t>(fit_[queue_[head]] * kOne);
    }
    // Frame f lies in the windows f .. f + span - 1 (counted in fit_, whose first span - 1 are
    // frames already output).
    const int64_t all_one = static_cast<int64_t>(span) << 40;
    const double per_total = 1 / (kOne * static_cast<double>(span));
    int64_t total = 0;
    for (size_t w = 0; w < span; ++w) total += lowest_[w];
    for (size_t f = 0; f < frames; ++f) {
        if (f > 0) total += lowest_[f + span - 1] - lowest_[f - 1];
        double aim = total == all_one ? 1 : static_cast<double>(total) * per_total;
        if (hold_ > 0) {
            --hold_;
        } else if (gain_ < 1) {
            double below = (1 - gain_) * release_;
            gain_ = below < kSnap ? 1 : 1 - below;
        }
        if (aim < 1 && aim <= gain_) {
            gain_ = aim;
            hold_ = hold_frames_;
        }
        const int32_t* s = sum + f * width;
        int16_t* o = out + f * width;
        // The clamp only catches rounding: the gain keeps every frame within the ceiling.
        if (gain_ == 1) {
            for (size_t c = 0; c < width; ++c) o[c] = clamp16(s[c]);
        } else {
            for (size_t c = 0; c < width; ++c) o[c] = clamp16(nearest(s[c] * gain_));
        }
    }
    std::copy(fit_.begin() + static_cast<ptrdiff_t>(frames),
              fit_.begin() + static_cast<ptrdiff_t>(frames + span - 1), fit_.begin());
    settled_ = std::all_of(fit_.begin(), fit_.begin() + static_cast<ptrdiff_t>(span - 1),
                           [](double fit) { return fit == 1; });
}

void Mixer::reset(int rate, int channels) {
    rate_ = rate;
    channels_ = std::clamp(channels, 1, kMaxDeviceChannels);
    voices_.clear();
    limiter_ = Limiter(rate);
    // No allocation in the device thread for blocks of up to 4096 frames.
    sum_.assign((4096 + limiter_.ahead()) * static_cast<size_t>(channels_), 0);
}

Mixer::Voice* Mixer::find(Channel channel) {
    for (Voice& v : voices_)
        if (v.id == channel) return &v;
    return nullptr;
}

const Mixer::Voice* Mixer::find(Channel channel) const {
    for (const Voice& v : voices_)
        if (v.id == channel) return &v;
    return nullptr;
}

void Mixer::sweep() {
    std::erase_if(voices_, [](const Voice& v) { return v.done; });
}

Channel Mixer::play(const SoundRef& sound, std::unique_ptr<SoundStream> stream) {
    sweep();
    if (!sound) return 0;
    Voice v;
    v.id = ++last_handle;
    v.sound = sound;
    v.stream = sound->encoded ? std::move(stream) : nullptr;
    v.done = sound->encoded ? !v.stream : sound->device.frames() == 0;
    set_gains(v.gain, channels_, 0.0);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::stop(Channel channel) {
    std::erase_if(voices_, [channel](const Voice& v) { return v.id == channel || v.done; });
}

void Mixer::pause(Channel channel) {
    if (Voice* v = find(channel)) v->paused = true;
}

void Mixer::resume(Channel channel) {
    if (Voice* v = find(channel)) v->paused = false;
}

void Mixer::set_pan(Channel channel, double pan) {
    if (Voice* v = find(channel)) set_gains(v->gain, channels_, pan);
}

void Mixer::set_master_gain(double gain) {
    master_ = static_cast<int32_t>(std::clamp(gain, 0.0, 1.0) * kFullGain + 0.5);
}

bool Mixer::playing(Channel channel) const {
    const Voice* v = find(channel);
    return v && !v->paused && !v->done;
}

size_t Mixer::voices() const {
    return static_cast<size_t>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.done; }));
}

void Mixer::mix(int16_t* out, size_t frames) {
    const size_t width = static_cast<size_t>(channels_);
    const size_t count = frames * width;
    // Voices are summed ahead() frames further than they move on, for the limiter to see a peak
    // coming; the next call sums those frames again.
    const size_t summed = (frames + limiter_.ahead()) * width;
    if (sum_.size() < summed) sum_.resize(summed);
    std::fill_n(sum_.begin(), summed, 0);
    for (Voice& v : voices_) {
        if (v.paused || v.done) continue;
        const Pcm& pcm = v.sound->device;
        // A sound converted for another format (device reopened) is not mixed.
        if (!v.stream && static_cast<size_t>(pcm.channels) != width) {
            v.done = true;
            continue;
        }
        // Frames left (of a stream: as many as wanted, fewer only at its end).
        size_t left = v.stream ? v.stream->fill(frames + limiter_.ahead()) : pcm.frames() - v.pos;
        size_t n = std::min(frames + limiter_.ahead(), left);
        const int16_t* src = v.stream ? v.stream->data() : pcm.samples.data() + v.pos * width;
        for (size_t c = 0; c < width && master_ > 0; ++c) {
            int32_t g = master_ == kFullGain ? v.gain[c] : (v.gain[c] * master_) >> 15;
            int32_t* dst = sum_.data() + c;
            const int16_t* s = src + c;
            if (g == kFullGain) {
                for (size_t i = 0; i < n; ++i) dst[i * width] += s[i * width];
            } else {
                for (size_t i = 0; i < n; ++i) dst[i * width] += (s[i * width] * g) >> 15;
            }
        }
        move_on(v, frames, left);
    }
    int32_t low = 0, high = 0;
    for (size_t i = 0; i < summed; ++i) {
        low = std::min(low, sum_[i]);
        high = std::max(high, sum_[i]);
    }
    if (limiter_.at_rest() && low >= -kCeiling && high <= kCeiling) {
        for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(sum_[i]);
    } else {
        limiter_.run(sum_.data(), width, frames, out);
    }
}

void Mixer::advance(size_t frames) {
    for (Voice& v : voices_) {
        if (v.paused || v.done) continue;
        move_on(v, frames, v.stream ? v.stream->fill(frames) : v.sound->device.frames() - v.pos);
    }
}

void Mixer::move_on(Voice& v, size_t frames, size_t left) {
    const size_t step = std::min(frames, left);
    v.pos += step;
    if (v.stream) {
        v.stream->consume(step);
        v.done = left <= frames && v.stream->ended();
    } else {
        v.done = v.pos >= v.sound->device.frames();
    }
}

}  // namespace kit::detail
