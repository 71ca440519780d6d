// Glyphraid's games kept as replays: the clock of every frame and the best score read at start
// are in the recording, so a replay reruns the same wherever it is watched, and watching it
// leaves the score file and the kept replays as they were.
#include "gr_helpers.h"
#include "replay/replay_runner.h"

namespace {

namespace h = kit::headless;

TEST(GlyphraidKeptReplay, RerunsWithTheScoreItReadAndLeavesTheWatchersFilesAlone) {
    GameFolder played = glyphraid_folder();
    played.write(".HS", le_bytes(500));
    h::clear_script();
    h::tap(2, kit::KEY_ENTER);
    h::hold(10, kit::KEY_SPACE, 300);
    h::hold(20, kit::KEY_RIGHT, 40);
    h::hold(80, kit::KEY_UP, 30);
    h::hold(150, kit::KEY_W, 2);  // the pause, left with Space
    h::tap(180, kit::KEY_SPACE);
    h::hold(200, kit::KEY_LEFT, 60);
    h::press(400, kit::KEY_ESCAPE);  // the game still going: it ends with the program
    Scenario game(game_main, played);
    game.expect(Ends::ByItself);
    game.run(1000);
    auto kept = played.read("last.grreplay");
    ASSERT_TRUE(kept);
    const int points_then = points;

    GameFolder watching = glyphraid_folder();
    watching.write(".HS", le_bytes(9999));
    watching.write("watched.grreplay", *kept);
    ReplayRun rerun =
        rerun_replay(game_main, watching.file("watched.grreplay"), watching.path().string());
    EXPECT_TRUE(rerun.matches) << rerun.line;
    EXPECT_EQ(highscore, 500);  // as the player's game read it
    EXPECT_EQ(points, points_then);
    EXPECT_EQ(watching.read(".HS"), le_bytes(9999));
    EXPECT_FALSE(watching.read("last.grreplay"));
    EXPECT_FALSE(watching.read("best.grreplay"));
}

}  // namespace
