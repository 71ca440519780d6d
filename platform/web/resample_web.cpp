// Sample-rate and channel conversion of a loaded sound to the device's format, by linear
// interpolation between the source's neighbouring frames. Only sounds made at a rate other than
// the device's 44100 Hz pass through it.
#include <cmath>
#include <cstdint>

#include "backend.h"

namespace kit::backend {

namespace {

// Channel c of the device from source frame f: the same channel, the one channel of a mono
// sound, or the average of all channels when the device has fewer.
double source_channel(const Pcm& source, size_t frame, int c, int channels) {
    const int16_t* at = source.samples.data() + frame * size_t(source.channels);
    if (source.channels == channels) return at[c];
    if (source.channels == 1) return at[0];
    if (channels < source.channels) {
        double sum = 0;
        for (int k = 0; k < source.channels; ++k) sum += at[k];
        return sum / source.channels;
    }
    return at[c % source.channels];
}

}  // namespace

std::optional<Pcm> resample(const Pcm& source, int rate, int channels) {
    if (source.rate <= 0 || rate <= 0 || source.channels <= 0 || channels <= 0) return std::nullopt;
    Pcm out;
    out.rate = rate;
    out.channels = channels;
    const size_t in_frames = source.frames();
    const size_t out_frames = size_t(uint64_t(in_frames) * uint64_t(rate) / uint64_t(source.rate));
    out.samples.resize(out_frames * size_t(channels));
    for (size_t f = 0; f < out_frames; ++f) {
        // Output frame f lies at source frame f * source.rate / rate, exactly, in whole and part.
        const uint64_t at = uint64_t(f) * uint64_t(source.rate);
        const size_t left = size_t(at / uint64_t(rate));
        const size_t right = left + 1 < in_frames ? left + 1 : left;
        const double part = double(at % uint64_t(rate)) / rate;
        for (int c = 0; c < channels; ++c) {
            double a = source_channel(source, left, c, channels);
            double b = source_channel(source, right, c, channels);
            out.samples[f * size_t(channels) + size_t(c)] =
                static_cast<int16_t>(std::lround(a + (b - a) * part));
        }
    }
    return out;
}

// Sounds are converted whole here; only a sound already in the device's format is streamed.
std::unique_ptr<Converter> open_converter(int, int, int, int) {
    return nullptr;
}

}  // namespace kit::backend
