// The test harness itself: a run that does not go as scripted must fail the test that made it,
// or every test built on it could pass with a game that never ran.
#include <gtest/gtest-spi.h>

#include "gr_helpers.h"
#include "kit/app.h"

TEST(Harness, ARunThatDoesNotGoAsScriptedFailsTheTest) {
    struct Case {
        const char* what;
        void (*set_up)(const GameFolder& folder, Scenario& game);
        bool start_playing;
        const char* complaint;
    };
    const Case cases[] = {
        {"a hook past the last frame",
         [](const GameFolder&, Scenario& game) { game.at(50, [] {}); }, true,
         "frame 50 was never presented"},
        {"an art file missing: the game stops at start-up",
         [](const GameFolder& folder, Scenario& game) {
             folder.remove("t/f");
             game.at(1, [] {});
         },
#ifdef _WIN32
         true, "cannot read its art file t\\f"},  // as Windows writes paths
#else
         true, "cannot read its art file t/f"},
#endif
        {"the title waits for a key that never comes", [](const GameFolder&, Scenario&) {}, false,
         "stopped after 1 of 5 frames"},
        {"an end expected but the game plays on",
         [](const GameFolder&, Scenario& game) { game.expect(Ends::ByItself); }, true, "did not"},
        {"a quiet end with exit code 0 while Escape is up",
         [](const GameFolder&, Scenario& game) { game.at(1, [] { kit::end_program(); }); }, true,
         "it ended after 2 frames with exit code 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        Scenario game = c.start_playing ? playing_run(folder) : title_run(folder);
        c.set_up(folder, game);
        EXPECT_NONFATAL_FAILURE(game.run(5), c.complaint);
    }
}
