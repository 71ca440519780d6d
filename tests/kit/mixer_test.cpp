// Sound playback: the mixer's channels, pan and limiter, conversion at load, and the sound
// calls as a game makes them on the headless backend, with and without a sound device.
#include "core/mixer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "backend.h"
#include "headless/sound_clock.h"
#include "kit/audio.h"
#include "kit/headless.h"
#include "kit/window.h"
#include "sound_bytes.h"

namespace {

using kit::detail::Mixer;

kit::SoundRef sound_of(int channels, std::vector<int16_t> samples) {
    auto sound = std::make_shared<kit::Sound>();
    sound->device = {44100, channels, std::move(samples)};
    return sound;
}

// The loudest sample the mixer puts out: -1 dBFS, headroom for a sound server that resamples.
const int kCeiling = int(32768 * std::pow(10.0, -1.0 / 20));  // 29204

std::vector<int16_t> mix(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * size_t(mixer.channels()), 1234);
    mixer.mix(out.data(), frames);
    return out;
}

TEST(Mixer, PlaysAtFullVolumeThenFallsSilent) {
    Mixer mixer;
    mixer.reset(44100, 2);
    const auto top = int16_t(kCeiling);
    kit::Channel ch = mixer.play(sound_of(2, {100, -200, top, int16_t(-top)}));
    EXPECT_TRUE(mixer.playing(ch));
    EXPECT_EQ(mix(mixer, 3), (std::vector<int16_t>{100, -200, top, int16_t(-top), 0, 0}));
    EXPECT_FALSE(mixer.playing(ch));
    EXPECT_EQ(mix(mixer, 1), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, OverlappingChannelsSumAndALoudFrameIsTurnedDown) {
    Mixer mixer;
    mixer.reset(44100, 2);
    kit::SoundRef sound = sound_of(2, {20000, -20000, 100, -100});
    kit::Channel a = mixer.play(sound);
    kit::Channel b = mixer.play(sound);  // a sound overlaps itself
    EXPECT_NE(a, b);
    EXPECT_TRUE(mixer.playing(a) && mixer.playing(b));
    // The sum 40000 is brought to the ceiling by a gain the next frame keeps.
    const double gain = double(kCeiling) / 40000;
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{int16_t(kCeiling), int16_t(-kCeiling),
                                                   int16_t(std::lround(200 * gain)),
                                                   int16_t(std::lround(-200 * gain))}));
}

// The limiter, on sums of sounds at 44100 Hz stereo.

// A sine of hz with the given peak on both channels of a stereo sound.
std::vector<int16_t> sine(double hz, double peak, double seconds) {
    std::vector<int16_t> samples;
    for (int i = 0; i < int(seconds * 44100); ++i) {
        auto s = int16_t(std::lround(peak * std::sin(2 * M_PI * hz * i / 44100)));
        samples.insert(samples.end(), {s, s});
    }
    return samples;
}

// Mixes frames in blocks of the given sizes in turn, as a device asking for odd amounts would.
std::vector<int16_t> mix_in_blocks(Mixer& mixer, size_t frames, const std::vector<size_t>& sizes) {
    std::vector<int16_t> out;
    for (size_t done = 0, i = 0; done < frames; ++i) {
        size_t n = std::min(sizes[i % sizes.size()], frames - done);
        std::vector<int16_t> block = mix(mixer, n);
        out.insert(out.end(), block.begin(), block.end());
        done += n;
    }
    return out;
}

const std::vector<size_t> kDeviceBlocks = {512};
const std::vector<size_t> kOddBlocks = {441, 1, 1000, 37, 512, 2};

// Consecutive samples of one channel both at or past the ceiling: what clipping leaves on a
// waveform.
int flat_tops(const std::vector<int16_t>& out, size_t width) {
    int count = 0;
    for (size_t i = width; i < out.size(); ++i) {
        bool full = std::abs(out[i]) >= kCeiling;
        if (full && out[i] == out[i - width]) ++count;
    }
    return count;
}

