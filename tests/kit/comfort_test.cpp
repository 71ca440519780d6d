// The kit's comfort keys: volume, sound off and calm mode, and the note that shows each over the
// presented picture while the game's own buffer keeps its pixels.
#include "kit/comfort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/internal.h"
#include "core/mixer.h"
#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/window.h"

namespace {

using namespace kit;
namespace hl = kit::headless;

constexpr int kWidth = 160, kHeight = 48;
constexpr uint32_t kGameColour = 0xFF3060C0u;

int comfort_keys_seen = 0;  // hits and holds of the comfort keys the game saw

int plain_game() {
    open_graphics(kWidth, kHeight);
    set_cls_color(0x30, 0x60, 0xC0);
    while (true) {
        cls();
        for (int key : {KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F12})
            comfort_keys_seen += key_hit(key) + (key_down(key) ? 1 : 0);
        present();
    }
}

class Comfort : public ::testing::Test {
  protected:
    void SetUp() override { comfort_keys_seen = 0; }
};

TEST_F(Comfort, KeysChangeTheSettingAndShowWhatTheyDid) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // tapped one a frame
        std::string note;
        double gain;
        bool calm;
    } cases[] = {
        {"one step quieter", {KEY_F7}, "Volume 90 %", 0.9, false},
        {"three steps quieter", {KEY_F7, KEY_F7, KEY_F7}, "Volume 70 %", 0.7, false},
        {"no louder than full", {KEY_F8}, "Volume 100 %", 1.0, false},
        {"no quieter than silent",
         {KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7, KEY_F7},
         "Volume 0 %",
         0.0,
         false},
        {"sound off", {KEY_F9}, "Sound off", 0.0, false},
        {"sound off and on again", {KEY_F7, KEY_F9, KEY_F9}, "Sound on", 0.9, false},
        {"a volume key turns the sound back on", {KEY_F9, KEY_F7}, "Volume 90 %", 0.9, false},
        {"calm mode on", {KEY_F6}, "Calm mode on", 1.0, true},
        {"calm mode off again", {KEY_F6, KEY_F6}, "Calm mode off", 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < c.keys.size(); ++i) hl::tap(2 + int(i), c.keys[i]);
        hl::RunOptions options;
        options.max_frames = 3 + int(c.keys.size());
        hl::run(plain_game, options);
        EXPECT_EQ(detail::shown_note(), c.note);
        EXPECT_NEAR(detail::audio_output().mixer.master_gain(), c.gain, 1.0 / 32768);
        EXPECT_EQ(calm_mode(), c.calm);
        EXPECT_EQ(comfort_keys_seen, 0) << "a comfort key reached the game";
    }
}

TEST_F(Comfort, NoteShowsForASecondOnThePresentedFrameOnly) {
    std::vector<int> noted_frames;
    bool back_buffer_kept = true;
    hl::on_present([&](int frame) {
        const uint32_t* back = back_buffer();
        for (int i = 0; i < kWidth * kHeight; ++i) back_buffer_kept &= back[i] == kGameColour;
        std::vector<uint32_t> shown = hl::presented_frame();
        if (shown != std::vector<uint32_t>(back, back + kWidth * kHeight))
            noted_frames.push_back(frame);
    });
    hl::tap(10, KEY_F9);
    hl::RunOptions options;
    options.max_frames = 100;
    hl::run(plain_game, options);
    EXPECT_TRUE(back_buffer_kept);
    ASSERT_EQ(noted_frames.size(), 60u);  // about a second
    EXPECT_EQ(noted_frames.front(), 10);
    EXPECT_EQ(noted_frames.back(), 69);
    EXPECT_EQ(detail::shown_note(), "");
}

}  // namespace
