// The headless backend: runs, key script, virtual clock, hooks, ends and captures.
#include "kit/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/internal.h"
#include "kit/app.h"
#include "kit/audio.h"
#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/window.h"

namespace {

using namespace kit;
namespace hl = kit::headless;

// What the little games below saw, frame by frame.
std::vector<int> seen_clock;
// key_game stores hits times ten plus one if the key is down; other games store whatever numbers
// their test compares, such as the key from wait_key.
std::vector<int> seen_hits;
std::vector<std::string> order;

// The loop has no exit of its own: the run is ended from outside, by max_frames or by a hook
// calling stop(). The clock is read before each present, so entry n is the time at which frame n
// began.
int clock_game() {
    open_graphics(64, 32);
    while (true) {
        seen_clock.push_back(millisecs());
        present();
    }
}

int key_game() {
    open_graphics(16, 16);
    while (true) {
        // 10 means a hit whose key is already up again, 11 a hit with the key still down, 1 a key
        // held on from an earlier frame.
        seen_hits.push_back(key_hit(KEY_SPACE) * 10 + (key_down(KEY_SPACE) ? 1 : 0));
        present();
    }
}

// The games are plain functions without arguments and report through the globals above, so these
// must be emptied before each test or one game's entries would show up in the next.
class Headless : public ::testing::Test {
  protected:
    void SetUp() override {
        seen_clock.clear();
        seen_hits.clear();
        order.clear();
    }
};

TEST_F(Headless, ClockAdvancesBySchedulePerPresent) {
    hl::RunOptions options;
    options.max_frames = 7;
    options.clock_start = 5000;
    hl::RunResult result = hl::run(clock_game, options);
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(result.frames, 7);
    // The steps are 16, 17, 17 and again 16, 17, 17: sixty frames a second in whole milliseconds
    // with the fraction carried along, so that six frames take exactly 100 ms.
    EXPECT_EQ(seen_clock, (std::vector<int>{5000, 5016, 5033, 5050, 5066, 5083, 5100}));
}

int delaying_game() {
    open_graphics(8, 8);
    seen_clock.push_back(millisecs());
    present();
    seen_clock.push_back(millisecs());
    // The clock goes from 16 to 56, past the 33 at which the second present was due. That present
    // therefore adds no wait, and the third comes 16 ms later at 72, not at once to make up for
    // lost frames.
    delay(40);  // makes the next present late: the schedule restarts from it
    present();
    seen_clock.push_back(millisecs());
    present();
    seen_clock.push_back(millisecs());
    return 0;
}

TEST_F(Headless, LateFrameRestartsScheduleWithoutCatchUp) {
    hl::RunOptions options;
    options.clock_start = 0;
    hl::run(delaying_game, options);
    EXPECT_EQ(seen_clock, (std::vector<int>{0, 16, 56, 72}));
}

TEST_F(Headless, ClockWrapsAt32Bits) {
    hl::RunOptions options;
    options.max_frames = 2;
    // Eight below the wrap: read as a signed int this is -8, and 16 ms later the clock reads 8.
    // The difference of two readings stays right across the wrap.
    options.clock_start = 0xFFFFFFF8u;
    hl::run(clock_game, options);
    ASSERT_EQ(seen_clock.size(), 2u);
    EXPECT_EQ(seen_clock[1] - seen_clock[0], 16);
    EXPECT_EQ(seen_clock[1], 8);
}

TEST_F(Headless, ScriptedKeysArriveAtTheirFrame) {
    hl::tap(1, KEY_SPACE);      // press and release before frame 1's tests: one hit
    hl::hold(3, KEY_SPACE, 2);  // down in frames 3 and 4
    hl::press(6, KEY_SPACE);    // a second press while down adds nothing
    hl::press(6, KEY_SPACE);
    hl::RunOptions options;
    options.max_frames = 8;
    hl::run(key_game, options);
    // By frame: nothing in 0, the tap in 1, nothing in 2, the hold's hit in 3 and its second frame
    // in 4, released by 5. The press in 6 has no release, so 7 still sees the key down.
    EXPECT_EQ(seen_hits, (std::vector<int>{0, 10, 0, 11, 1, 0, 11, 1}));
}

TEST_F(Headless, HookSeesEachPresentedFrameAndCanStop) {
    std::vector<int> frames;
    hl::on_present([&](int f) {
        frames.push_back(f);
        // The hook is given the number of the frame just shown, while frame() has already moved on
        // to the next. Stopping in the hook for frame 3 still counts that frame, hence four in
        // all.
        EXPECT_EQ(hl::frame(), f + 1);
        if (f == 3) hl::stop();
    });
    hl::RunResult result = hl::run(clock_game);
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(result.frames, 4);
    EXPECT_FALSE(result.ended);
}

int drawing_game() {
    open_graphics(4, 2);
    set_cls_color(10, 20, 30);
    cls();
    present();
    // The back buffer keeps the presented frame; draw over it.
    set_color(255, 0, 0);
    draw_rect(0, 0, 1, 1);
    present();
    return 0;
}

TEST_F(Headless, PresentedFrameIsCopiedAndBackBufferKept) {
    std::vector<std::vector<uint32_t>> frames;
    // The copy is taken inside the hook because the second present replaces the picture.
    hl::on_present([&](int) { frames.push_back(hl::presented_frame()); });
    hl::run(drawing_game);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], std::vector<uint32_t>(8, 0xFF0A141Eu));
    std::vector<uint32_t> second(8, 0xFF0A141Eu);
    // Only the top left pixel turns red: the other seven must keep the clear colour of the first
    // frame, as the game does not clear again.
    second[0] = 0xFFFF0000u;
    EXPECT_EQ(frames[1], second);
}

