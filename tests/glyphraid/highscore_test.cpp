// The highscore file ".HS" beside the program: read at start-up, written when Escape ends it.
#include <unistd.h>

#include <filesystem>

#include "game_run.h"

namespace {

// Plays one frame, sets the score, and ends with Escape in the next.
kit::headless::RunResult play_and_end(const GameFolder& folder, int final_points,
                                      int* highscore_at_start = nullptr) {
    GameRun game(folder);
    game.at(1, [=] {
        park_enemies();
        if (highscore_at_start) *highscore_at_start = highscore;
        points = final_points;
    });
    game.hold(2, key_escape, 1);
    return game.run(10);
}

}  // namespace

TEST(Highscore, FileIsReadAtStartAndWrittenAsFourBytesAtTheEnd) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
        int at_start;
        int points;  // when Escape is held
        std::string written;
    };
    const std::string bytes_1337("\x39\x05\x00\x00", 4);
    const Case cases[] = {
        {"no file", std::nullopt, 0, 0, le_bytes(0)},
        {"57 5 0 0", bytes_1337, 1337, 0, bytes_1337},
        {"8 bytes", bytes_1337 + "ABCD", 1337, 20, bytes_1337},
        {"shorter than 4 bytes", std::string("\x39\x05", 2), 0, 0, le_bytes(0)},
        {"negative", le_bytes(-5), -5, -10, le_bytes(-5)},
        {"a better score counts without a restart", le_bytes(10), 10, 50, le_bytes(50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        if (c.file) folder.write(".HS", *c.file);
        int at_start = 12345;
        auto result = play_and_end(folder, c.points, &at_start);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(at_start, c.at_start);
        EXPECT_EQ(folder.read(".HS"), c.written);
    }
}

// A stored -5 is beaten by a game that ends at 0 points; Enter makes 0 the highscore.
TEST(Highscore, NegativeStoredScoreIsBeatenByZero) {
    GameFolder folder;
    folder.write(".HS", le_bytes(-5));
    GameRun game(folder);
    game.at(1, [] {
        park_enemies();
        place_enemy(5, ship_row, 1);
    });
    game.at(2, [] {
        EXPECT_TRUE(shows_boxed_text(
            frame_pixels(), "Bravo!  Mit 0 Punkten hast du einen neuen Highscore!", 272, 350));
    });
    game.tap(3, key_enter);
    game.at(3, [] { EXPECT_EQ(highscore, 0); });
    auto result = game.run(4);
    EXPECT_EQ(result.frames, 4);
}

// The save replaces the file in one step or not at all, and the program still ends normally.
TEST(Highscore, AFailedSaveLeavesWhatWasThereAndEndsNormally) {
    {
        SCOPED_TRACE("a folder in the file's place");
        GameFolder folder;
        std::filesystem::create_directory(folder.path() / ".HS");
        auto result = play_and_end(folder, 50);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() / ".HS"));
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".HS.", 0), std::string::npos)
                << "left behind: " << entry.path();
    }
    if (geteuid() == 0) return;  // permissions do not stop the superuser
    SCOPED_TRACE("a folder that cannot be written");
    GameFolder folder;
    folder.write(".HS", le_bytes(7));
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    auto result = play_and_end(folder, 50);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(folder.read(".HS"), le_bytes(7));
}
