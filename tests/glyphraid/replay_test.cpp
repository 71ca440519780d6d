// The golden replay of Glyphraid: a scripted game on art of our own whose course, frame by frame
// (the generator's state, the score and a checksum of the presented picture), is stored in
// replay.golden beside this file. The game seeds its generator from the clock, and the headless
// clock is virtual, so a game is a pure function of its key script and starting clock; any
// change in what is drawn or drawn from the generator changes the course from that frame on,
// and the test names the frame.
#include <gtest/gtest.h>

#include <string>

#include "gr_helpers.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "replay_trace.h"

namespace {

namespace hl = kit::headless;

constexpr int kFrames = 900;

// Art of our own, so that edits to the shipped art do not change the replay.
void write_art(const GameFolder& folder) {
    folder.write("t/i", "REPLAY\n------\nfirst line\nsecond line\n");
    folder.write("t/s", " A \n/#\\\n###\n");
    folder.write("t/f", "V\n");
    folder.write("t/b", "|\n");
    const char* enemies[] = {"(O)\n\\#/\n", "[=]\n", "<#>\n#.#\n", "{*}\n"};
    for (int k = 0; k < 4; ++k) folder.write("t/e" + std::to_string(k), enemies[k]);
    for (int k = 0; k < 10; ++k)
        folder.write("t/x" + std::to_string(k), std::string(1 + k % 3, '*') + "\n" + "#\n");
}

// Moves across the lanes and back, firing in bursts, for long enough that enemies reach the
// bottom and come back with new random shapes and speeds.
void script() {
    for (int start = 5; start < kFrames; start += 300) {
        hl::hold(start, kit::KEY_SPACE, 60);
        hl::hold(start + 15, kit::KEY_LEFT, 30);
        hl::hold(start + 65, kit::KEY_UP, 20);
        hl::hold(start + 95, kit::KEY_SPACE, 120);
        hl::hold(start + 105, kit::KEY_RIGHT, 70);
        hl::hold(start + 195, kit::KEY_DOWN, 20);
        hl::hold(start + 235, kit::KEY_SPACE, 60);
        hl::hold(start + 245, kit::KEY_LEFT, 40);
    }
}

uint32_t picture_checksum() {
    replay::Checksum sum;
    sum.add_pixels(hl::presented_frame());
    return sum.value();
}

replay::Course replay_course(const GameFolder& folder) {
    replay::Course course;
    Scenario game = playing_run(folder);
    for (int f = 0; f < kFrames; ++f)
        game.at(f, [&course] {
            course.push_back({kit::random_state(), points, picture_checksum()});
        });
    script();
    game.run(kFrames);
    return course;
}

TEST(GlyphraidReplay, ScriptedGameFollowsTheStoredCourse) {
    GameFolder folder = glyphraid_folder();
    write_art(folder);
    // One run only: a picture checksum a frame is slow under the sanitizers.
    replay::expect_stored(replay_course(folder), SOURCE_DIR "/tests/glyphraid/replay.golden");
}

}  // namespace
