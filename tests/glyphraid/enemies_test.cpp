// Enemies: the explosion and return timers, the speeds of returning enemies, and the crash.
#include <algorithm>

#include "gr_helpers.h"
#include "kit/clock.h"
#include "kit/random.h"
#include "lehmer.h"
#include "model.h"

namespace {

// Runs fn in the first frame of play with the enemies parked, for rules that hang on `now`.
void in_play(const std::function<void()>& fn) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    bool ran = false;
    game.at(1, [&] {
        park_enemies();
        fn();
        ran = true;
    });
    game.run(2);
    EXPECT_TRUE(ran);
}

}  // namespace

// Alive -> exploding (ten images, each held more than 20 ms, not moving) -> gone (invisible,
// still falling) -> back above the top alive, in the same lane.
TEST(Enemy, GoesThroughItsThreeStates) {
    in_play([] {
        TEnemy& e = *enemies[3];
        place_enemy(3, 10, 1);
        e.dead = 1;
        e.explosion_time = now;
        e.speed = 0;
        for (int image = 0; image < 10; ++image) {
            now += 20;
            e.draw();
            ASSERT_EQ(e.explosion_nr, image) << "20 ms is not more than 20";
            now += 1;
            e.draw();
        }
        EXPECT_EQ(e.dead, 2);
        EXPECT_EQ(e.explosion_nr, 0);
        EXPECT_EQ(e.row, 10) << "an exploding enemy does not move";

        e.speed = 50;
        e.time = now;
        now += 50;
        e.draw();
        EXPECT_EQ(e.row, 10);
        now += 1;
        e.draw();
        EXPECT_EQ(e.row, 11) << "a gone enemy still falls";

        e.row = max_row + 2;
        now += 51;
        e.draw();
        EXPECT_EQ(e.row, 73) << "row 73 is still on its way out";
        now += 51;
        e.draw();
        EXPECT_EQ(e.dead, 0);
        EXPECT_GE(e.row, -8);
        EXPECT_LE(e.row, -2);
        EXPECT_EQ(e.column, 36);
    });
}

TEST(Enemy, DuringGameOverFallsPastTheBottomWithoutComingBack) {
    in_play([] {
        game_over = 1;
        TEnemy& e = *enemies[0];
        place_enemy(0, max_row + 3, 2);
        e.speed = 10;
        now += 11;
        e.draw();
        EXPECT_EQ(e.row, 74);
        EXPECT_EQ(e.dead, 0);
        game_over = 0;
    });
}

// Returning enemies fall faster as the score rises: speeds m..m + 40 below 80..120.
TEST(Enemy, ReturnSpeedRangeFollowsTheScore) {
    struct Case {
        int points, slowest_fast, slowest;
    };
    const Case cases[] = {{-100, 80, 120}, {0, 80, 120},   {500, 63, 103},   {1000, 45, 85},
                          {1999, 11, 51},  {2000, 10, 50}, {1000000, 10, 50}};
    in_play([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.points);
            points = c.points;
            int lo = 1000, hi = -1000;
            TEnemy& e = *enemies[1];
            for (int n = 0; n < 600; ++n) {
                e.row = max_row + 3;
                e.speed = 0;
                now += 1;
                e.draw();
                ASSERT_LT(e.row, 0);
                lo = std::min(lo, e.speed);
                hi = std::max(hi, e.speed);
            }
            EXPECT_EQ(lo, c.slowest_fast);
            EXPECT_EQ(hi, c.slowest);
        }
        points = 0;
    });
}

// A fixture with art of our own: a ship of two filled cells with a gap of three between
// them, and enemies of a single filled cell, so that pictures can overlap as boxes only.
class CrashCells : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.write("t/s", "#   #");  // cells -3 and +1 of the ship's row - 1
        for (int k = 0; k < 4; ++k) folder.write("t/e" + std::to_string(k), "#");  // cell -1, -1
    }
    GameFolder folder = glyphraid_folder();
};

TEST_F(CrashCells, OnlyFilledCellsCount) {
    struct Case {
        int ship_column;
        bool crash;
    };
    // Enemy 5 is in lane 57, so its cell is column 56.
    for (Case c : {Case{57, false}, Case{55, true}, Case{59, true}}) {
        SCOPED_TRACE(c.ship_column);
        Scenario game = playing_run(folder);
        game.at(1, [&] {
            park_enemies();
            ship_column = c.ship_column;
            place_enemy(5, ship_row, 1);
        });
        game.at(2, [&] {
            EXPECT_EQ(game_over, c.crash ? 1 : 0);
            EXPECT_EQ(enemies[5]->dead, c.crash ? 1 : 0);
        });
        game.run(3);
    }
}

