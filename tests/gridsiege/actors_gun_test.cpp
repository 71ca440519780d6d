// The gun: volleys and their ammunition, regeneration, the edge jump, dust and status lines.
#include <algorithm>
#include <map>

#include "actors/gun.h"
#include "gs_helpers.h"

namespace {

using gs::ActorsTest;
using gs::grid_row;
using gs::particles;
using gs::slots_played;

using Gun = ActorsTest;

// Barrel of each slot relative to px.
const int kSlotDx[5] = {4, 5, 3, 7, 1};
// Shares its index with kSlotDx, so the two change together. Slot 4, for example, fires from
// column px + 1, row 35.
const int kSlotRow[5] = {34, 34, 34, 35, 35};

// The slots pay in index order from one shared stock, and a slot that cannot pay is skipped
// without ending the volley. "ARXRA" with 9 costs 1 + 1 + 2 + 1 + 1 = 6 and leaves 3; in "XX___"
// with 3 the second X finds only 1 left and stays silent, so that 1 remains.
TEST_F(Gun, EachSlotChecksTheAmmunitionForItself) {
    struct Case {
        std::string slots;
        int ammo, ammoafter;
        std::vector<int> from;  // the slot of each shot, in order of firing
    };
    const Case cases[] = {
        {"AA___", 1, 0, {0}},
        {"XA___", 1, 0, {1}},  // X needs two: slot 0 stays silent, slot 1 fires
        {"X____", 2, 0, {0, 0, 0}},
        {"XX___", 3, 1, {0, 0, 0}},
        {"A____", 0, 0, {}},
        {"ARXRA", 9, 3, {0, 1, 2, 2, 2, 3, 4}},
        {"__A_A", 5, 3, {2, 4}},
        {"XXXXX", 100, 90, std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slots + " with ammo " + std::to_string(c.ammo));
        ticles.clear();
        setslots(c.slots);
        ammo = c.ammo;
        fire();
        EXPECT_EQ(ammo, c.ammoafter);
        auto shots = ticles.to_vector();
        // Stops here on a wrong count, since the loop below indexes c.from by shot.
        ASSERT_EQ(shots.size(), c.from.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            int slot = c.from[i];
            EXPECT_EQ(shots[i]->x, px + kSlotDx[slot]);
            EXPECT_EQ(shots[i]->y, kSlotRow[slot]);
            EXPECT_EQ(shots[i]->ch, "|");
            EXPECT_EQ(shots[i]->dmg, 10);
        }
    }
}

TEST_F(Gun, WeaponsFireTheirOwnShots) {
    setslots("RRRRR");
    ammo = 5;
    fire();
    auto r = ticles.to_vector();
    ASSERT_EQ(r.size(), 5u);
    const float spread[5] = {-0.2f, -0.1f, 0, 0.1f, 0.2f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r[i]->yd, -0.5f);
        EXPECT_EQ(r[i]->col, 1);
        // The 0 for slot 2 only fills its place in the table; its drift is checked as a range
        // after the loop.
        if (i != 2) {
            EXPECT_EQ(r[i]->xd, spread[i]) << "slot " << i;
        }
    }
    EXPECT_GE(r[2]->xd, -0.1f);  // slot 2 drifts at random
    EXPECT_LT(r[2]->xd, 0.1f);

    ticles.clear();
    setslots("AX___");
    // Exactly enough for both: 1 for A and 2 for X. Shot 0 is then A's and shots 1 to 3 are X's.
    ammo = 3;
    fire();
    auto ax = ticles.to_vector();
    ASSERT_EQ(ax.size(), 4u);
    EXPECT_EQ(ax[0]->xd, 0.0f);
    EXPECT_EQ(ax[0]->yd, -0.5f);
    EXPECT_EQ(ax[0]->col, 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(ax[i]->col, 4);
        EXPECT_GE(ax[i]->yd, -0.4f);
        EXPECT_LT(ax[i]->yd, -0.1f);
        EXPECT_GE(ax[i]->xd, -0.1f);
        EXPECT_LT(ax[i]->xd, 0.1f);
    }
}

