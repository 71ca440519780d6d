// WAV loading: the files accepted and what they decode to, the files refused, and robustness
// against truncated or corrupted bytes.
#include <gtest/gtest.h>

#include "kit/audio.h"
#include "wav_bytes.h"

namespace {

using namespace wav_bytes;

const std::string kPad(1, '\0');  // the byte after an odd-sized chunk
const std::string kFmtMono16 = chunk("fmt ", fmt_body(1, 1, 8000, 16));
const std::string kData3 = chunk("data", samples16({0, 1000, -32768}));

TEST(Wav, Accepted) {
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

TEST(Wav, Refused) {
    const std::string fmt8 = fmt_body(1, 1, 8000, 8);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"only RIFF", "RIFF"},
        {"not RIFF", "RIFX" + riff(kFmtMono16 + kData3).substr(4)},
        {"not WAVE", "RIFF" + le32(4) + "AVI " + kFmtMono16 + kData3},
        {"no chunk at all", riff("")},
        {"data before the format", riff(kData3 + kFmtMono16)},
        {"another chunk before the format", riff(chunk("LIST", "ab") + kFmtMono16 + kData3)},
        {"float format", riff(chunk("fmt ", fmt_body(3, 1, 8000, 32)) + kData3)},
        {"extensible format", riff(chunk("fmt ", fmt_body(0xFFFE, 1, 8000, 16)) + kData3)},
        {"zero channels", riff(chunk("fmt ", fmt_body(1, 0, 8000, 16, 2)) + kData3)},
        {"three channels", riff(chunk("fmt ", fmt_body(1, 3, 8000, 16)) + kData3)},
        {"24 bits", riff(chunk("fmt ", fmt_body(1, 1, 8000, 24)) + kData3)},
        {"zero bits", riff(chunk("fmt ", fmt_body(1, 1, 8000, 0, 1)) + kData3)},
        {"zero block align", riff(chunk("fmt ", fmt_body(1, 1, 8000, 16, 0)) + kData3)},
        {"block align not channels x bytes",
         riff(chunk("fmt ", fmt_body(1, 1, 8000, 16, 3)) + kData3)},
        {"zero sample rate", riff(chunk("fmt ", fmt_body(1, 1, 0, 16)) + kData3)},
        {"format chunk shorter than 16", riff(chunk("fmt ", fmt8.substr(0, 14)) + kData3)},
        {"format chunk past the end", riff(chunk("fmt ", fmt8, 40))},
        {"format chunk near 4 GB", riff(chunk("fmt ", fmt8, 0xFFFFFFFF) + kData3)},
        {"file ends inside the format", riff(kFmtMono16.substr(0, 12))},
        {"no data chunk", riff(kFmtMono16 + chunk("LIST", "abcd"))},
        {"skipped chunk past the end", riff(kFmtMono16 + chunk("LIST", "abcd", 50) + kData3)},
        {"skipped chunk near 4 GB", riff(kFmtMono16 + chunk("LIST", "", 0xFFFFFFF8) + kData3)},
        {"data chunk near 4 GB", riff(kFmtMono16 + chunk("data", samples16({1, 2}), 0xFFFFFFFF))},
        {"file ends inside a chunk header", riff(kFmtMono16 + "dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kit::decode_wav(c.bytes));
    }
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