TEST(Crash, OfTwoEnemiesTouchingTheShipOnlyTheLowerIndexedExplodes) {
    GameFolder folder = glyphraid_folder();
    folder.write("t/s", std::string(30, '#'));  // wide enough to touch lanes 57 and 67
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        place_enemy(5, ship_row, 1);
        place_enemy(6, ship_row, 2);
    });
    kit::Channel music_channel = 0;
    game.at(2, [&] {
        music_channel = music;
        EXPECT_EQ(game_over, 1);
        EXPECT_EQ(enemies[5]->dead, 1);
        EXPECT_EQ(enemies[6]->dead, 0);
        EXPECT_EQ(ship_explosion_nr, 1) << "the ship's first explosion image is drawn at once";
    });
    game.at(11, [] { EXPECT_EQ(ship_explosion_nr, -1); });
    game.run(12);

    using Kind = kit::headless::SoundEvent::Kind;
    int paused = 0;
    for (const auto& e : kit::headless::sound_events())
        paused += e.kind == Kind::Pause && e.channel == music_channel && e.frame == 2;
    EXPECT_EQ(paused, 1);
    auto explosions = plays_of("s/2.ogg");
    ASSERT_EQ(explosions.size(), 1u);
    EXPECT_EQ(explosions[0].frame, 2);
    EXPECT_EQ(pans_of(explosions[0].channel), std::vector<double>{2.0 * 57 / 125 - 1});
    EXPECT_EQ(plays_of("s/3.ogg").size(), 1u);
}

// A live enemy shows its picture with the four flame shades in a line above it, from three rows
// above its centre upwards, shifted by the phase; an exploding one shows its explosion image in
// its place and no flame; a gone one shows nothing. Worked out for enemy 3 (lane 36) at row 20.
TEST(Enemy, IsDrawnByItsStateWithTheFlameAboveOnlyWhileAlive) {
    struct Case {
        const char* what;
        int dead, explosion_nr, phase;
        std::array<int, 4> flame_rows;  // of shades 0 (brightest) to 3; 0 for none
    };
    const Case cases[] = {
        {"alive, phase 0", 0, 0, 0, {15, 14, 17, 16}},
        {"alive, phase 2", 0, 0, 2, {17, 16, 15, 14}},
        {"exploding, first image", 1, 0, 0, {}},
        {"exploding, last image", 1, 9, 0, {}},
        {"gone", 2, 0, 0, {}},
    };
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        plain_sky();
    });
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        game.at(1 + i, [&c] {
            place_enemy(3, 20, 2);
            enemies[3]->dead = c.dead;
            enemies[3]->explosion_nr = c.explosion_nr;
            enemies[3]->explosion_time = kit::millisecs();
            flame_phase = c.phase;
            flame_time = kit::millisecs();
        });
        game.at(2 + i, [&c] {
            SCOPED_TRACE(c.what);
            model::Picture want(1008, 710, {0, 0, 24});
            if (c.dead == 0) want.image(*enemy_images[2], 36 * 8, 20 * 10);
            if (c.dead == 1) want.image(*explosion_images[c.explosion_nr], 36 * 8, 20 * 10);
            for (int k = 0; k < 4; ++k)
                if (c.flame_rows[k]) want.image(*flame_images[k], 36 * 8, c.flame_rows[k] * 10);
            want.image(*ship_image, 62 * 8, 52 * 10);
            want.text("0 Punkte", 480, 690);
            EXPECT_TRUE(model::same_pixels(frame_pixels(), want));
        });
    }
    game.run(2 + static_cast<int>(std::size(cases)));
}

// An enemy that comes back above the top draws its row, then its speed for the score, then its
// shape.
TEST(Enemy, ReturnDrawsRowSpeedAndShapeInThatOrder) {
    in_play([] {
        points = 1000;  // new speeds 45..85
        TEnemy& e = *enemies[7];
        e.row = max_row + 3;
        e.speed = 0;
        now += 1;
        Lehmer random(static_cast<uint32_t>(kit::random_state()));
        e.draw();
        EXPECT_EQ(e.row, -random.integer(2, 8));
        EXPECT_EQ(e.speed, random.integer(45, 85));
        EXPECT_EQ(e.shape, random.integer(0, 3));
        points = 0;
    });
}
