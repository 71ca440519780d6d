// Ogg Vorbis loading: files made here with the encoder are decoded in full; broken ones fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>

#include "kit/audio.h"
#include "kit/decode.h"
#include "kit/stream.h"
#include "ogg_bytes.h"
#include "ogg_encoder.h"
#include "sound_bytes.h"

namespace {

std::function<float(size_t, int)> tone(double hz, int rate, int loud_channel = -1) {
    return [=](size_t frame, int channel) {
        if (loud_channel >= 0 && channel != loud_channel) return 0.0f;
        return float(0.5 * std::sin(2 * M_PI * hz * frame / rate));
    };
}

// Mean absolute sample value of one channel of interleaved PCM, in 16-bit units. The sound must
// have at least one frame.
double loudness(const kit::Pcm& pcm, int channel) {
    double sum = 0;
    for (size_t f = 0; f < pcm.frames(); ++f)
        sum += std::abs(pcm.samples[f * size_t(pcm.channels) + size_t(channel)]);
    return sum / double(pcm.frames());
}

TEST(Ogg, MonoDecodesInFullAtItsOwnRateAndPitch) {
    std::optional<kit::Pcm> pcm = kit::decode_ogg(encode_ogg(1, 22050, 22050, tone(440, 22050)));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->rate, 22050);
    EXPECT_EQ(pcm->frames(), 22050u);
    EXPECT_NEAR(sound_bytes::crossings(*pcm, 0), 880, 8);
    EXPECT_NEAR(loudness(*pcm, 0), 0.5 * 32767 * 2 / M_PI, 1000);
}

TEST(Ogg, StereoKeepsItsChannelsApart) {
    std::optional<kit::Pcm> pcm =
        kit::decode_ogg(encode_ogg(2, 44100, 11025, tone(1000, 44100, 0)));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->frames(), 11025u);
    EXPECT_NEAR(sound_bytes::crossings(*pcm, 0), 500, 6);
    EXPECT_GT(loudness(*pcm, 0), 20 * loudness(*pcm, 1) + 1000);
}

TEST(Ogg, RefusesWhatIsNotOggCutShortOrOfThreeChannels) {
    std::string good = encode_ogg(1, 8000, 4000, tone(300, 8000));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not Ogg", "RIFF....WAVEfmt "},
        {"only the first page", good.substr(0, 58)},
        {"three channels", encode_ogg(3, 8000, 4000, tone(300, 8000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kit::decode_ogg(c.bytes));
    }
}

// Cut and damaged files either fail or decode to sane PCM (out-of-bounds reads show under
// AddressSanitizer).
TEST(Ogg, TruncatedAndCorruptedFilesAreSafe) {
    std::string good = encode_ogg(2, 8000, 8000, tone(300, 8000));
    for (size_t n = 0; n < good.size(); n += good.size() / 23 + 1) {
        std::optional<kit::Pcm> pcm = kit::decode_ogg(good.substr(0, n));
        if (pcm) {
            EXPECT_EQ(pcm->channels, 2);
            EXPECT_LE(pcm->frames(), 8000u);
        }
    }
    for (size_t at = 0; at < good.size(); at += good.size() / 37 + 1) {
        std::string bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        std::optional<kit::Pcm> pcm = kit::decode_ogg(bad);
        if (pcm) {
            EXPECT_EQ(pcm->channels, 2);
        }
    }
}

// A sound is refused for a rate no real sound has, or for a length over the limit that its last
// page gives, before anything is decoded; the refusal says which. The same file with its own
// header still loads, so the changed bytes alone make the difference.
TEST(Ogg, RefusedForRateOrLengthSayingWhy) {
    const std::string good = encode_ogg(1, 8000, 4000, tone(300, 8000));
    // The length runs from the first audio page to the last: it takes a file of several.
    const std::string pages = encode_ogg(1, 8000, 80000, tone(300, 8000));
    ASSERT_GE(ogg_bytes::pages(pages).size(), 4u);  // two of headers, then audio
    struct Case {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"as encoded", ogg_bytes::with_rate(good, 8000), ""},
        {"1 Hz", ogg_bytes::with_rate(good, 1), "sample rate 1 Hz is outside 4000 to 192000 Hz"},
        {"3999 Hz", ogg_bytes::with_rate(good, 3999),
         "sample rate 3999 Hz is outside 4000 to 192000 Hz"},
        {"384 kHz", ogg_bytes::with_rate(good, 384000),
         "sample rate 384000 Hz is outside 4000 to 192000 Hz"},
        {"claims 100 M frames", ogg_bytes::with_length(pages, 100000000),
         "too long: over 64 M samples"},
        {"a chain whose first sound differs in format",
         good + encode_ogg(2, 16000, 4000, tone(300, 16000), 0.4f, 2),
         "a chain of sounds in different formats: the first of 1 channel at 8000 Hz, sound 2 of "
         "2 channels at 16000 Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why = "stale";
        auto start = std::chrono::steady_clock::now();
        std::optional<kit::Pcm> pcm = kit::decode_ogg(c.bytes, &why);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
        EXPECT_EQ(pcm.has_value(), c.why.empty());
        EXPECT_EQ(why, c.why);
    }
    // Through load_sound the words come as the content's fault.
    std::string path = testing::TempDir() + "kit-ogg-long-" + std::to_string(getpid()) + ".ogg";
    std::ofstream(path, std::ios::binary) << ogg_bytes::with_length(pages, 100000000);
    kit::FileError why;
    EXPECT_FALSE(kit::load_sound(path, 0, &why));
    EXPECT_EQ(why.kind, kit::FileError::Kind::Invalid);
    EXPECT_EQ(why.words, "too long: over 64 M samples");
    std::remove(path.c_str());
}

TEST(Ogg, LoadSoundChoosesTheDecoderByName) {
    std::string bytes = encode_ogg(1, 22050, 2205, tone(440, 22050));
    std::string path = testing::TempDir() + "kit-ogg-" + std::to_string(getpid()) + ".ogg";
    std::ofstream(path, std::ios::binary) << bytes;
    kit::SoundRef sound = kit::load_sound(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->path, path);
    EXPECT_EQ(sound->device.frames(), 4410u);  // 100 ms, converted to the 44.1 kHz device
    std::string as_wav = path + ".wav";
    std::ofstream(as_wav, std::ios::binary) << bytes;
    EXPECT_FALSE(kit::load_sound(as_wav));  // Ogg bytes under another name are no WAV
    EXPECT_FALSE(kit::load_sound(path + ".missing.ogg"));
    std::remove(path.c_str());
    std::remove(as_wav.c_str());
}

}  // namespace
