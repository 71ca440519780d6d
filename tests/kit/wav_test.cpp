// WAV loading: the files accepted and what they decode to, the files refused, and robustness
// against truncated or corrupted bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/mixer.h"
#include "kit/audio.h"
#include "kit/decode.h"
#include "kit/stream.h"
#include "sound_bytes.h"

namespace {

using namespace sound_bytes;

const std::string kPad(1, '\0');  // the byte after an odd-sized chunk
const std::string kFmtMono16 = chunk("fmt ", fmt_body(1, 1, 8000, 16));
const std::string kData3 = chunk("data", samples16({0, 1000, -32768}));
// WAVE_FORMAT_EXTENSIBLE as writers make it: 22 more bytes with valid bits, channel mask and
// the PCM sub-format's GUID. The format rules take only format 1 first, so it stays refused.
const std::string kExtensiblePcm = fmt_body(0xFFFE, 1, 8000, 16) + le16(22) + le16(16) + le32(4) +
                                   le32(1) + le16(0) + le16(0x10) +
                                   std::string("\x80\x00\x00\xAA\x00\x38\x9B\x71", 8);

TEST(Wav, ReadsEightAndSixteenBitPcmPastOtherChunks) {
    struct Case {
        const char* name;
        std::string bytes;
        int channels, rate;
        std::vector<int16_t> samples;
    } cases[] = {
        {"16-bit mono", riff(kFmtMono16 + kData3), 1, 8000, {0, 1000, -32768}},
        {"8-bit stereo is unsigned",
         riff(chunk("fmt ", fmt_body(1, 2, 11025, 8)) +
              chunk("data", std::string("\x00\x80\xFF\x81", 4))),
         2,
         11025,
         {-32768, 0, 32512, 256}},
        {"extra format bytes skipped",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 16) + le16(0)) + kData3),
         1,
         8000,
         {0, 1000, -32768}},
        {"odd format chunk and its pad byte",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 16) + "x") + kPad + kData3),
         1,
         8000,
         {0, 1000, -32768}},
        {"other chunks skipped, an odd one with its pad byte",
         riff(kFmtMono16 + chunk("LIST", "abc") + kPad + chunk("fact", le32(3)) + kData3),
         1,
         8000,
         {0, 1000, -32768}},
        {"chunks after the data ignored",
         riff(kFmtMono16 + kData3 + chunk("junk", "", 999)),
         1,
         8000,
         {0, 1000, -32768}},
        {"data longer than the file plays whole frames of what is there",
         riff(chunk("fmt ", fmt_body(1, 2, 8000, 16)) +
              chunk("data", samples16({1, 2, 3, 4, 5}), 400)),
         2,
         8000,
         {1, 2, 3, 4}},
        {"empty data", riff(kFmtMono16 + chunk("data", "")), 1, 8000, {}},
        // What common writers leave: no block size, or no length while they stream.
        {"block align 0: frames of channels x bytes",
         riff(chunk("fmt ", fmt_body(1, 2, 8000, 16, 0)) +
              chunk("data", samples16({1, -1, 2, -2, 3}))),
         2,
         8000,
         {1, -1, 2, -2}},
        {"block align 0, 8-bit mono",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 8, 0)) + chunk("data", "\x80\xFF")),
         1,
         8000,
         {0, 32512}},
        {"data size 0xFFFFFFFF: the data present",
         riff(kFmtMono16 + chunk("data", samples16({7, -7, 9}), 0xFFFFFFFF)),
         1,
         8000,
         {7, -7, 9}},
        {"data size 0xFFFFFFFF and block align 0",
         riff(chunk("fmt ", fmt_body(1, 2, 22050, 16, 0)) +
              chunk("data", samples16({5, 6, 7, 8, 9}), 0xFFFFFFFF)),
         2,
         22050,
         {5, 6, 7, 8}},
        {"lowest rate",
         riff(chunk("fmt ", fmt_body(1, 1, 4000, 16)) + kData3),
         1,
         4000,
         {0, 1000, -32768}},
        {"highest rate",
         riff(chunk("fmt ", fmt_body(1, 1, 192000, 16)) + kData3),
         1,
         192000,
         {0, 1000, -32768}},
        {"odd-sized 8-bit data",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 8)) + chunk("data", "\x80")),
         1,
         8000,
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<kit::Pcm> pcm = kit::decode_wav(c.bytes);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->channels, c.channels);
        EXPECT_EQ(pcm->rate, c.rate);
        EXPECT_EQ(pcm->samples, c.samples);
    }
}