// The square with its positive half at high and its negative half at low.
std::vector<int16_t> halve(const std::vector<int16_t>& square, int high, int low) {
    std::vector<int16_t> out;
    for (int16_t s : square) out.push_back(int16_t(s > 0 ? high : low));
    return out;
}

TEST(Limiter, SumsThatFitPlayBitExact) {
    std::vector<int16_t> square;  // at the ceiling both ways, 441 Hz
    for (int i = 0; i < 22050; ++i) {
        auto s = int16_t(i % 100 < 50 ? kCeiling : -kCeiling);
        square.insert(square.end(), {s, s});
    }
    const int half = kCeiling / 2;
    struct Case {
        const char* name;
        std::vector<std::vector<int16_t>> sounds;
    } cases[] = {
        {"square at the ceiling", {square}},
        {"sine at the ceiling", {sine(441, kCeiling, 0.5)}},
        {"two sines summing to just under the ceiling",
         {sine(441, half - 1, 0.5), sine(660, half - 1, 0.5)}},
        {"two squares summing to exactly the ceiling both ways",
         {halve(square, half, -half), halve(square, kCeiling - half, half - kCeiling)}},
    };
    for (const Case& c : cases) {
        for (const auto* blocks : {&kDeviceBlocks, &kOddBlocks}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << blocks->front());
            Mixer mixer;
            mixer.reset(44100, 2);
            std::vector<int> want(c.sounds[0].size());
            for (const auto& sound : c.sounds) {
                mixer.play(sound_of(2, sound));
                for (size_t i = 0; i < sound.size(); ++i) want[i] += sound[i];
            }
            EXPECT_EQ(mix_in_blocks(mixer, want.size() / 2, *blocks),
                      std::vector<int16_t>(want.begin(), want.end()));
        }
    }
}

TEST(Limiter, LoudSumsAreTurnedDownWithoutClippingThenPlayBitExactAgain) {
    struct Case {
        const char* name;
        double first_hz, second_hz;
        size_t second_starts;  // frames after the first
    } cases[] = {
        {"the same sine twice", 441, 441, 0},
        {"two tones", 441, 660, 0},
        {"the second starting on the rise of the first", 441, 441, 1210},
        {"one full-scale sine alone (a 0 Hz second is silence)", 441, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<int16_t>> outputs;
        for (const auto* blocks : {&kDeviceBlocks, &kOddBlocks}) {
            SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << blocks->front());
            Mixer mixer;
            mixer.reset(44100, 2);
            const std::vector<int16_t> first = sine(c.first_hz, 32767, 0.5);
            const std::vector<int16_t> second = sine(c.second_hz, 32767, 0.3);
            std::vector<int> sum(first.begin(), first.end());
            for (size_t i = 0; i < second.size(); ++i) sum[c.second_starts * 2 + i] += second[i];

            mixer.play(sound_of(2, first));
            std::vector<int16_t> out = mix_in_blocks(mixer, c.second_starts, *blocks);
            mixer.play(sound_of(2, second));
            std::vector<int16_t> rest =
                mix_in_blocks(mixer, sum.size() / 2 - c.second_starts, *blocks);
            out.insert(out.end(), rest.begin(), rest.end());

            EXPECT_EQ(flat_tops(out, 2), 0);
            // Never turned up, nor down further than the loudest frame needs; that frame is
            // brought to the ceiling.
            int loudest = 0;
            for (int s : sum) loudest = std::max(loudest, std::abs(s));
            ASSERT_GT(loudest, kCeiling);
            const double least_gain = double(kCeiling) / loudest;
            int peak = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                ASSERT_LE(std::abs(out[i]), std::abs(sum[i])) << i;
                ASSERT_GE(std::abs(out[i]), std::floor(std::abs(sum[i]) * least_gain)) << i;
                peak = std::max(peak, std::abs(out[i]));
            }
            EXPECT_EQ(peak, kCeiling);

            // 1.2 s after the loud passage the gain is exactly 1 again.
            mix_in_blocks(mixer, size_t(1.2 * 44100), *blocks);
            const std::vector<int16_t> single = sine(441, kCeiling, 0.2);
            mixer.play(sound_of(2, single));
            EXPECT_EQ(mix_in_blocks(mixer, single.size() / 2, *blocks), single);
            outputs.push_back(out);
        }
        // How the device cuts its blocks changes nothing: the limiter's state carries over.
        EXPECT_EQ(outputs[0], outputs[1]) << c.name;
    }
}

