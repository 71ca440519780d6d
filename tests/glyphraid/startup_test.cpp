// Start-up: the window, the first enemies, the title screen and what a missing file does.
#include "game_run.h"
#include "platform/draw.h"
#include "platform/window.h"

TEST(StartUp, OpensTheWindowAndBuildsTheEnemiesInTheirLanes) {
    GameFolder folder;
    GameRun game(folder);
    bool checked = false;
    game.at(0, [&] {
        EXPECT_EQ(kit::app_title(), "Glyphraid");
        EXPECT_EQ(kit::graphics_width(), 1008);
        EXPECT_EQ(kit::graphics_height(), 710);
        const int lanes[12] = {5, 15, 26, 36, 46, 57, 67, 78, 88, 98, 109, 119};
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(enemies[i]->column, lanes[i]) << "enemy " << i;
            EXPECT_GE(enemies[i]->row, -70);
            EXPECT_LE(enemies[i]->row, -2);
            EXPECT_GE(enemies[i]->speed, 80);
            EXPECT_LE(enemies[i]->speed, 120);
        }
        EXPECT_EQ(ship_column, 62);
        EXPECT_EQ(ship_row, 52);
        checked = true;
    });
    game.run(1, false);
    EXPECT_TRUE(checked);
}

TEST(StartUp, TheShippedDataLoadsAndPlays) {
    GameFolder folder(true);
    GameRun game(folder);
    game.hold(2, key_space, 1);
    auto result = game.run(5);
    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(plays_of("s/0.ogg").size(), 1u);
    EXPECT_EQ(plays_of("s/1.ogg").size(), 1u);
}

TEST(StartUp, StarFieldsAreOpaqueBackgroundBetweenTheStars) {
    GameFolder folder;
    GameRun game(folder);
    game.at(0, [] {
        for (const auto& stars : star_images) {
            ASSERT_EQ(stars->width, 1008);
            ASSERT_EQ(stars->height, 710);
            EXPECT_EQ(stars->handle_x, 0);
            int dots = 0;
            for (uint32_t p : stars->pixels) {
                ASSERT_EQ(p >> 24, 0xFFu);
                dots += p != background;
            }
            EXPECT_GT(dots, 0);
        }
    });
    game.run(1, false);
}

TEST(TitleScreen, ShowsTheLinesOfTheTitleTextThatExist) {
    struct Case {
        const char* what;
        std::optional<std::string> text;
        bool first_line, last_line;
    };
    const Case cases[] = {
        {"nine lines", "Eins\n-\n3\n4\n5\n6\n7\n8\nNeun\n", true, true},
        {"two lines", "Eins\n-\n", true, false},
        {"no file", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder;
        if (c.text)
            folder.write("t/i", *c.text);
        else
            folder.remove("t/i");
        GameRun game(folder);
        std::vector<uint32_t> title;
        game.at(0, [&] { title = frame_pixels(); });
        auto result = game.run(3);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.frames, 3) << "the game goes on to play";
        EXPECT_EQ(shows_text(title, "Eins", 264, 80), c.first_line);
        EXPECT_EQ(shows_text(title, "Neun", 288, 660), c.last_line);
        // The enemies' pictures are coloured; white dots come from the title text only.
        EXPECT_EQ(count_white(title, 120, 710) > 0, c.last_line);
        EXPECT_EQ(count_white(title, 0, 710) > 0, c.first_line);
    }
}

// Enter hit while the sounds load starts play at once; otherwise the title waits for a key.
TEST(TitleScreen, EnterDuringLoadingStartsAtOnceOtherwiseAnyKey) {
    struct Case {
        int frame, key, first_play_frame;
    };
    for (Case c : {Case{1, key_enter, 1}, Case{5, key_space, 5}, Case{3, key_w, 3}}) {
        SCOPED_TRACE(c.key);
        GameFolder folder;
        GameRun game(folder);
        game.tap(c.frame, c.key);
        game.run(c.frame + 2, false);
        auto music = plays_of("s/0.ogg");
        ASSERT_FALSE(music.empty());
        EXPECT_EQ(music.front().frame, c.first_play_frame);
        EXPECT_EQ(game_over, 0);
    }
}

TEST(StartUp, AMissingOrBrokenFileStopsWithItsName) {
    for (const char* name : {"t/s", "t/x9", "t/e2", "s/0.ogg", "s/3.ogg"}) {
        SCOPED_TRACE(name);
        GameFolder folder;
        folder.remove(name);
        GameRun game(folder);
        auto result = game.run(5);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.message.find(name), std::string::npos) << result.message;
    }
    GameFolder folder;
    folder.write("s/1.ogg", "not a sound");
    auto result = GameRun(folder).run(5);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.message.find("s/1.ogg"), std::string::npos) << result.message;
}
