// The kit's internal mixer: any number of channels summed in 32 bits and clamped to 16.
#include "platform/core/mixer.h"

#include <algorithm>

namespace kit::detail {

namespace {

constexpr int32_t kFullGain = 1 << 15;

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

void Mixer::reset(int rate, int channels) {
    rate_ = rate;
    channels_ = std::clamp(channels, 1, kMaxDeviceChannels);
    voices_.clear();
    sum_.assign(4096 * static_cast<size_t>(channels_), 0);  // no allocation in the device thread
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

Channel Mixer::play(const SoundRef& sound) {
    sweep();
    if (!sound) return 0;
    Voice v;
    v.id = ++last_handle;
    v.sound = sound;
    v.done = sound->device.frames() == 0;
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
    if (sum_.size() < count) sum_.resize(count);
    std::fill_n(sum_.begin(), count, 0);
    for (Voice& v : voices_) {
        if (v.paused || v.done) continue;
        const Pcm& pcm = v.sound->device;
        // A sound converted for another format (device reopened) is not mixed.
        if (static_cast<size_t>(pcm.channels) != width) {
            v.done = true;
            continue;
        }
        size_t n = std::min(frames, pcm.frames() - v.pos);
        const int16_t* src = pcm.samples.data() + v.pos * width;
        for (size_t c = 0; c < width; ++c) {
            int32_t g = v.gain[c];
            int32_t* dst = sum_.data() + c;
            const int16_t* s = src + c;
            if (g == kFullGain) {
                for (size_t i = 0; i < n; ++i) dst[i * width] += s[i * width];
            } else {
                for (size_t i = 0; i < n; ++i) dst[i * width] += (s[i * width] * g) >> 15;
            }
        }
        v.pos += n;
        if (v.pos >= pcm.frames()) v.done = true;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum_[i], -32768, 32767));
}

void Mixer::advance(size_t frames) {
    for (Voice& v : voices_) {
        if (v.paused || v.done) continue;
        v.pos = std::min(v.sound->device.frames(), v.pos + frames);
        if (v.pos >= v.sound->device.frames()) v.done = true;
    }
}

}  // namespace kit::detail
