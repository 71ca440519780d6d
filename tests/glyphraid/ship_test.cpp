// The ship: steering and its flames, the volleys and their slots, hits by lane and shape.
#include <cmath>

#include "gr_helpers.h"
#include "kit/clock.h"
#include "kit/keys.h"
#include "model.h"

namespace hl = kit::headless;

namespace {

// Pixels in the colours of the flame images (t/f is one line, so each image has one colour).
int flame_pixels(const std::vector<uint32_t>& frame) {
    const uint32_t shades[] = {0xFFFF7F00u, 0xFFB45A00u, 0xFF804000u, 0xFF402000u};
    int n = 0;
    for (uint32_t p : frame)
        for (uint32_t s : shades) n += p == s;
    return n;
}

}  // namespace

TEST(Ship, MovesOneCellPerFrameStopsAtTheEdgesWithoutFlame) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        int column, row;          // before the frame
        int new_column, new_row;  // after it
        bool flame;
    };
    const Case cases[] = {
        {"left wins over right", {kit::KEY_LEFT, kit::KEY_RIGHT}, 62, 52, 61, 52, true},
        {"up wins over down", {kit::KEY_UP, kit::KEY_DOWN}, 62, 52, 62, 51, true},
        {"diagonal", {kit::KEY_RIGHT, kit::KEY_DOWN}, 62, 40, 63, 41, true},
        {"left edge", {kit::KEY_LEFT}, 0, 52, 0, 52, false},
        {"right edge", {kit::KEY_RIGHT}, 126, 52, 126, 52, false},
        {"top edge", {kit::KEY_UP}, 62, 0, 62, 0, false},
        {"bottom edge", {kit::KEY_DOWN}, 62, 71, 62, 71, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        for (int key : c.keys) hl::hold(2, key, 1);
        game.at(1, [&] {
            park_enemies();
            ship_column = c.column;
            ship_row = c.row;
        });
        game.at(2, [&] {
            EXPECT_EQ(ship_column, c.new_column);
            EXPECT_EQ(ship_row, c.new_row);
            EXPECT_EQ(flame_pixels(frame_pixels()) > 0, c.flame);
        });
        game.run(3);
    }
}

// A volley needs more than 100 ms since the last: at 16, 17, 17 ms a frame that is every
// seventh frame, since six frames take exactly 100 ms.
TEST(Volley, SpaceHeldFiresEverySeventhFrame) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, park_enemies);
    hl::hold(2, kit::KEY_SPACE, 22);
    game.run(25);
    std::vector<int> frames;
    for (const auto& e : plays_of("s/1.ogg")) frames.push_back(e.frame);
    EXPECT_EQ(frames, (std::vector<int>{2, 9, 16, 23}));
}

TEST(Volley, PanFollowsTheShipsColumn) {
    for (auto [column, pan] : {std::pair{0, -1.0}, {62, -0.008}, {126, 1.0}}) {
        SCOPED_TRACE(column);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        game.at(1, [column = column] {
            park_enemies();
            ship_column = column;
        });
        hl::hold(2, kit::KEY_SPACE, 1);
        game.run(3);
        auto shots = plays_of("s/1.ogg");
        ASSERT_EQ(shots.size(), 1u);
        auto pans = pans_of(shots[0].channel);
        ASSERT_EQ(pans.size(), 1u);
        EXPECT_NEAR(pans[0], pan, 1e-12);
    }
}

// The search for a free slot stops at 33; the second bullet takes the slot after it, whatever
// was there.
TEST(Volley, FillsTheFirstFreeSlotAndTheOneAfterIt) {
    struct Case {
        const char* what;
        std::vector<int> taken;
        int first_new;
    };
    std::vector<int> slots_0_to_33;
    for (int i = 0; i <= 33; ++i) slots_0_to_33.push_back(i);
    const Case cases[] = {
        {"slots 0..33 taken", slots_0_to_33, 33},
        {"slot 0 free, slot 1 taken", {1}, 0},
        {"all free", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        std::array<std::shared_ptr<TBullet>, bullet_slots> before;
        game.at(1, [&] {
            park_enemies();
            for (int i : c.taken) bullets[i] = TBullet::build(-100, 30);
            before = bullets;
        });
        hl::hold(2, kit::KEY_SPACE, 1);
        game.at(2, [&] {
            for (int i = 0; i < bullet_slots; ++i) {
                SCOPED_TRACE(i);
                if (i == c.first_new || i == c.first_new + 1) {
                    ASSERT_TRUE(bullets[i]);
                    EXPECT_NE(bullets[i], before[i]);
                    EXPECT_EQ(bullets[i]->column, i == c.first_new ? 58 : 66);
                    EXPECT_EQ(bullets[i]->row, 52 - 4 - 1) << "it steps up in its first frame";
                } else {
                    EXPECT_EQ(bullets[i], before[i]);
                }
            }
        });
        game.run(3);
    }
}

// A bullet hits the first enemy of its lane: reach below 4 columns (5 for yellow) and below
// 3 rows. Magenta cannot be hit; an exploding enemy is not hit again.
TEST(Bullet, HitsByLaneAndScoresByShape) {
    struct Case {
        int shape, dx, dy, dead;
        bool hit;
        int points;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, 0},  {1, 3, 0, 0, true, 10},  {1, 4, 0, 0, false, 0},
        {2, -3, 2, 0, true, 30}, {2, 0, 3, 0, false, 0},  {2, 0, -2, 0, true, 30},
        {3, 4, 0, 0, true, -40}, {3, -5, 0, 0, false, 0}, {1, 0, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " dx " << c.dx << " dy " << c.dy
                                        << " dead " << c.dead);
        GameFolder folder = glyphraid_folder();
        Scenario game = playing_run(folder);
        game.at(1, [&] {
            park_enemies();
            place_enemy(3, 20, c.shape);  // lane 36
            enemies[3]->dead = c.dead;
            enemies[3]->explosion_time = now;
            // It steps up one row before its hit test.
            bullets[0] = TBullet::build(36 + c.dx, 20 + c.dy + 1);
        });
        game.at(2, [&] {
            EXPECT_EQ(enemies[3]->dead, c.hit ? 1 : c.dead);
            EXPECT_EQ(points, c.points);
            EXPECT_TRUE(bullets[0]) << "a bullet flies on after a hit";
        });
        game.run(3);
        auto booms = plays_of("s/2.ogg");
        ASSERT_EQ(booms.size(), c.hit ? 1u : 0u);
        if (c.hit) {
            EXPECT_EQ(pans_of(booms[0].channel), std::vector<double>{2.0 * 36 / 125 - 1});
        }
    }
}

