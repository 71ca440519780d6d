// The frame loop: score line, game-over texts, restart, pause, music and the star fields.
#include "gr_helpers.h"
#include "kit/clock.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/text.h"
#include "lehmer.h"
#include "model.h"

namespace hl = kit::headless;

namespace {

using Kind = kit::headless::SoundEvent::Kind;

// Puts the green enemy of lane 57 onto the ship: it crashes in the next frame.
void crash_next_frame() {
    park_enemies();
    place_enemy(5, ship_row, 1);
}

int count_events(Kind kind, kit::Channel channel) {
    int n = 0;
    for (const auto& e : kit::headless::sound_events()) n += e.kind == kind && e.channel == channel;
    return n;
}

const char* const restart_text = "Neustart mit Enter bzw. Return!";

}  // namespace

TEST(GameOver, TextsCompareTheScoreWithTheHighscore) {
    struct Case {
        int points, highscore;
        std::string text;
        int x;
    };
    const Case cases[] = {
        {-40, 0, "Du hast -40 Punkte erreicht!", 384},
        {50, 50, "Du hast 50 Punkte erreicht!", 384},
        {70, 50, "Bravo!  Mit 70 Punkten hast du einen neuen Highscore!", 272},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        std::string score = kit::to_text(c.points) + " Punkte";
        game.at(1, [&] {
            park_enemies();
            points = c.points;
            highscore = c.highscore;
        });
        game.at(2, [&] {
            EXPECT_TRUE(shows_boxed_text(frame_pixels(), score, 480, 690));
            crash_next_frame();
        });
        for (int f : {3, 4}) {
            game.at(f, [&] {
                auto frame = frame_pixels();
                EXPECT_EQ(game_over, 1);
                EXPECT_TRUE(shows_boxed_text(frame, c.text, c.x, 350));
                EXPECT_TRUE(shows_boxed_text(frame, restart_text, 368, 380));
                EXPECT_FALSE(shows_boxed_text(frame, score, 480, 690));
            });
        }
        game.run(5);
    }
}

// Enter restarts only when hit after the crash, which drops the keys hit before it.
TEST(GameOver, EnterRestartsAFreshGame) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        points = 70;
        highscore = 50;
        bullets[7] = TBullet::build(-100, 30);
    });
    game.at(2, crash_next_frame);
    hl::tap(3, kit::KEY_ENTER);  // in the frame of the crash
    game.at(4, [] { EXPECT_EQ(game_over, 1); });
    hl::tap(5, kit::KEY_ENTER);
    kit::Channel music_channel = 0;
    game.at(5, [&] {
        music_channel = music;
        EXPECT_EQ(game_over, 0);
        EXPECT_EQ(points, 0);
        EXPECT_EQ(highscore, 70);
        EXPECT_EQ(ship_column, 62);
        EXPECT_EQ(ship_row, 52);
        EXPECT_EQ(ship_explosion_nr, -1);
        for (const auto& b : bullets) EXPECT_FALSE(b);
        for (const auto& e : enemies) {
            EXPECT_EQ(e->dead, 0);
            EXPECT_EQ(e->explosion_nr, 0);
            EXPECT_GE(e->row, -125);
            EXPECT_LE(e->row, -2);
            EXPECT_GE(e->speed, 80);
            EXPECT_LE(e->speed, 120);
        }
        // The texts of the restart frame are drawn after the restart.
        EXPECT_TRUE(shows_boxed_text(frame_pixels(), "Du hast 0 Punkte erreicht!", 384, 350));
    });
    game.at(6, [] { EXPECT_TRUE(shows_boxed_text(frame_pixels(), "0 Punkte", 480, 690)); });
    game.run(7);
    EXPECT_EQ(count_events(Kind::Resume, music_channel), 1);
}

// W shows the cell grid over the frame just presented and waits for a key; the music goes
// on afterwards only while the ship flies.
TEST(Pause, DrawsTheGridOverTheLastFrameAndWaitsForAKey) {
    for (bool over : {false, true}) {
        SCOPED_TRACE(over ? "game over" : "playing");
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        game.at(1, [&] {
            park_enemies();
            if (over) place_enemy(5, ship_row, 1);
        });
        std::vector<uint32_t> before, paused;
        kit::Channel music_channel = 0;
        game.at(2, [&] {
            before = frame_pixels();
            music_channel = music;
        });
        hl::hold(3, kit::KEY_W, 1);  // tested right after the present of frame 2
        game.at(3, [&] { paused = frame_pixels(); });
        hl::tap(6, kit::KEY_A);
        auto result = game.run(7);
        EXPECT_EQ(result.frames, 7) << "a key ends the pause";
        ASSERT_FALSE(before.empty());
        ASSERT_FALSE(paused.empty());
        const uint32_t grid = 0xFF404080u;
        int wrong = 0;
        for (int y = 0; y < screen_height; ++y)
            for (int x = 0; x < screen_width; ++x) {
                bool line = y % 10 == 1 || x % 8 == 0;
                wrong += pixel(paused, x, y) != (line ? grid : pixel(before, x, y));
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(count_events(Kind::Pause, music_channel), over ? 2 : 1);
        EXPECT_EQ(count_events(Kind::Resume, music_channel), over ? 0 : 1);
    }
}

TEST(Music, RestartsWhenItEndsWhilePlayingButNotAfterTheCrash) {
    GameFolder folder = glyphraid_folder();
    folder.write("s/0.ogg", standin_sound());  // a tenth of a second
    Scenario game = playing_run(folder);
    game.at(1, park_enemies);
    game.at(20, crash_next_frame);
    EXPECT_EQ(game.run(40).frames, 40);
    auto plays = plays_of("s/0.ogg");
    ASSERT_GE(plays.size(), 3u);
    EXPECT_EQ(plays.front().frame, 1);
    EXPECT_LE(plays.back().frame, 20);
}

TEST(Stars, FadeIntoTheNextFieldAfterOneAndAHalfSeconds) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        star_pair = {3, 0};
        star_time = now - 1500;  // the next frame is more than 1.5 s on
    });
    game.at(2, [] {
        EXPECT_EQ(star_pair, (std::array<int, 2>{0, 1}));
        EXPECT_EQ(star_time, now);
        // The top of the screen is empty but for the stars, which are the second field's now.
        auto frame = frame_pixels();
        int wrong = 0;
        kit::ImageRef stars = kit::full_image(*star_images[0]);
        for (int i = 0; i < screen_width * 200; ++i) wrong += frame[i] != stars->pixels[i];
        EXPECT_EQ(wrong, 0);
    });
    game.run(3);
}

