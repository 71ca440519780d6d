// Start-up: the window, the first enemies, the title screen, and what a file that is missing or
// cannot be read does.
#include "gr_helpers.h"
#include "kit/app.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "lehmer.h"
#include "model.h"
#include "odd_files.h"
#include "ogg_bytes.h"
#include "unprivileged.h"

namespace hl = kit::headless;

TEST(StartUp, OpensTheWindowAndBuildsTheEnemiesInTheirLanes) {
    GameFolder folder = glyphraid_folder();
    Scenario game = title_run(folder);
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
    game.run(1);
    EXPECT_TRUE(checked);
}

TEST(StartUp, TheShippedDataLoadsAndPlays) {
    GameFolder folder = glyphraid_folder(true);
    Scenario game = playing_run(folder);
    hl::hold(2, kit::KEY_SPACE, 1);
    auto result = game.run(5);
    EXPECT_FALSE(result.ended) << result.message;
    EXPECT_EQ(result.frames, 5);
    EXPECT_EQ(plays_of("s/0.ogg").size(), 1u);
    EXPECT_EQ(plays_of("s/1.ogg").size(), 1u);
}

TEST(StartUp, StarFieldsAreOpaqueBackgroundBetweenTheStars) {
    GameFolder folder = glyphraid_folder();
    Scenario game = title_run(folder);
    game.at(0, [] {
        for (const auto& sparse : star_images) {
            kit::ImageRef stars = kit::full_image(*sparse);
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
    game.run(1);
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
        {"a first line of megabytes",
         "Eins" + std::string(4 << 20, 'x') + "\n-\n3\n4\n5\n6\n7\n8\nNeun\n", true, true},
        {"no file", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        if (c.text)
            folder.write("t/i", *c.text);
        else
            folder.remove("t/i");
        Scenario game = playing_run(folder);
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
    for (Case c :
         {Case{1, kit::KEY_ENTER, 1}, Case{5, kit::KEY_SPACE, 5}, Case{3, kit::KEY_W, 3}}) {
        SCOPED_TRACE(c.key);
        GameFolder folder = glyphraid_folder();
        Scenario game = title_run(folder);
        hl::tap(c.frame, c.key);
        game.run(c.frame + 2);
        auto music = plays_of("s/0.ogg");
        ASSERT_FALSE(music.empty());
        EXPECT_EQ(music.front().frame, c.first_play_frame);
        EXPECT_EQ(game_over, 0);
    }
}

// Escape on the title ends the program at once, through the normal end; none of the game plays.
TEST(TitleScreen, EscapeDuringLoadingOrOnTheTitleQuits) {
    for (int frame : {1, 4}) {
        SCOPED_TRACE(frame);
        GameFolder folder = glyphraid_folder();
        folder.write(".HS", le_bytes(40));
        Scenario game = title_run(folder);
        game.expect(Ends::ByItself);
        hl::tap(frame, kit::KEY_ESCAPE);
        auto result = game.run(frame + 5);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_TRUE(result.message.empty());
        EXPECT_TRUE(plays_of("s/0.ogg").empty());
        EXPECT_EQ(folder.read(".HS"), le_bytes(40));
    }
}

TEST(StartUp, AMissingOrBrokenFileStopsWithItsName) {
    for (const char* name : {"t/s", "t/x9", "t/e2", "s/0.ogg", "s/3.ogg"}) {
        SCOPED_TRACE(name);
        GameFolder folder = glyphraid_folder();
        folder.remove(name);
        Scenario game = playing_run(folder);
        game.expect(Ends::ByItself);
        auto result = game.run(5);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_NE(result.message.find(name), std::string::npos) << result.message;
    }
    GameFolder folder = glyphraid_folder();
    folder.write("s/1.ogg", "not a sound");
    Scenario game = playing_run(folder);
    game.expect(Ends::ByItself);
    auto result = game.run(5);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.message.find("s/1.ogg"), std::string::npos) << result.message;
}

// Whatever stands in the place of an art or sound file, the start neither waits nor reads
// without end: it stops with the file's name and the cause (for a missing art file, what is
// missing and what restores it). Each case runs as a player without special rights, so that modes
// bind, in a child that an alarm ends should the start wait.
TEST(StartUp, AnArtOrSoundFileThatCannotBeReadStopsNamingTheCause) {
    using odd_files::Kind;
    const struct {
        Kind kind;
        const char* cause;
    } cases[] = {
        {Kind::Missing, ""},
        {Kind::Pipe, ": not a regular file"},
        {Kind::LinkToZeros, ": not a regular file"},
        {Kind::Folder, ": not a regular file"},
        {Kind::TooLarge, ": too large"},
        {Kind::NotReadable, ": permission denied"},
        {Kind::LinkLoop, ": too many levels of symbolic links"},
    };
    const struct {
        const char* file;
        const char* message;
        const char* missing;  // what follows the message when the file is missing
    } files[] = {
        {"t/s", "Glyphraid cannot read its art file t/s",
         ": it is missing from the folder t (reinstalling Glyphraid restores it)"},
        {"s/3.ogg", "Glyphraid cannot load its sound file s/3.ogg", ""},
    };
    for (const auto& f : files) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.file) + c.cause);
            GameFolder folder = glyphraid_folder();
            std::filesystem::permissions(folder.path(), std::filesystem::perms(0755));
            ASSERT_TRUE(odd_files::put((folder.path() / f.file).string(), c.kind));
            auto seen = run_unprivileged([&] {
                alarm(10);
                hl::clear_script();
                GameRun game(game_main, folder.path().string());  // judged here, not in the child
                game.expect(Ends::ByItself);
                auto result = game.run(5);
                return std::to_string(result.exit_code) + ": " + result.message;
            });
            EXPECT_EQ(seen, "1: " + std::string(f.message) +
                                (c.kind == Kind::Missing ? f.missing : c.cause));
        }
    }
}