// The two bullets of a volley are 8 columns apart: fired between two lanes they hit both,
// then rise on and leave the screen.
TEST(Bullet, OneVolleyHitsNeighbouringLanesAndLeavesAtTheTop) {
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        ship_row = 30;
        place_enemy(5, 20, 1);  // lane 57
        place_enemy(6, 20, 2);  // lane 67
    });
    hl::hold(2, kit::KEY_SPACE, 1);
    game.at(8, [] {
        EXPECT_EQ(points, 40);
        EXPECT_EQ(enemies[5]->dead, 1);
        EXPECT_EQ(enemies[6]->dead, 1);
        EXPECT_TRUE(bullets[0] && bullets[1]);
    });
    // Fired at row 26 in frame 2, one row a frame, gone when they would reach row -4.
    game.at(30, [] { EXPECT_TRUE(bullets[0] && bullets[0]->row == -3); });
    game.at(31, [] {
        EXPECT_FALSE(bullets[0]);
        EXPECT_FALSE(bullets[1]);
    });
    game.run(32);
}

// The ship's picture stays where it was in the frame of a move; the four flame shades stand in a
// line away from the new position, shifted outwards by the flame phase. Worked out for the ship
// at (40, 30) and phase 1, where shade k stands (1 + k) mod 4 cells beyond the innermost one.
TEST(Flames, ShipFlamesStandInALineOppositeTheMove) {
    struct Case {
        const char* what;
        int key;
        std::array<std::pair<int, int>, 4> cells;  // of shades 0 (brightest) to 3
    };
    const Case cases[] = {
        {"up: below the ship", kit::KEY_UP, {{{40, 35}, {40, 36}, {40, 37}, {40, 34}}}},
        {"left: behind it", kit::KEY_LEFT, {{{49, 31}, {50, 31}, {51, 31}, {48, 31}}}},
        {"right: behind it", kit::KEY_RIGHT, {{{31, 31}, {30, 31}, {29, 31}, {32, 31}}}},
        {"down: above it", kit::KEY_DOWN, {{{40, 23}, {40, 22}, {40, 21}, {40, 24}}}},
    };
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        plain_sky();
    });
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        game.at(1 + i, [] {
            ship_column = 40;
            ship_row = 30;
            flame_phase = 1;
            flame_time = kit::millisecs();  // the phase does not step in the next frame
        });
        hl::hold(2 + i, c.key, 1);
        game.at(2 + i, [&c] {
            SCOPED_TRACE(c.what);
            model::Picture want(1008, 710, {0, 0, 24});
            want.image(*ship_image, 40 * 8, 30 * 10);
            for (int k = 0; k < 4; ++k)
                want.image(*flame_images[k], c.cells[k].first * 8, c.cells[k].second * 10);
            want.text("0 Punkte", 480, 690);
            EXPECT_TRUE(model::same_pixels(frame_pixels(), want));
        });
    }
    game.run(2 + static_cast<int>(std::size(cases)));
}

// All flames share one phase, which steps once more than 60 ms have passed since its last step.
TEST(Flames, PhaseStepsOnceMoreThanSixtyMillisecondsHavePassed) {
    struct Case {
        int phase, elapsed, next_phase;
    };
    const Case cases[] = {{1, 60, 1}, {1, 61, 2}, {3, 200, 0}};
    GameFolder folder = glyphraid_folder();
    Scenario game = playing_run(folder);
    game.at(1, park_enemies);  // their flames are drawn every frame, above the screen
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        game.at(1 + i, [&c] {
            flame_phase = c.phase;
            flame_time = kit::millisecs() - c.elapsed;
        });
        game.at(2 + i, [&c] {
            SCOPED_TRACE(c.elapsed);
            EXPECT_EQ(flame_phase, c.next_phase);
            EXPECT_EQ(flame_time == now, c.phase != c.next_phase);
        });
    }
    game.run(2 + static_cast<int>(std::size(cases)));
}