TEST(Limiter, GainHoldsThenRisesSmoothlyToExactlyOne) {
    Mixer mixer;
    mixer.reset(44100, 2);
    const size_t burst = 2205;  // 50 ms at full scale over a steady 16000
    mixer.play(sound_of(2, std::vector<int16_t>(2 * 88200, 16000)));
    mixer.play(sound_of(2, std::vector<int16_t>(2 * burst, 32767)));
    std::vector<int16_t> out = mix_in_blocks(mixer, 88200, kOddBlocks);
    for (size_t i = 0; i < 2 * burst; ++i) ASSERT_EQ(out[i], kCeiling) << i;

    const auto after = [&](double seconds) { return out[2 * (burst + size_t(seconds * 44100))]; };
    const auto held = int16_t(std::lround(16000.0 * kCeiling / 48767));
    EXPECT_EQ(after(0), held);
    EXPECT_EQ(after(0.02), held);         // held 20 ms at least
    EXPECT_LT(after(0.1), 16000 - 1000);  // not back at once
    EXPECT_EQ(after(1.2), 16000);
    // A time constant of at least 100 ms lets the gain rise by at most 1 / 4410 a frame.
    const double most_step = 16000.0 / 4410 + 1;
    for (size_t i = 2 * burst + 2; i < out.size(); ++i) {
        ASSERT_GE(out[i], out[i - 2]) << i;
        ASSERT_LE(out[i] - out[i - 2], most_step) << i;
        ASSERT_EQ(out[i], out[i ^ 1]) << i;
    }
    EXPECT_EQ(out.back(), 16000);
}

TEST(Limiter, OneGainForAllChannelsOfAFrame) {
    // The right channel never goes past the ceiling; it is turned down with the left all the
    // same, so the balance between them stays.
    const std::vector<int16_t> tone = sine(441, 4095, 0.1);
    std::vector<int16_t> sound;
    for (size_t i = 0; i < tone.size(); i += 2)
        sound.insert(sound.end(), {int16_t(8 * tone[i]), tone[i]});
    Mixer mixer;
    mixer.reset(44100, 2);
    mixer.play(sound_of(2, sound));
    mixer.play(sound_of(2, sound));
    std::vector<int16_t> out = mix_in_blocks(mixer, sound.size() / 2, kOddBlocks);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), kCeiling);
    for (size_t i = 0; i < out.size(); i += 2)
        ASSERT_LE(std::abs(8 * out[i + 1] - out[i]), 4) << i;  // each rounded by at most 0.5
}

TEST(Mixer, PanKeepsFullVolumeOnTheSidePannedTo) {
    struct Case {
        double pan;
        int16_t left, right;
    } cases[] = {
        {0, 10000, 10000},    {-1, 10000, 0}, {1, 0, 10000},  {0.5, 5000, 10000},
        {-0.25, 10000, 7500}, {3, 0, 10000},  {-7, 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pan);
        Mixer mixer;
        mixer.reset(44100, 2);
        kit::Channel ch = mixer.play(sound_of(2, {10000, 10000}));
        mixer.set_pan(ch, c.pan);
        EXPECT_EQ(mix(mixer, 1), (std::vector<int16_t>{c.left, c.right}));
    }
}

TEST(Mixer, PausedChannelNeitherPlaysNorMovesOn) {
    Mixer mixer;
    mixer.reset(44100, 1);
    kit::Channel ch = mixer.play(sound_of(1, {1, 2, 3, 4, 5}));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{1, 2}));
    mixer.pause(ch);
    EXPECT_FALSE(mixer.playing(ch));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0}));
    mixer.advance(100);
    mixer.resume(ch);
    EXPECT_TRUE(mixer.playing(ch));
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{3, 4}));
    mixer.advance(1);
    EXPECT_FALSE(mixer.playing(ch));
    mixer.resume(ch);  // a finished channel stays finished
    EXPECT_FALSE(mixer.playing(ch));
}

