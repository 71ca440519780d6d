// A streamed sound's buffer holds about what the mixer asks for next, however long the sound:
// what was mixed goes before more is decoded.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/sound_stream.h"

namespace {

// Minutes of a stereo ramp at 44.1 kHz, as a decoder gives them.
class LongReader : public kit::PcmReader {
  public:
    explicit LongReader(size_t frames) : left_(frames) {}
    int rate() const override { return 44100; }
    int channels() const override { return 2; }
    int64_t stated_frames() const override { return -1; }
    long read(int16_t* out, size_t frames) override {
        const size_t n = std::min(frames, left_);
        for (size_t i = 0; i < 2 * n; ++i) out[i] = int16_t(next_++);
        left_ -= n;
        return long(n);
    }

  private:
    size_t left_;
    unsigned next_ = 0;
};

TEST(SoundStreamBuffer, HoldsAboutOneBlockAheadHoweverLongTheSound) {
    const size_t frames = 3 * 60 * 44100;
    const struct {
        const char* name;
        int rate, channels;
    } formats[] = {{"as it is", 44100, 2},
                   {"converted as it goes", 44100, 1},
                   {"converted in bursts", 48000, 2}};
    const size_t blocks[] = {556, 1, 7000, 512};
    const size_t largest = *std::max_element(std::begin(blocks), std::end(blocks));
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        std::unique_ptr<kit::backend::Converter> converter;
        if (f.rate != 44100 || f.channels != 2)
            converter = kit::backend::open_converter(44100, 2, f.rate, f.channels);
        kit::detail::SoundStream stream(std::make_unique<LongReader>(frames), std::move(converter),
                                        f.channels);
        size_t given = 0, most = 0;
        for (size_t i = 0;; ++i) {
            const size_t want = blocks[i % std::size(blocks)];
            const size_t ready = stream.fill(want);
            most = std::max(most, stream.held_frames());
            stream.consume(ready);
            given += ready;
            if (ready < want) break;
        }
        EXPECT_GT(given, frames * size_t(f.rate) / 44100 - 44100) << "the sound was cut short";
        // The block asked for and one decoded piece (4096 frames), with room for a resampler's
        // rounding.
        EXPECT_LE(most, largest + 4096 + 64);
    }
}

}  // namespace
