// The test harness itself: a run that does not go as scripted must fail the test that made it,
// or every test built on it could pass with a game that never ran.
#include <gtest/gtest-spi.h>

#include "game_run.h"
#include "kit/app.h"

TEST(Harness, ARunThatDoesNotGoAsScriptedFailsTheTest) {
    struct Case {
        const char* what;
        void (*set_up)(const GameFolder& folder, GameRun& game);
        bool start_playing;
        const char* complaint;
    };
    const Case cases[] = {
        {"a hook past the last frame", [](const GameFolder&, GameRun& game) { game.at(50, [] {}); },
         true, "frame 50 was never presented"},
        {"an art file missing: the game stops at start-up",
         [](const GameFolder& folder, GameRun& game) {
             folder.remove("t/f");
             game.at(1, [] {});
         },
         true, "cannot read its art file t/f"},
        {"the title waits for a key that never comes", [](const GameFolder&, GameRun&) {}, false,
         "stopped after 1 of 5 frames"},
        {"an end expected but the game plays on",
         [](const GameFolder&, GameRun& game) { game.expect_end(); }, true, "did not"},
        {"a quiet end with exit code 0 while Escape is up",
         [](const GameFolder&, GameRun& game) { game.at(1, [] { kit::end_program(); }); }, true,
         "it ended after 2 frames with exit code 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        GameRun game(folder);
        c.set_up(folder, game);
        EXPECT_NONFATAL_FAILURE(game.run(5, c.start_playing), c.complaint);
    }
}