TEST_F(Headless, SavePngWritesAValidFile) {
    hl::run(drawing_game);
    std::string path = ::testing::TempDir() + "headless_capture.png";
    ASSERT_TRUE(hl::save_png(path));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The 8 byte signature and the IHDR chunk (length 4, type 4, data 13, checksum 4) make 33
    // bytes. The type is therefore at offset 12, and width and height follow at 16 as big-endian
    // words.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\0\4\0\0\0\2", 8));  // 4 x 2
    std::remove(path.c_str());
}

int ending_game() {
    add_exit_function([] { order.push_back("first"); });
    add_exit_function([] {
        order.push_back("second");
        // At this point "first" has not run yet; the nested call must neither run "second" again
        // nor keep "first" from its turn.
        end_program();  // ending again from an exit function runs nothing twice
    });
    open_graphics(8, 8);
    present();
    end_program();
}

TEST_F(Headless, EndProgramRunsExitFunctionsLatestFirst) {
    hl::RunResult result = hl::run(ending_game);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.frames, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

// A page that is hidden saves what the exit functions keep, and the game goes on: its sounds
// play on, and the exit functions run once more at the real end.
int saving_while_hidden_game() {
    auto music = std::make_shared<Sound>();
    // One second of stereo sound, far longer than the single frame this game shows, so the channel
    // cannot fall silent just by reaching its end.
    music->device = {44100, 2, std::vector<int16_t>(44100 * 2, 1000)};
    Channel channel = play_sound(music);
    add_exit_function([channel] {
        stop_channel(channel);
        order.push_back("saved");
    });
    open_graphics(8, 8);
    // The exit function stops the channel during this call, yet the channel must be playing
    // afterwards, and the function must stay registered for end_program below.
    detail::run_exit_functions_keeping_them();
    order.push_back(channel_playing(channel) ? "still playing" : "stopped");
    present();
    end_program();
}

TEST_F(Headless, ExitFunctionsRunForTheirSavesLeaveTheGameAsItWas) {
    hl::RunResult result = hl::run(saving_while_hidden_game);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(order, (std::vector<std::string>{"saved", "still playing", "saved"}));
}

int failing_game() {
    // Registered only to show that it is skipped: an entry in order would mean that the exit
    // functions ran.
    add_exit_function([] { order.push_back("exit"); });
    stop_with_message("no art file t/s");
}

TEST_F(Headless, StopWithMessageEndsWithCodeOneAndNoExitFunctions) {
    hl::RunResult result = hl::run(failing_game);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.message, "no art file t/s");
    EXPECT_TRUE(order.empty());
}

