// Ogg Vorbis loading: files made here with the encoder are decoded in full; broken ones fail.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>

#include "kit/audio.h"
#include "kit/decode.h"
#include "kit/stream.h"
#include "ogg_bytes.h"
#include "sound_bytes.h"

namespace {

// Encodes frames of audio, sample(frame, channel) in -1..1, as an Ogg Vorbis file.
std::string encode(int channels, int rate, int frames, const std::function<float(int, int)>& sample,
                   int serial = 1) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) return "";
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::string out;
    ogg_page page;
    auto take_pages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<char*>(page.header), size_t(page.header_len));
            out.append(reinterpret_cast<char*>(page.body), size_t(page.body_len));
        }
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    take_pages(true);

    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                take_pages(false);
            }
        }
    };
    for (int at = 0; at < frames; at += 1024) {
        int n = std::min(1024, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) buffer[c][i] = sample(at + i, c);
        vorbis_analysis_wrote(&dsp, n);
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    take_pages(true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::function<float(int, int)> tone(double hz, int rate, int loud_channel = -1) {
    return [=](int frame, int channel) {
        if (loud_channel >= 0 && channel != loud_channel) return 0.0f;
        return float(0.5 * std::sin(2 * M_PI * hz * frame / rate));
    };
}

double loudness(const kit::Pcm& pcm, int channel) {
    double sum = 0;
    for (size_t f = 0; f < pcm.frames(); ++f)
        sum += std::abs(pcm.samples[f * size_t(pcm.channels) + size_t(channel)]);
    return sum / double(pcm.frames());
}

TEST(Ogg, MonoDecodesInFullAtItsOwnRateAndPitch) {
    std::optional<kit::Pcm> pcm = kit::decode_ogg(encode(1, 22050, 22050, tone(440, 22050)));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->rate, 22050);
    EXPECT_EQ(pcm->frames(), 22050u);
    EXPECT_NEAR(sound_bytes::crossings(*pcm, 0), 880, 8);
    EXPECT_NEAR(loudness(*pcm, 0), 0.5 * 32767 * 2 / M_PI, 1000);
}

TEST(Ogg, StereoKeepsItsChannelsApart) {
    std::optional<kit::Pcm> pcm = kit::decode_ogg(encode(2, 44100, 11025, tone(1000, 44100, 0)));
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 2);
    EXPECT_EQ(pcm->frames(), 11025u);
    EXPECT_NEAR(sound_bytes::crossings(*pcm, 0), 500, 6);
    EXPECT_GT(loudness(*pcm, 0), 20 * loudness(*pcm, 1) + 1000);
}

TEST(Ogg, RefusesWhatIsNotOggCutShortOrOfThreeChannels) {
    std::string good = encode(1, 8000, 4000, tone(300, 8000));
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not Ogg", "RIFF....WAVEfmt "},
        {"only the first page", good.substr(0, 58)},
        {"three channels", encode(3, 8000, 4000, tone(300, 8000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kit::decode_ogg(c.bytes));
    }
}

// Cut and damaged files either fail or decode to sane PCM (out-of-bounds reads show under
// AddressSanitizer).
TEST(Ogg, TruncatedAndCorruptedFilesAreSafe) {
    std::string good = encode(2, 8000, 8000, tone(300, 8000));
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
    const std::string good = encode(1, 8000, 4000, tone(300, 8000));
    // The length runs from the first audio page to the last: it takes a file of several.
    const std::string pages = encode(1, 8000, 80000, tone(300, 8000));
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
         good + encode(2, 16000, 4000, tone(300, 16000), 2),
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
    std::string bytes = encode(1, 22050, 2205, tone(440, 22050));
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