// Each of an X volley's three shots draws its rising speed before its sideways drift.
TEST_F(Gun, XShotsDrawRiseThenDrift) {
    for (int seed : {1, 500, 31337}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ticles.clear();
        setslots("X___X");
        ammo = 4;
        // Seeded right before the volley, so that the model below starts from the same state. An
        // extra or swapped draw inside fire() would shift every number after it.
        kit::seed_random(seed);
        fire();
        Lehmer model(seed);
        auto shots = ticles.to_vector();
        ASSERT_EQ(shots.size(), 6u);
        for (const auto& s : shots) {
            EXPECT_EQ(s->yd, static_cast<float>(model.real(-0.4, -0.1)));
            EXPECT_EQ(s->xd, static_cast<float>(model.real(-0.1, 0.1)));
        }
    }
}

TEST_F(Gun, StraightShotsSoundTwoAndSlantedOnesOne) {
    setslots("ARX__");
    ammo = 10;
    // The list has one entry per shot, not per slot: A gives the 2, R a 1, and X's three shots a 1
    // each.
    insession([] { fire(); });
    EXPECT_EQ(slots_played(), (std::vector<int>{2, 1, 1, 1, 1}));
}

// One regeneration step comes with every 101st drawgun call: 0..4 shield (at most 100),
// 0..7 dash (at most 100), 30 % a chance of one shot, and 1, 2 or 3 for each A, R or X held.
TEST_F(Gun, RegenerationStepComesWithEvery101stCall) {
    // These letters are worth 1 + 2 + 3 + 3 = 9 shots a step, so a step gives 9, or 10 with the
    // random extra one.
    setslots("ARX_X");
    shield = 40, dash = 40, ammo = 0, life = 50;
    for (int i = 0; i < 100; ++i) drawgun(0);
    EXPECT_EQ(regentick, 100);
    EXPECT_EQ(shield, 40);
    EXPECT_EQ(dash, 40);
    EXPECT_EQ(ammo, 0);
    std::map<int, int> shieldgain, dashgain, ammogain;
    // Each round starts with regentick at 100, so its first drawgun call is the step; the 100
    // calls at its end wind the counter up again.
    for (int step = 0; step < 300; ++step) {
        // Starting from 40 keeps the largest gain, 7, well clear of the cap at 100.
        shield = 40, dash = 40, ammo = 0;
        const int d[3] = {0, 2, -2};
        drawgun(d[step % 3]);  // standing or moving: every call counts
        ASSERT_EQ(regentick, 0);
        shieldgain[shield - 40]++;
        dashgain[dash - 40]++;
        ammogain[ammo]++;
        for (int i = 0; i < 100; ++i) drawgun(0);
    }
    EXPECT_EQ(shieldgain.begin()->first, 0);
    EXPECT_EQ(shieldgain.rbegin()->first, 4);
    EXPECT_EQ(dashgain.begin()->first, 0);
    EXPECT_EQ(dashgain.rbegin()->first, 7);
    // Checked before the lookups below, because operator[] would add a missing key and change the
    // size. Of 300 steps about 90 should give 10 and 210 give 9; the bounds leave room for chance.
    EXPECT_EQ(ammogain.size(), 2u);
    EXPECT_GT(ammogain[10], 40);  // the random extra shot, about 30 % of the steps
    EXPECT_GT(ammogain[9], 150);
    EXPECT_EQ(life, 50);  // life never regenerates
}

TEST_F(Gun, RegenerationHoldsShieldAndDashAt100) {
    setslots("_____");
    shield = 99, dash = 99;
    // Twenty steps. From 99 any gain above 1 would pass 100 if it were not capped.
    for (int i = 0; i < 101 * 20; ++i) drawgun(0);
    EXPECT_EQ(shield, 100);
    EXPECT_EQ(dash, 100);
}