// The clock counts milliseconds since the machine started and passes 2^31 after 24.8 days;
// the game must run on as before, its timers starting from 0 included.
TEST(Clock, PastTwoToTheThirtyFirstEverythingStillMoves) {
    for (uint32_t start : {1000000u, 0x80000000u + 5000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(start);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        game.clock_start = start;
        std::vector<int> rows;
        game.at(0, [&] {
            for (const auto& e : enemies) rows.push_back(e->row);
        });
        game.at(1, [&] {
            for (int i = 0; i <= last_enemy; ++i) EXPECT_EQ(enemies[i]->row, rows[i] + 1) << i;
            park_enemies();
        });
        hl::hold(2, kit::KEY_SPACE, 1);
        game.at(3, [] {
            ASSERT_TRUE(bullets[0]);
            EXPECT_EQ(bullets[0]->row, 52 - 4 - 2);
        });
        game.run(4);
        EXPECT_EQ(plays_of("s/1.ogg").size(), 1u);
    }
}

// During a cross-fade both fields show: the one fading out at 1 - t, the one fading in
// at t, with t the time since the fade began over 1.5 s and the alphas cut to whole bytes.
TEST(Stars, CrossFadeBlendsBothFieldsByTheTimePassed) {
    struct Case {
        std::array<int, 2> pair;
        int elapsed;  // ms since the fade began, in the frame drawn next
    };
    const Case cases[] = {{{0, 1}, 300}, {{2, 3}, 750}, {{3, 0}, 1499}};
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, park_enemies);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        game.at(1 + i, [&c] {
            star_pair = c.pair;
            star_time = kit::millisecs() - c.elapsed;  // the clock of the next frame
        });
        game.at(2 + i, [&c] {
            SCOPED_TRACE(c.elapsed);
            double t = c.elapsed / 1500.0;
            model::Picture sky(1008, 710, {0, 0, 24});
            sky.image(*kit::full_image(*star_images[c.pair[0]]), 0, 0,
                      static_cast<int>((1 - t) * 255));
            sky.image(*kit::full_image(*star_images[c.pair[1]]), 0, 0, static_cast<int>(t * 255));
            // Above the ship there is nothing but the sky.
            EXPECT_TRUE(model::same_pixels(frame_pixels(), sky, 0, 400));
            EXPECT_EQ(star_pair, c.pair) << "the fade is not over yet";
        });
    }
    game.run(2 + static_cast<int>(std::size(cases)));
}

// The restart draws each enemy's new place in index order: row up to 125 rows above the top,
// then the speed for a score of 0, then the shape.
TEST(GameOver, RestartPlacesEachEnemyFromTheGenerator) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        crash_next_frame();
        points = 500;  // set back to 0 before the new speeds are drawn
    });
    std::optional<Lehmer> random;
    game.at(2, [&] {
        ASSERT_EQ(game_over, 1);
        // Nothing draws a number between here and the restart, in the next frame.
        random.emplace(static_cast<uint32_t>(kit::random_state()));
    });
    hl::tap(3, kit::KEY_ENTER);
    game.at(3, [&] {
        ASSERT_EQ(game_over, 0);
        ASSERT_TRUE(random);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(enemies[i]->row, -random->integer(2, 125));
            EXPECT_EQ(enemies[i]->speed, random->integer(80, 120));
            EXPECT_EQ(enemies[i]->shape, random->integer(0, 3));
        }
    });
    game.run(4);
}

// Escape and W act while held after a frame: a press and release between two frames does
// nothing.
TEST(Keys, EscapeAndWTappedBetweenFramesDoNothing) {
    for (int key : {kit::KEY_ESCAPE, kit::KEY_W}) {
        SCOPED_TRACE(key);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        game.at(1, park_enemies);
        kit::Channel music_channel = 0;
        game.at(2, [&] { music_channel = music; });
        hl::tap(3, key);
        auto result = game.run(6);
        EXPECT_FALSE(result.ended);
        EXPECT_EQ(result.frames, 6);
        EXPECT_EQ(count_events(Kind::Pause, music_channel), 0);
    }
}

// The ship's explosion shows its ten images one per frame, centred on the ship's cell, under
// the game-over texts.
TEST(GameOver, ShipExplosionIsDrawnOnTheShipsCellOneImageAFrame) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        plain_sky();
        ship_column = 30;
        ship_row = 40;
        game_over = 1;
        ship_explosion_nr = 0;
    });
    for (int f = 2; f <= 12; ++f) {
        game.at(f, [f] {
            SCOPED_TRACE(f);
            model::Picture want(1008, 710, {0, 0, 24});
            if (f <= 11) want.image(*explosion_images[f - 2], 30 * 8, 40 * 10);
            want.text("Du hast 0 Punkte erreicht!", 384, 350);
            want.text(restart_text, 368, 380);
            EXPECT_TRUE(model::same_pixels(frame_pixels(), want));
        });
    }
    game.run(13);
}
