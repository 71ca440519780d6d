// Particles: the live area, painting, which collision a particle takes part in, the shot
// factory, the falling dots and the game-start clearing.
#include "actors/ticle.h"

#include <gtest/gtest.h>

#include "grid.h"
#include "gs_helpers.h"
#include "screens.h"

namespace {

class Particles : public ::testing::Test {
  protected:
    void SetUp() override {
        createtables();
        for (auto& column : gridch)
            for (std::string& ch : column) ch = " ";
        for (int k = 0; k < 3; ++k) pal[3][k] = 50 * (k + 1);
    }
};

struct BoundsCase {
    float x, y, xd, yd, a, al;
    bool alive;
};

// The live area is columns 1..61 and rows 1..36 of the moved position, both ends included.
TEST_F(Particles, LiveAreaAndAlpha) {
    const BoundsCase cases[] = {
        {1, 1, 0, 0, 1, 0, true},         {61, 36, 0, 0, 1, 0, true},
        {0.99f, 5, 0, 0, 1, 0, false},    {61.01f, 5, 0, 0, 1, 0, false},
        {5, 0.99f, 0, 0, 1, 0, false},    {5, 36.01f, 0, 0, 1, 0, false},
        {60.9f, 5, 0.2f, 0, 1, 0, false}, {5, 1.3f, 0, -0.5f, 1, 0, false},
        {5, 5, 0, 0, 0.25f, 0.25f, true}, {5, 5, 0, 0, 0.25f, 0.3f, false},
        {5, 5, 0, 0, -0.5f, 0, false},    {5, 5, 0, 0, 1e9f, 0, true},
    };
    for (const BoundsCase& c : cases) {
        SetUp();
        addticle(c.x, c.y, c.xd, c.yd, ".", 3, c.a, 0.1f, c.al, 0);
        updtticles();
        EXPECT_EQ(!ticles.empty(), c.alive)
            << "x " << c.x << " y " << c.y << " xd " << c.xd << " yd " << c.yd << " a " << c.a;
    }
}

// Painted one column right of trunc(x), on row trunc(y), handing its own alpha (even above 1)
// and fade step to the cell.
TEST_F(Particles, PaintsItsCell) {
    addticle(10.2f, 19.9f, 0.5f, 0.25f, "%", 3, 3.0f, 0.25f, 0.5f, 0);
    updtticles();
    EXPECT_EQ(gs::grid_text(10, 20, 12, 20), " % \n");
    EXPECT_EQ(grida[11][20][0], 2.5f);
    EXPECT_EQ(grida[11][20][1], 0.25f);
    EXPECT_EQ(gridcol[11][20][0], 50);
    EXPECT_EQ(gridcol[11][20][2], 150);
}

struct KindCase {
    const char* what;
    std::string ch;
    float yd;
    int score_gain;  // a pickup caught by the gun
    int life_loss;   // a shot that reaches the unshielded gun
};

// A damaging particle collides by its direction and character: a falling "|" against the gun,
// any other falling character as a pickup, and anything rising or still against the monsters.
TEST_F(Particles, CollisionKindByDirectionAndCharacter) {
    const KindCase cases[] = {
        {"falling shot hits the gun", "|", 0.1f, 0, 10},
        {"falling letter is caught", "P", 0.1f, 100, 0},
        {"still letter counts as rising", "P", 0, 0, 0},
        {"rising shot passes the gun", "|", -0.1f, 0, 0},
    };
    for (const KindCase& c : cases) {
        SetUp();
        readtexts(gs::shipped_data() + "/l.txt");
        px = 20;
        life = 100;
        shield = 0;
        for (std::string& s : slots) s = "_";
        addticle(25, 35.5f, 0, c.yd, c.ch, 3, 1, 0.5f, 0, 10);
        updtticles();
        EXPECT_EQ(score, c.score_gain) << c.what;
        EXPECT_EQ(100 - life, c.life_loss) << c.what;
        bool hit = c.score_gain || c.life_loss;
        bool still_there = false;
        for (const auto& t : ticles.to_vector()) still_there |= t->dmg == 10;
        EXPECT_EQ(still_there, !hit) << c.what;
    }
}

// Falling dots draw their alpha, speed and column in that order.
TEST_F(Particles, FallingDotDrawOrder) {
    int before = kit::random_state();
    ambient();
    ASSERT_EQ(ticles.size(), 1u);
    const Ticle& t = *ticles.to_vector()[0];
    kit::seed_random(before);
    float a = static_cast<float>(kit::random_real(0.2, 0.5));
    float yd = static_cast<float>(kit::random_real(0.4, 1));
    float x = static_cast<float>(kit::random_real(0, 62));
    EXPECT_EQ(t.a, a);
    EXPECT_EQ(t.yd, yd);
    EXPECT_EQ(t.x, x);
    EXPECT_EQ(t.y, 1);
    EXPECT_EQ(t.xd, 0);
    EXPECT_EQ(t.ch, ".");
    EXPECT_EQ(t.col, 16);
    EXPECT_EQ(t.ad, 0.1f);
    EXPECT_EQ(t.al, 0);
    EXPECT_EQ(t.dmg, 0);
}

// A straight shot sounds slot 2, a slanted one slot 1; both are a "|" of damage 10.
TEST(Shots, ShootMakesAShotAndASound) {
    GameFolder folder("gridsiege-shots");
    gs::fill_game_folder(folder);
    std::vector<kit::List<Ticle>::Ref> made;
    gs::run_body(
        [&] {
            loadsounds();
            shoot(7, 30, -0.5f, 4, 0);
            kit::present();
            shoot(8, 31, 0.25f, 5, -0.2f);
            made = ticles.to_vector();
            kit::present();
        },
        5, {}, folder.path().string());
    ASSERT_EQ(made.size(), 2u);
    const Ticle& straight = *made[0];
    EXPECT_EQ(straight.x, 7);
    EXPECT_EQ(straight.y, 30);
    EXPECT_EQ(straight.xd, 0);
    EXPECT_EQ(straight.yd, -0.5f);
    EXPECT_EQ(straight.ch, "|");
    EXPECT_EQ(straight.col, 4);
    EXPECT_EQ(straight.a, 1.0f);
    EXPECT_EQ(straight.ad, 0.1f);
    EXPECT_EQ(straight.al, 0);
    EXPECT_EQ(straight.dmg, 10);
    EXPECT_EQ(made[1]->xd, -0.2f);
    EXPECT_EQ(made[1]->col, 5);
    EXPECT_EQ(gs::plays_of(2), std::vector<int>{0});
    EXPECT_EQ(gs::plays_of(1), std::vector<int>{1});
}

// The start of a game blanks every character and empties the lists, and nothing else.
TEST_F(Particles, ClearGrid) {
    puttext(3, 4, "abc", 3, 0.5f, 0.75f);
    gridch[0][0] = "q";
    addticle(5, 5, 0, 0, ".", 3, 1, 0, 0, 0);
    cleargrid();
    EXPECT_EQ(gs::grid_text(3, 4, 6, 4), "    \n");
    EXPECT_EQ(gs::grid_text(0, 0, 1, 1), "  \n  \n");
    EXPECT_EQ(grida[4][4][0], 0.75f);
    EXPECT_EQ(gridcol[4][4][1], 100);
    EXPECT_TRUE(ticles.empty());
    EXPECT_TRUE(mons.empty());
}

}  // namespace