// The player's volume: a master gain in tenths, applied to each channel before the sum reaches
// the limiter, so a loud sum turned down to fit plays unlimited.
TEST(Mixer, MasterGainScalesEveryChannelBeforeTheLimiter) {
    struct Case {
        double gain;
        std::vector<int16_t> out;  // of two channels of {20000, -20000, 7, -7} summed
    } cases[] = {
        {1.0, {int16_t(kCeiling), int16_t(-kCeiling), 10, -10}},  // limited as ever
        // 22938 / 32768 of each channel, floored as a pan's gain is.
        {0.7, {28000, -28002, 8, -10}},
        {0.5, {20000, -20000, 6, -8}},  // the sum fits: no limiter
        {0.1, {4000, -4002, 0, -2}},
        {0.0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        Mixer mixer;
        mixer.reset(44100, 1);
        mixer.set_master_gain(c.gain);
        kit::SoundRef sound = sound_of(1, {20000, -20000, 7, -7});
        mixer.play(sound);
        mixer.play(sound);
        EXPECT_EQ(mix(mixer, 4), c.out);
    }
}

TEST(Mixer, SoundOffMovesChannelsOnAndFullVolumeIsBitExactAgain) {
    Mixer mixer;
    mixer.reset(44100, 1);
    kit::Channel ch = mixer.play(sound_of(1, {101, -202, 303, -404, 505, -606}));
    mixer.set_master_gain(0);
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_TRUE(mixer.playing(ch));  // silent, yet it plays on
    mixer.set_master_gain(1);
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{303, -404}));
    mixer.set_master_gain(7.5);  // clamped to full volume
    EXPECT_EQ(mix(mixer, 2), (std::vector<int16_t>{505, -606}));
    EXPECT_FALSE(mixer.playing(ch));
}

TEST(Mixer, OldHandleNeverControlsALaterSound) {
    Mixer mixer;
    mixer.reset(44100, 1);
    kit::SoundRef sound = sound_of(1, std::vector<int16_t>(10, 7));
    kit::Channel first = mixer.play(sound);
    mixer.stop(first);
    EXPECT_FALSE(mixer.playing(first));
    kit::Channel second = mixer.play(sound);
    EXPECT_NE(second, first);
    mixer.stop(first);
    mixer.pause(first);
    mixer.set_pan(first, -1);
    EXPECT_TRUE(mixer.playing(second));
    mixer.advance(10);
    kit::Channel third = mixer.play(sound);  // the finished channel's place is taken
    EXPECT_FALSE(mixer.playing(second));
    EXPECT_TRUE(mixer.playing(third));
    EXPECT_EQ(mixer.voices(), 1u);
    EXPECT_FALSE(mixer.playing(0));
}

// A sine of hz at rate, as a mono 16-bit WAV file.
std::string sine_wav(double hz, int rate, int frames) {
    std::vector<int16_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.push_back(int16_t(16000 * std::sin(2 * M_PI * hz * i / rate)));
    return sound_bytes::pcm16(1, uint32_t(rate), samples);
}

class Sounds : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing::TempDir() + "kit-sounds-" + std::to_string(getpid());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        kit::detail::stop_sound();
        std::filesystem::remove_all(folder_);
    }
    static void start(bool device) {
        kit::headless::restart_sound_clock();
        kit::detail::start_sound(device);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string folder_;
};

TEST_F(Sounds, AnyRateIsConvertedOnceToTheDevicePitch) {
    start(true);  // 44100 Hz stereo
    for (int rate : {8000, 22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        kit::SoundRef sound = kit::load_sound(file("tone.wav", sine_wav(1000, rate, rate / 2)));
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->device.rate, 44100);
        EXPECT_EQ(sound->device.channels, 2);
        EXPECT_NEAR(double(sound->device.frames()), 22050, 50);           // still half a second
        EXPECT_NEAR(sound_bytes::crossings(sound->device, 0), 1000, 10);  // still 1000 Hz
        EXPECT_NEAR(sound_bytes::crossings(sound->device, 1), 1000, 10);
    }
}

