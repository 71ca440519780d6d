// The kit's comfort keys: volume, sound off and calm mode, and the note that shows each over the
// presented picture while the game's own buffer keeps its pixels.
#include "kit/comfort.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// This is the colour plain_game clears to, 0x30, 0x60, 0xC0, with alpha 0xFF on top. The two must
// stay equal, as the note test compares every back buffer pixel with it.
constexpr uint32_t kGameColour = 0xFF3060C0u;

// plain_game adds to this, while waiting_game overwrites it with the key that ended its wait; 0 at
// the end means that no key got through.
int comfort_keys_seen = 0;  // hits and holds of the comfort keys the game saw

int plain_game() {
    open_graphics(kWidth, kHeight);
    set_cls_color(0x30, 0x60, 0xC0);
    while (true) {
        cls();
        // Hits and holds are both counted, so a key hidden from only one of the two queries still
        // shows up.
        for (int key : {KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F12})
            comfort_keys_seen += key_hit(key) + (key_down(key) ? 1 : 0);
        present();
    }
}

class Comfort : public ::testing::Test {
  protected:
    void SetUp() override { comfort_keys_seen = 0; }
};

// Each case expects to start at full volume with sound on and calm mode off, whatever the case
// before it left: three F7 taps give 70 %, not 60 % after an earlier 90 %. Eleven taps are one
// more than the ten steps down to silence, so the last one tests the floor.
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
        // Three keys fall on frames 2, 3 and 4 with a limit of 6 frames, so the last key's note is
        // still up when it is read after the run.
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
    // At each present the game's buffer must hold nothing but the clear colour, while any
    // difference between it and the presented frame means that the note is showing.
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
    // Frames 10 to 69 make 60, counting the frame of the tap itself. The limit of 100 leaves time
    // after them in which the note must be gone.
    EXPECT_EQ(noted_frames.back(), 69);
    EXPECT_EQ(detail::shown_note(), "");
}

}  // namespace

int waiting_game() {
    open_graphics(kWidth, kHeight);
    set_cls_color(0x30, 0x60, 0xC0);
    cls();
    present();
    comfort_keys_seen = wait_key();  // the title: any key starts
    while (true) present();
}

// A title that waits for a key presents no frames of its own: the note still shows for its
// second, the clean picture follows, and the key does not end the wait.
TEST_F(Comfort, NoteShowsWhileTheGameWaitsForAKey) {
    std::vector<bool> noted;
    hl::on_present([&](int) {
        const uint32_t* back = back_buffer();
        noted.push_back(hl::presented_frame() !=
                        std::vector<uint32_t>(back, back + kWidth * kHeight));
    });
    hl::tap(3, KEY_F8);
    hl::tap(100, KEY_SPACE);
    hl::RunOptions options;
    // The limit comes before the Space tap at frame 100, so the wait is still on when the run
    // ends.
    options.max_frames = 70;
    hl::run(waiting_game, options);
    ASSERT_EQ(noted.size(), 62u);  // the title, the note's 60 frames and the clean picture
    EXPECT_EQ(std::count(noted.begin(), noted.end(), true), 60);
    EXPECT_FALSE(noted.back());
    EXPECT_EQ(comfort_keys_seen, 0) << "F8 ended the wait";
}

// Volume is held in steps of ten, 0 to 10, so volume=70 reads as 7 and 75 is refused. One odd line
// puts every setting back to its default, even a good calm=on before it, yet the unknown lines
// around it are kept; an overlong text keeps none. A blank line counts as unknown, but the last
// line end adds no empty entry.
TEST(ComfortSettings, FileTextGivesTheSettingsOrTheDefaults) {
    using detail::ComfortSettings;
    struct Case {
        const char* name;
        std::string text;
        bool fits;
        int volume;
        bool muted, calm;
        std::vector<std::string> others;
    } cases[] = {
        {"empty", "", true, 10, false, false, {}},
        {"all three", "volume=70\nsound=off\ncalm=on\n", true, 7, true, true, {}},
        {"Windows line ends", "volume=0\r\ncalm=on\r\n", true, 0, false, true, {}},
        {"no last line end", "volume=30", true, 3, false, false, {}},
        {"unknown lines kept",
         "# mine\nvolume=50\nzoom=2\n\n",
         true,
         5,
         false,
         false,
         {"# mine", "zoom=2", ""}},
        {"not a step", "volume=75\n", false, 10, false, false, {}},
        {"too loud", "volume=110\n", false, 10, false, false, {}},
        {"negative", "volume=-10\n", false, 10, false, false, {}},
        {"not a number", "volume=loud\n", false, 10, false, false, {}},
        {"trailing text", "volume=50%\n", false, 10, false, false, {}},
        {"no value", "calm\n", false, 10, false, false, {}},
        {"odd after good lines, unknown ones still kept",
         "calm=on\nx=1\nsound=maybe\ny=2\n",
         false,
         10,
         false,
         false,
         {"x=1", "y=2"}},
        {"too long", "volume=50\n" + std::string(5000, '#'), false, 10, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The outputs start out stale, so a parser that leaves one of them untouched, on success
        // or on failure, fails the case.
        ComfortSettings settings{3, true, true};
        std::vector<std::string> others{"stale"};
        std::string why = "stale";
        EXPECT_EQ(detail::parse_settings(c.text, &settings, &others, &why), c.fits);
        EXPECT_EQ(why.empty(), c.fits) << why;
        EXPECT_EQ(settings.volume, c.volume);
        EXPECT_EQ(settings.muted, c.muted);
        EXPECT_EQ(settings.calm, c.calm);
        EXPECT_EQ(others, c.others);
    }
}

TEST(ComfortSettings, WrittenSettingsReadBackWithTheLinesKept) {
    detail::ComfortSettings in{4, true, false}, out;
    std::vector<std::string> others;
    std::string why;
    // The settings come first and the unknown lines follow in their order. Reading hands back only
    // the unknown ones in others, so saving again does not double the settings lines.
    std::string text = detail::format_settings(in, {"zoom=2", "# note"});
    EXPECT_EQ(text, "volume=40\nsound=off\ncalm=off\nzoom=2\n# note\n");
    ASSERT_TRUE(detail::parse_settings(text, &out, &others, &why));
    EXPECT_EQ(out.volume, 4);
    EXPECT_TRUE(out.muted);
    EXPECT_EQ(others, (std::vector<std::string>{"zoom=2", "# note"}));
}