int waiting_game() {
    open_graphics(8, 8);
    present();
    seen_clock.push_back(millisecs());
    seen_hits.push_back(wait_key());
    // A frame number, not a time, goes into seen_clock here: the test expects 16 ms after the
    // first present, then frame 4.
    seen_clock.push_back(hl::frame());
    return 7;
}

TEST_F(Headless, WaitKeyLetsFramesPassUntilAKeyAndReturnsLowest) {
    hl::tap(1, KEY_ENTER);  // frame 1 has begun before wait_key flushes: lost
    hl::tap(4, KEY_SPACE);
    // Enter is scripted after Space in the same frame and is still the one returned, so the lowest
    // key code decides, not the order of the presses.
    hl::tap(4, KEY_ENTER);
    hl::RunOptions options;
    options.clock_start = 0;
    hl::RunResult result = hl::run(waiting_game, options);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 7);
    EXPECT_EQ(seen_hits, std::vector<int>{KEY_ENTER});
    EXPECT_EQ(seen_clock, (std::vector<int>{16, 4}));
}

TEST_F(Headless, WaitKeyWithNothingScriptedEndsTheRun) {
    // No key can ever come and no frame limit is set, so the run itself must break off the wait.
    // It does so inside wait_key, before the game can store a result.
    hl::RunResult result = hl::run(waiting_game);
    EXPECT_FALSE(result.ended);
    EXPECT_TRUE(seen_hits.empty());
}

std::string cwd_seen;

int folder_game() {
    char buf[4096];
    cwd_seen = getcwd(buf, sizeof buf) ? buf : "";
    // From here on the game changes title, colour, blend mode and random state, so that the next
    // run can show that none of it is carried over.
    set_app_title("changed");
    set_color(1, 2, 3);
    set_blend(ALPHABLEND);
    seen_hits.push_back(random_state());
    random_unit();
    add_exit_function([] { order.push_back("stale"); });
    return 0;
}

TEST_F(Headless, EachRunStartsFreshInItsFolderAndReturns) {
    std::string start = std::filesystem::current_path().string();
    // getcwd gives the path with symbolic links resolved, so the expected folder is resolved too;
    // otherwise a linked temporary folder would compare unequal.
    std::string folder = std::filesystem::canonical(::testing::TempDir()).string();
    hl::RunOptions options;
    options.folder = folder;
    hl::run(folder_game, options);
    EXPECT_EQ(cwd_seen, folder);
    EXPECT_EQ(std::filesystem::current_path().string(), start);
    EXPECT_EQ(order, std::vector<std::string>{"stale"});  // returning from main ends the program

    order.clear();
    hl::run([] {
        seen_hits.push_back(random_state());
        seen_hits.push_back(color_red() + color_green() + color_blue());
        seen_hits.push_back(alpha_byte());
        seen_hits.push_back(blend_mode());
        seen_hits.push_back(graphics_width());
        order.push_back(app_title());
        return 0;
    });
    // Both runs start from the same random state, although the first one drew a number after
    // reading it. 765 is white, 3 x 255, where a leftover colour would give 6.
    EXPECT_EQ(seen_hits, (std::vector<int>{4660, 4660, 765, 255, SOLIDBLEND, 0}));
    EXPECT_NE(order[0], "changed");
}

TEST_F(Headless, MissingFolderIsReportedNotEntered) {
    hl::RunOptions options;
    options.folder = "/nonexistent/folder";
    hl::RunResult result = hl::run(folder_game, options);
    EXPECT_TRUE(result.ended);
    // folder_game itself returns 0, so the code 1 comes from the run refusing the folder.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.message.find("/nonexistent/folder"), std::string::npos);
}

}  // namespace