TEST_F(Sounds, CallsAreRecordedAndChannelsEndWithTheVirtualClock) {
    using Event = kit::headless::SoundEvent;
    start(true);
    std::string path = file("shot.wav", sine_wav(500, 22050, 2205));  // 100 ms
    kit::SoundRef sound = kit::load_sound(path);
    ASSERT_TRUE(sound);
    kit::Channel a = kit::play_sound(sound);
    kit::Channel b = kit::play_sound(sound);
    kit::set_channel_pan(a, -2);
    kit::pause_channel(b);
    kit::headless::advance_sound(60);
    EXPECT_TRUE(kit::channel_playing(a));
    EXPECT_FALSE(kit::channel_playing(b));
    kit::headless::advance_sound(50);
    EXPECT_FALSE(kit::channel_playing(a));  // 110 ms: the sound has ended
    kit::resume_channel(b);
    EXPECT_TRUE(kit::channel_playing(b));  // paused, it did not move on
    kit::stop_channel(b);
    EXPECT_FALSE(kit::channel_playing(b));
    EXPECT_EQ(kit::play_sound(nullptr), 0u);

    const auto& events = kit::headless::sound_events();
    ASSERT_EQ(events.size(), 6u);
    struct Want {
        Event::Kind kind;
        std::string sound;
        kit::Channel channel;
        double pan;
    } want[] = {{Event::Play, path, a, 0}, {Event::Play, path, b, 0}, {Event::Pan, "", a, -1},
                {Event::Pause, "", b, 0},  {Event::Resume, "", b, 0}, {Event::Stop, "", b, 0}};
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].kind, want[i].kind);
        EXPECT_EQ(events[i].sound, want[i].sound);
        EXPECT_EQ(events[i].channel, want[i].channel);
        EXPECT_EQ(events[i].pan, want[i].pan);
    }
}

TEST_F(Sounds, WithoutADeviceSoundsLoadAndEverythingElseDoesNothing) {
    start(false);
    kit::SoundRef sound = kit::load_sound(file("shot.wav", sine_wav(500, 22050, 2205)));
    ASSERT_TRUE(sound);  // a missing device is not a missing file
    EXPECT_FALSE(kit::load_sound(folder_ + "/missing.wav"));
    EXPECT_FALSE(kit::load_sound(file("broken.wav", "RIFF....WAVEdata")));
    kit::Channel ch = kit::play_sound(sound);
    EXPECT_EQ(ch, 0u);
    kit::set_channel_pan(ch, 1);
    kit::pause_channel(ch);
    kit::resume_channel(ch);
    kit::stop_channel(ch);
    EXPECT_FALSE(kit::channel_playing(ch));
    EXPECT_TRUE(kit::headless::sound_events().empty());
}

// A game that plays its sound in frames 0 and 2 and checks it in frame 3.
kit::SoundRef game_sound;
bool playing_in_frame_3 = true;
int sound_game() {
    kit::open_graphics(16, 16);
    kit::play_sound(game_sound);
    kit::present();
    kit::present();
    kit::Channel ch = kit::play_sound(game_sound);
    kit::present();
    playing_in_frame_3 = kit::channel_playing(ch);
    kit::present();
    return 0;
}

TEST_F(Sounds, EventsCarryTheFrameOfTheCall) {
    game_sound = kit::load_sound(file("blip.wav", sine_wav(500, 44100, 441)));  // 10 ms
    ASSERT_TRUE(game_sound);
    kit::headless::run(sound_game);
    const auto& events = kit::headless::sound_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[1].frame, 2);
    EXPECT_FALSE(playing_in_frame_3);  // one frame (16 or 17 ms) outlasts the sound

    kit::headless::RunOptions silent;
    silent.sound_device = false;
    kit::headless::run(sound_game, silent);
    EXPECT_TRUE(kit::headless::sound_events().empty());
    game_sound.reset();
}

}  // namespace
