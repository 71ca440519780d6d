// The balance tool's newcomer plays the shipped waves headlessly: the first waves must be within
// the reach of the weakest player.
#include <gtest/gtest.h>

#include <cstdio>

#include "gs_helpers.h"
#include "kit/keys.h"
#include "player.h"

namespace {

// The game runs until wave 4 starts, the gun is destroyed, or a frame limit is reached. Only
// clearing waves 1 to 3 counts: a game that goes on without a result (a stall, say) ends at the
// limit and fails only when the waves were not cleared by then.
TEST(ScriptedPlayer, NewcomerClearsTheFirstThreeWaves) {
    const int kLimit = 10000;  // nearly three minutes of play
    Player newcomer(kNewcomer, 1000);
    int reached = -1;  // the frame in which wave 4 started
    GameFolder folder("gridsiege-newcomer");
    gs::fill_game_folder(folder);
    kit::headless::hold(0, kit::KEY_ENTER, 2);
    auto result = gs::play(
        folder, kLimit,
        [&](int f) {
            if (wave >= 4 || gameover) {
                if (wave >= 4) reached = f;
                kit::headless::stop();
                return;
            }
            newcomer.decide(f + 1);
        },
        gs::Ends::WhenHooked);
    std::printf("newcomer: frame %d, wave %d, score %d, life %d\n", result.frames, wave, score,
                life);
    RecordProperty("wave", wave);
    RecordProperty("score", score);
    RecordProperty("frames", result.frames);

    EXPECT_NE(reached, -1) << "in wave " << wave << " after " << result.frames << " frames, "
                           << (gameover ? "destroyed" : "still alive") << ", life " << life;
}

}  // namespace