// Without its art folder the game says which folder is missing.
TEST(StartUp, AMissingArtFolderIsNamed) {
    GameFolder folder = glyphraid_folder();
    std::filesystem::remove_all(folder.path() / "t");
    GameRun game(game_main, folder.path().string());
    game.expect(Ends::ByItself);
    auto result = game.run(5);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.message,
              "Glyphraid cannot read its art file t/s: the folder t is missing (reinstalling "
              "Glyphraid restores it)");
}

// A sound refused for its length says so. The game-over sound's last page here claims 100 M
// frames, more than the kit keeps, and it is refused before it is decoded.
TEST(StartUp, ASoundTooLongStopsSayingSo) {
    GameFolder folder = glyphraid_folder();
    folder.write("s/3.ogg", ogg_bytes::with_length(folder.read("s/3.ogg").value(), 100000000));
    Scenario game = playing_run(folder);
    game.expect(Ends::ByItself);
    auto result = game.run(5);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.message,
              "Glyphraid cannot load its sound file s/3.ogg: too long: over 64 M samples");
}

// The generator is seeded with the clock; the four star fields take the first numbers, one cell
// after another, then the enemies theirs, in index order: row, speed, shape.
TEST(StartUp, StarFieldsAndFirstEnemiesComeFromTheGeneratorSeededWithTheClock) {
    for (uint32_t clock : {1000000u, 0x80000000u + 77u}) {
        SCOPED_TRACE(clock);
        GameFolder folder = glyphraid_folder();
        Scenario game = title_run(folder);
        game.clock_start = clock;
        game.at(0, [clock] {
            Lehmer random(clock);
            for (int k = 0; k < 4; ++k) {
                SCOPED_TRACE(testing::Message() << "star field " << k);
                // One cell in thirty gets a dot in a colour of its own, one pixel above the cell.
                model::Picture stars(1008, 710, {0, 0, 24});
                for (int c = 0; c <= 125; ++c) {
                    for (int r = 0; r <= 70; ++r) {
                        if (random.integer(0, 29) != 0) continue;
                        int blue = random.integer(0, 255);
                        int red = random.integer(200, 255);
                        int alpha = static_cast<int>(random.real(0, 1) * 255);
                        stars.text(".", c * 8, r * 10 - 1, {red, 255, blue}, alpha);
                    }
                }
                EXPECT_TRUE(model::same_pixels(kit::full_image(*star_images[k])->pixels, stars));
            }
            for (int i = 0; i < 12; ++i) {
                SCOPED_TRACE(testing::Message() << "enemy " << i);
                EXPECT_EQ(enemies[i]->row, -random.integer(2, 70));
                EXPECT_EQ(enemies[i]->speed, random.integer(80, 120));
                EXPECT_EQ(enemies[i]->shape, random.integer(0, 3));
            }
        });
        game.run(1);
    }
}

// The title is the shipped title text, line by line, and the four enemy pictures, each at its
// place on a plain background, and nothing else.
TEST(TitleScreen, ShowsEachLineAndEachEnemyPictureInItsPlace) {
    GameFolder folder = glyphraid_folder();
    auto text = model::lines(folder.read("t/i").value());
    ASSERT_GE(text.size(), 9u);
    Scenario game = title_run(folder);
    game.at(0, [&] {
        model::Picture title(1008, 710, {0, 0, 24});
        title.text(text[0], 264, 80);
        title.text(text[1], 256, 90);
        title.image(*enemy_images[0], 240, 200);
        title.text(text[2], 320, 180);
        title.image(*enemy_images[1], 240, 300);
        title.text(text[3], 352, 300);
        title.image(*enemy_images[2], 240, 410);
        title.text(text[4], 352, 400);
        title.image(*enemy_images[3], 240, 520);
        title.text(text[5], 320, 500);
        title.text(text[6], 344, 520);
        title.text(text[7], 224, 630);
        title.text(text[8], 288, 660);
        EXPECT_TRUE(model::same_pixels(frame_pixels(), title));
    });
    game.run(1);
}
