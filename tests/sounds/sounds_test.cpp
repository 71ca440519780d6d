// The shipped sounds decode through the kit's own decoders in the form, length and level each
// game expects, and the music loops without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "kit/audio.h"
#include "kit/decode.h"
#include "kit/stream.h"

namespace {

struct Shipped {
    const char* path;  // below the repository root
    int channels;
    double min_seconds, max_seconds;
};

// Effects last at most 1.2 s, the game-over phrase 3 s, the music 60 to 120 s.
const Shipped kShipped[] = {
    {"gridsiege/data/wav/0.wav", 1, 0.05, 1.2}, {"gridsiege/data/wav/1.wav", 1, 0.05, 1.2},
    {"gridsiege/data/wav/2.wav", 1, 0.05, 1.2}, {"gridsiege/data/wav/3.wav", 1, 0.05, 1.2},
    {"gridsiege/data/wav/4.wav", 1, 0.05, 1.2}, {"gridsiege/data/wav/5.wav", 1, 0.05, 1.2},
    {"gridsiege/data/wav/6.wav", 1, 0.05, 1.2}, {"gridsiege/data/wav/7.wav", 1, 0.05, 1.2},
    {"glyphraid/data/s/0.ogg", 2, 60.0, 120.0}, {"glyphraid/data/s/1.ogg", 1, 0.05, 1.2},
    {"glyphraid/data/s/2.ogg", 1, 0.05, 1.2},   {"glyphraid/data/s/3.ogg", 1, 0.5, 3.0},
};

// A case is shown by its file, not as a dump of its bytes.
void PrintTo(const Shipped& shipped, std::ostream* out) {
    *out << shipped.path;
}

std::string repo_path(const char* path) {
    return std::string(SOURCE_DIR) + "/" + path;
}

// The sound as the file holds it, before any conversion to a device's format.
std::optional<kit::Pcm> decoded(const std::string& path) {
    std::optional<std::string> bytes = kit::read_file(path);
    if (!bytes) return std::nullopt;
    return path.ends_with(".ogg") ? kit::decode_ogg(*bytes) : kit::decode_wav(*bytes);
}

int peak(const kit::Pcm& pcm) {
    int p = 0;
    for (int16_t s : pcm.samples) p = std::max(p, std::abs(int{s}));
    return p;
}

class ShippedSound : public testing::TestWithParam<Shipped> {};

TEST_P(ShippedSound, LoadsWithItsChannelsLengthAndHeadroom) {
    const Shipped& want = GetParam();
    ASSERT_TRUE(kit::load_sound(repo_path(want.path))) << want.path << " does not load";
    std::optional<kit::Pcm> sound = decoded(repo_path(want.path));
    ASSERT_TRUE(sound) << want.path << " does not decode";
    const kit::Pcm& pcm = *sound;
    EXPECT_EQ(pcm.channels, want.channels);
    EXPECT_TRUE(pcm.rate == 22050 || pcm.rate == 44100) << pcm.rate;
    const double seconds = static_cast<double>(pcm.frames()) / pcm.rate;
    EXPECT_GE(seconds, want.min_seconds);
    EXPECT_LE(seconds, want.max_seconds);
    // No clipping: every sample at or below -1 dBFS.
    EXPECT_LE(peak(pcm), static_cast<int>(32768 * std::pow(10.0, -1.0 / 20.0)));
}

INSTANTIATE_TEST_SUITE_P(BothGames, ShippedSound, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<Shipped>& info) {
                             std::string name = info.param.path;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// The game starts the music again the moment it ends, so its last frame must flow into its first:
// the jump there may be no larger than the music's ordinary step from one sample to the next.
TEST(Music, LastSampleFlowsIntoTheFirst) {
    std::optional<kit::Pcm> music = decoded(repo_path("glyphraid/data/s/0.ogg"));
    ASSERT_TRUE(music);
    const kit::Pcm& pcm = *music;
    const size_t frames = pcm.frames();
    const int ch = pcm.channels;
    ASSERT_GT(frames, 1u);
    double steps = 0;
    for (size_t i = ch; i < pcm.samples.size(); ++i)
        steps += std::abs(pcm.samples[i] - pcm.samples[i - ch]);
    const double ordinary = steps / ((frames - 1) * ch);
    for (int c = 0; c < ch; ++c) {
        const int first = pcm.samples[c];
        const int last = pcm.samples[(frames - 1) * ch + c];
        EXPECT_LE(std::abs(last - first), ordinary) << "channel " << c;
    }
}

}  // namespace