TEST(Wav, RefusesMalformedAndUnsupportedFiles) {
    const std::string fmt8 = fmt_body(1, 1, 8000, 8);
    struct Case {
        const char* name;
        std::string bytes;
        std::string why = "";  // what a player's message names; "": the kind of file is wrong
    } cases[] = {
        {"empty", "", "empty"},
        {"only RIFF", "RIFF"},
        {"not RIFF", "RIFX" + riff(kFmtMono16 + kData3).substr(4)},
        {"not WAVE", "RIFF" + le32(4) + "AVI " + kFmtMono16 + kData3},
        {"no chunk at all", riff("")},
        {"data before the format", riff(kData3 + kFmtMono16)},
        {"another chunk before the format", riff(chunk("LIST", "ab") + kFmtMono16 + kData3)},
        {"float format", riff(chunk("fmt ", fmt_body(3, 1, 8000, 32)) + kData3),
         "format 3 (floating point), not PCM"},
        {"extensible format", riff(chunk("fmt ", fmt_body(0xFFFE, 1, 8000, 16)) + kData3),
         "format 65534, not PCM"},
        {"extensible format in full, PCM inside", riff(chunk("fmt ", kExtensiblePcm) + kData3),
         "format 65534, not PCM"},
        {"zero channels", riff(chunk("fmt ", fmt_body(1, 0, 8000, 16, 2)) + kData3),
         "0 channels, not 1 or 2"},
        {"three channels", riff(chunk("fmt ", fmt_body(1, 3, 8000, 16)) + kData3),
         "3 channels, not 1 or 2"},
        {"24 bits", riff(chunk("fmt ", fmt_body(1, 1, 8000, 24)) + kData3),
         "24 bits a sample, not 8 or 16"},
        {"zero bits", riff(chunk("fmt ", fmt_body(1, 1, 8000, 0, 1)) + kData3),
         "0 bits a sample, not 8 or 16"},
        {"block align not channels x bytes",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 16, 3)) + kData3)},
        {"format chunk shorter than 16", riff(chunk("fmt ", fmt8.substr(0, 14)) + kData3)},
        {"format chunk past the end", riff(chunk("fmt ", fmt8, 40))},
        {"format chunk near 4 GB", riff(chunk("fmt ", fmt8, 0xFFFFFFFF) + kData3)},
        {"file ends inside the format", riff(kFmtMono16.substr(0, 12))},
        {"no data chunk", riff(kFmtMono16 + chunk("LIST", "abcd"))},
        {"skipped chunk past the end", riff(kFmtMono16 + chunk("LIST", "abcd", 50) + kData3)},
        {"skipped chunk near 4 GB", riff(kFmtMono16 + chunk("LIST", "", 0xFFFFFFF8) + kData3)},
        {"file ends inside a chunk header", riff(kFmtMono16 + "dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(kit::decode_wav(c.bytes, &why));
        EXPECT_EQ(why, c.why);
    }
}

