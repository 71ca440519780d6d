// Streamed sounds: the kit streams a long Ogg sound and keeps a short one whole; what a stream
// gives the mixer, in blocks of any size, is exactly the full decode converted to the device's
// format, ending on the same frame; bad data on the way ends the sound quietly.
#include "core/sound_stream.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/mixer.h"
#include "kit/audio.h"
#include "kit/decode.h"
#include "kit/stream.h"

namespace {

const std::string kMusic = std::string(SOURCE_DIR) + "/glyphraid/data/s/0.ogg";   // 87 s
const std::string kEffect = std::string(SOURCE_DIR) + "/glyphraid/data/s/3.ogg";  // 3 s

// The sound at path as load_sound keeps it for a device of that format.
kit::SoundRef loaded(const std::string& path, int rate = 44100, int channels = 2) {
    kit::detail::start_sound(false);
    kit::detail::audio_output().rate = rate;
    kit::detail::audio_output().channels = channels;
    kit::SoundRef sound = kit::load_sound(path);
    kit::detail::start_sound(false);
    return sound;
}

// Everything a stream gives, taken in blocks of the given sizes in turn.
std::vector<int16_t> drain(kit::detail::SoundStream& stream, int channels,
                           const std::vector<size_t>& blocks) {
    std::vector<int16_t> out;
    for (size_t i = 0;; ++i) {
        const size_t want = blocks[i % blocks.size()];
        const size_t ready = stream.fill(want);
        out.insert(out.end(), stream.data(), stream.data() + ready * size_t(channels));
        stream.consume(ready);
        if (ready < want) break;
    }
    return out;
}

// A long sound is streamed, a short one kept whole; at another rate than the device's, the first
// burst of the conversion (about a second of sound) is made at load.
TEST(SoundStream, OnlyALongSoundIsStreamed) {
    kit::SoundRef music = loaded(kMusic), effect = loaded(kEffect);
    ASSERT_TRUE(music && effect);
    EXPECT_TRUE(music->encoded);
    EXPECT_TRUE(music->device.samples.empty());
    EXPECT_FALSE(effect->encoded);
    EXPECT_GT(effect->device.frames(), 0u);
    music = loaded(kMusic, 48000, 2);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->encoded);
    EXPECT_EQ(music->device.rate, 48000);
    EXPECT_GT(music->device.frames(), 48000u / 2);
    EXPECT_LT(music->device.frames(), 2u * 48000);
}

// Device formats: the music's own (no conversion), fewer channels (converted as it goes), other
// rates (converted in bursts on the stream's thread, after the first made at load).
TEST(SoundStream, GivesExactlyTheFullDecodeConverted) {
    std::optional<kit::Pcm> whole = kit::decode_ogg(kit::read_file(kMusic).value());
    ASSERT_TRUE(whole);
    struct Format {
        int rate, channels;
    } formats[] = {{44100, 2}, {44100, 1}, {48000, 2}, {22050, 1}};
    for (Format f : formats) {
        SCOPED_TRACE(std::to_string(f.rate) + " Hz, " + std::to_string(f.channels) + " channels");
        std::optional<kit::Pcm> want = kit::detail::convert_pcm(*whole, f.rate, f.channels);
        ASSERT_TRUE(want);
        kit::SoundRef music = loaded(kMusic, f.rate, f.channels);
        ASSERT_TRUE(music && music->encoded);
        auto stream = kit::detail::open_sound_stream(music, f.rate, f.channels);
        ASSERT_TRUE(stream);
        std::vector<int16_t> got = drain(*stream, f.channels, {556, 1, 7000, 512});
        EXPECT_TRUE(stream->ended());
        ASSERT_EQ(got.size(), want->samples.size());
        EXPECT_TRUE(got == want->samples)
            << "first difference at sample "
            << std::mismatch(got.begin(), got.end(), want->samples.begin()).first - got.begin();
    }
}

// Through the mixer, the channel plays the same samples and stops on the sound's last frame, so
// a game that starts the music again when it has stopped joins it where it did before.
TEST(SoundStream, MixerPlaysItToTheLastFrame) {
    kit::SoundRef music = loaded(kMusic, 48000, 1);
    ASSERT_TRUE(music && music->encoded);
    std::optional<kit::Pcm> want =
        kit::detail::convert_pcm(*kit::decode_ogg(*music->encoded), 48000, 1);
    ASSERT_TRUE(want);
    kit::detail::Mixer mixer;
    mixer.reset(48000, 1);
    kit::Channel channel = mixer.play(music, kit::detail::open_sound_stream(music, 48000, 1));
    std::vector<int16_t> got;
    const size_t block = 1000;  // the last block runs past the end
    while (mixer.playing(channel)) {
        std::vector<int16_t> out(block);
        mixer.mix(out.data(), block);
        got.insert(got.end(), out.begin(), out.end());
    }
    EXPECT_EQ(got.size(), (want->frames() + block - 1) / block * block);
    got.resize(want->samples.size());
    EXPECT_TRUE(got == want->samples);
    // Without its stream a streamed sound plays nothing.
    EXPECT_FALSE(mixer.playing(mixer.play(music)));
}

// A reader that gives frames of a stereo ramp at 44.1 kHz, as a decoder gives them, then ends
// (or fails, when it is to).
class RampReader : public kit::PcmReader {
  public:
    RampReader(size_t frames, bool fails) : left_(frames), fails_(fails) {}
    int rate() const override { return 44100; }
    int channels() const override { return 2; }
    int64_t stated_frames() const override { return -1; }
    long read(int16_t* out, size_t frames) override {
        if (left_ == 0 && fails_) return -1;
        const size_t n = std::min(frames, left_);
        for (size_t i = 0; i < 2 * n; ++i) out[i] = int16_t(next_++);
        left_ -= n;
        return long(n);
    }

  private:
    size_t left_;
    bool fails_;
    unsigned next_ = 0;
};

TEST(SoundStream, BadDataEndsTheSoundQuietlyWhereItIs) {
    for (bool converting : {false, true}) {
        SCOPED_TRACE(converting ? "converted to mono" : "as it is");
        const int channels = converting ? 1 : 2;
        kit::detail::SoundStream stream(
            std::make_unique<RampReader>(5000, true),
            converting ? kit::backend::open_converter(44100, 2, 44100, 1) : nullptr, channels);
        std::vector<int16_t> got = drain(stream, channels, {4096});
        EXPECT_TRUE(stream.ended());
        if (!converting) {
            ASSERT_EQ(got.size(), 10000u);
            EXPECT_EQ(got.back(), 9999);
        } else {
            // What the resampler held back at the failure is not heard.
            EXPECT_LE(got.size(), 5000u);
        }
    }
}

// A streamed sound's buffer holds about what the mixer asks for next, however long the sound:
// what was mixed goes before more is decoded.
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
        kit::detail::SoundStream stream(std::make_unique<RampReader>(frames, false),
                                        std::move(converter), f.channels);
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