TEST_F(Gun, EdgeJumpLandsOnAnEdgeEmptiesTheDashAndLeavesItsImage) {
    txt[21] = "ABCDEFGHI";
    struct Case {
        int from, dir, to;
    };
    // Direction 1 leads to column 0, and both 2 and 7 lead to 52. A jump from the edge it leads to
    // moves nothing but still empties the dash.
    for (Case c :
         {Case{30, 1, 0}, Case{30, 2, 52}, Case{0, 1, 0}, Case{52, 2, 52}, Case{30, 7, 52}}) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " dir " + std::to_string(c.dir));
        ticles.clear();
        px = c.from;
        dash = 100;
        edgejump(c.dir);
        EXPECT_EQ(px, c.to);
        EXPECT_EQ(dash, 0);
        // The gun's image stays behind, fading out.
        EXPECT_EQ(gridch[c.from + 1][34], "A");
        EXPECT_FLOAT_EQ(grida[c.from + 1][34][1], 0.03f);
        auto sparks = particles("^");
        ASSERT_EQ(sparks.size(), 21u);
        for (const auto& s : sparks) {
            EXPECT_EQ(s->x, c.to + 5);
            EXPECT_EQ(s->y, 36);
            EXPECT_LE(s->yd, 0.0f);
            EXPECT_EQ(s->col, 18);
        }
    }
}

TEST_F(Gun, MovingGunThrowsDustBackwards) {
    txt[24] = "~~~";
    for (int d : {2, -2}) {
        SCOPED_TRACE("d " + std::to_string(d));
        ticles.clear();
        px = 30;
        drawgun(d);
        // The treads are drawn at the shifted position: from px 30 with d 2 they fill columns 33
        // to 35, and the dust starts at 36.
        EXPECT_EQ(grid_row(36, px + d + 1, px + d + 3), "~~~");
        auto dust = particles(".");
        ASSERT_EQ(dust.size(), 1u);
        EXPECT_EQ(dust[0]->x, px + d + 4);
        EXPECT_EQ(dust[0]->a, 3.0f);
        EXPECT_GE(dust[0]->xd * d, 2.0f);  // 1 to 2 columns a frame, the way d points
        EXPECT_LT(dust[0]->xd * d, 4.0f);
        EXPECT_GE(dust[0]->col, 4);
        EXPECT_LE(dust[0]->col, 6);
    }
}

TEST_F(Gun, StandingGunShowsArtTreadsAndSlotLetters) {
    txt[21] = "111";
    txt[22] = "222";
    txt[23] = "333333333";
    txt[25] = "=====";
    setslots("ARX_R");
    px = 10;
    drawgun(0);
    EXPECT_EQ(grid_row(34, 11, 13), "111");
    // The treads cover columns 11 to 15 and leave the last four of the nine 3s.
    EXPECT_EQ(grid_row(36, 11, 19), "=====3333");  // treads over the gun's last row
    // Each letter stands one column right of its slot's kSlotDx, in its kSlotRow: slot 0 is at 10
    // + 4 + 1 = 15.
    EXPECT_EQ(gridch[15][34], "A");
    EXPECT_EQ(gridch[16][34], "R");
    EXPECT_EQ(gridch[14][34], "X");
    EXPECT_EQ(gridch[18][35], "_");
    EXPECT_EQ(gridch[12][35], "R");
}

TEST_F(Gun, BarsShowOneMarkPerStartedTen) {
    struct Case {
        int value, marks;
    };
    for (auto [value, marks] : {Case{100, 10}, Case{91, 10}, Case{90, 9}, Case{11, 2}, Case{10, 1},
                                Case{1, 1}, Case{0, 0}, Case{-20, 0}}) {
        SCOPED_TRACE("value " + std::to_string(value));
        // Blanks the top row first, so that marks of an earlier, longer bar are not counted.
        for (int c = 0; c < GRID_COLUMNS; ++c) gridch[c][0].assign(1, ' ');
        life = value;
        shield = value;
        drawhud();
        // Reads eleven columns, one more than a full bar, so an eleventh mark would show.
        std::string lifebar = grid_row(0, 8, 18), shieldbar = grid_row(0, 28, 38);
        EXPECT_EQ(lifebar, std::string(marks, '#') + std::string(11 - marks, ' '));
        EXPECT_EQ(shieldbar, lifebar);
    }
}

TEST_F(Gun, StatusLinesShowTheValues) {
    ammo = 123, dash = 45, score = 9876, wave = 12;
    drawhud();
    EXPECT_EQ(grid_row(37, 8, 10), "123");
    EXPECT_EQ(grid_row(37, 58, 60), "45%");
    EXPECT_EQ(grid_row(0, 44, 47), "9876");
    EXPECT_EQ(grid_row(0, 59, 60), "12");
}

}  // namespace