// Only rates of real sounds: a few Hz would stretch a small file into a huge sound once
// converted to the device's rate. The refusal says why, and comes before any conversion.
TEST(Wav, RatesOutsideFourThousandToOneNinetyTwoThousandAreRefused) {
    for (uint32_t rate : {0u, 1u, 3999u, 192001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        SCOPED_TRACE(rate);
        std::string why;
        EXPECT_FALSE(kit::decode_wav(riff(chunk("fmt ", fmt_body(1, 1, rate, 16)) + kData3), &why));
        EXPECT_EQ(why, "sample rate " + std::to_string(rate) + " Hz is outside 4000 to 192000 Hz");
    }
}

// The file that stretched to 30.9 M stereo frames: 1,444 bytes at 1 Hz. It is refused at once
// with its rate named, where the same samples at 4 kHz load as a sound of 0.175 s.
TEST(Wav, OneHertzFileIsRefusedAtOnce) {
    std::vector<int16_t> samples(700);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 2 ? 3000 : -3000);
    const std::string path = testing::TempDir() + "kit-wav-" + std::to_string(getpid()) + ".wav";
    for (uint32_t rate : {1u, 4000u}) {
        SCOPED_TRACE(rate);
        std::ofstream(path, std::ios::binary) << pcm16(1, rate, samples);
        ASSERT_EQ(std::filesystem::file_size(path), 1444u);
        kit::FileError why;
        auto start = std::chrono::steady_clock::now();
        kit::SoundRef sound = kit::load_sound(path, 0, &why);
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("load of 1,444 bytes at %u Hz: %.2f ms\n", rate, ms);
        if (rate == 1) {
            EXPECT_FALSE(sound);
            EXPECT_EQ(why.kind, kit::FileError::Kind::Invalid);
            EXPECT_EQ(why.words, "sample rate 1 Hz is outside 4000 to 192000 Hz");
            EXPECT_LT(ms, 100);
        } else {
            ASSERT_TRUE(sound);
            EXPECT_EQ(sound->device.frames(), 700u * 44100 / 4000);  // the default device format
        }
    }
    std::remove(path.c_str());
}

// A conversion whose result would pass the limit is refused before it is made, saying so.
TEST(Wav, ConversionOverTheLimitIsRefusedBeforeItIsMade) {
    // 64 Mi samples at 44.1 kHz stereo are 760.9 s; 4 kHz mono of 761 s is just over.
    kit::Pcm pcm;
    pcm.rate = 4000;
    pcm.channels = 1;
    pcm.samples.assign(761 * 4000, 0);
    std::string why;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(kit::detail::convert_pcm(pcm, 44100, 2, &why));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(why, "too long: over 64 M samples at 44100 Hz in 2 channels");
    pcm.rate = 1;  // a rate no decoder gives is refused here as well
    EXPECT_FALSE(kit::detail::convert_pcm(pcm, 44100, 2));
}

// Every prefix and every single-byte corruption of a file with all kinds of chunk: each either
// fails or gives whole frames, never more than the file holds (out-of-bounds reads show under
// AddressSanitizer).
TEST(Wav, TruncatedAndCorruptedFilesAreSafe) {
    const std::string good =
        riff(chunk("fmt ", fmt_body(1, 2, 22050, 16) + le16(0)) + chunk("LIST", "odd") + kPad +
             chunk("data", samples16({1, -1, 2, -2, 3, -3, 4, -4})));
    size_t data_at = good.size() - 16;
    for (size_t n = 0; n <= good.size(); ++n) {
        SCOPED_TRACE(n);
        std::optional<kit::Pcm> pcm = kit::decode_wav(good.substr(0, n));
        ASSERT_EQ(pcm.has_value(), n >= data_at);
        if (pcm) {
            EXPECT_EQ(pcm->frames(), (n - data_at) / 4);
        }
    }
    for (size_t at = 0; at < good.size(); ++at) {
        for (int value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string bad = good;
            bad[at] = char(value);
            std::optional<kit::Pcm> pcm = kit::decode_wav(bad);
            if (pcm) {
                ASSERT_TRUE(pcm->channels == 1 || pcm->channels == 2);
                ASSERT_LE(pcm->samples.size() * 2, bad.size());
                ASSERT_EQ(pcm->samples.size() % size_t(pcm->channels), 0u);
            }
        }
    }
}

}  // namespace
