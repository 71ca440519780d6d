// The runners themselves: a run that does not come out as the test scripted must fail the test
// that made it, or every scenario built on them could pass with a game that never ran.
#include <gtest/gtest-spi.h>

#include "gs_helpers.h"
#include "kit/app.h"
#include "kit/keys.h"

namespace {

using kit::headless::tap;

TEST(Harness, AGameThatDoesNotRunAsScriptedFailsTheTest) {
    struct Case {
        const char* what;
        void (*script)(const GameFolder& folder);
        gs::Ends ends;
        const char* complaint;
    };
    const Case cases[] = {
        {"a table missing: the game stops at start-up",
         [](const GameFolder& folder) { std::filesystem::remove(folder.file("l.txt")); },
         gs::Ends::Never, "it ended after 0 frames with exit code 1 and the message"},
        {"Esc on the title ends the program", [](const GameFolder&) { tap(3, kit::KEY_ESCAPE); },
         gs::Ends::Never, "it ended after 3 frames with exit code 0"},
        {"an end expected but the game plays on", [](const GameFolder&) {}, gs::Ends::ByItself,
         "it was to end by itself but did not"},
        {"stopped by the hook, but the game ended itself",
         [](const GameFolder&) { tap(3, kit::KEY_ESCAPE); }, gs::Ends::WhenHooked,
         "it ended after 3 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder("gridsiege-harness");
        gs::fill_game_folder(folder);
        kit::headless::clear_script();
        c.script(folder);
        EXPECT_NONFATAL_FAILURE(gs::play(folder, 10, {}, c.ends), c.complaint);
    }
}

TEST(Harness, CodeThatNeitherReturnsNorRunsAllItsFramesFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(gs::run_body([] { kit::end_program(); }, 5),
                            "it ended after 0 frames with exit code 0");
    EXPECT_NONFATAL_FAILURE(gs::run_body([] { kit::wait_key(); }, 5),
                            "waiting for a key the script never gives");
}

}  // namespace
