// The gun's controls and the end of a game, played headlessly through the real playing loop:
// keys per frame, state set between frames where a situation has to be staged.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "actors/ticle.h"
#include "gs_helpers.h"
#include "kit/keys.h"

namespace {

using kit::headless::press;
using kit::headless::release;
using kit::headless::tap;

class Play : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new GameFolder("gridsiege-actors-play");
        gs::fill_game_folder(*folder);
    }
    static void TearDownTestSuite() { delete folder; }
    void TearDown() override { kit::headless::clear_script(); }

    // Plays a game started at frame 0; at[f] runs after frame f has been presented and may
    // stage the next frame (values, particles, keys for frame f + 1).
    void play(std::map<int, std::function<void()>> at) {
        kit::headless::hold(0, kit::KEY_ENTER, 2);
        gs::play(*folder, at.rbegin()->first + 1, [&](int f) {
            auto it = at.find(f);
            if (it != at.end()) it->second();
        });
    }
    static GameFolder* folder;
};
GameFolder* Play::folder = nullptr;

TEST_F(Play, EdgeJumpNeedsDashOfExactly100) {
    play({
        {3,
         [] {
             px = 30, dash = 99, regentick = 0;
             press(4, kit::KEY_LSHIFT);
             press(4, kit::KEY_LEFT);
         }},
        {6,
         [] {
             EXPECT_EQ(px, 27);  // three plain moves
             EXPECT_EQ(dash, 99);
             dash = 100;
         }},
        {7,
         [] {
             EXPECT_EQ(px, 0);
             EXPECT_EQ(dash, 0);
         }},
        {8,
         [] {
             EXPECT_EQ(px, 0);  // a plain move again, held at the edge
             EXPECT_EQ(dash, 0);
         }},
    });
}

TEST_F(Play, BothArrowsHeldMoveBackAndRegenerateThreeTimesAsFast) {
    play({
        {3,
         [] {
             px = 30, regentick = 0;
             press(4, kit::KEY_LEFT);
             press(4, kit::KEY_RIGHT);
         }},
        {13,
         [] {
             EXPECT_EQ(px, 30);
             EXPECT_EQ(regentick, 30);  // ten frames of three drawgun calls
             int left = 0, right = 0;
             for (const auto& t : ticles.to_vector()) {
                 if (t->ch != ".") continue;
                 left += t->xd <= -1;
                 right += t->xd >= 1;
             }
             EXPECT_GT(left, 0);  // dust on both sides
             EXPECT_GT(right, 0);
         }},
    });
}

TEST_F(Play, BothControlKeysInOneFrameFireTwoVolleysInTwoFrames) {
    play({
        {3,
         [] {
             ammo = 10;
             tap(4, kit::KEY_LCONTROL);
             tap(4, kit::KEY_RCONTROL);
         }},
        {4, [] { EXPECT_EQ(ammo, 9); }},
        {5, [] { EXPECT_EQ(ammo, 8); }},
        {6, [] { EXPECT_EQ(ammo, 8); }},
    });
}

TEST_F(Play, LifeHitToZeroEndsTheGameAfterItsFrame) {
    play({
        {3,
         [] {
             shield = 0, life = 10;
             addticle(px + 4.5f, 34.7f, 0, 0.3f, "|", 1, 1.0f, 0.1f, 0, 10);
         }},
        {4,
         [] {
             EXPECT_EQ(life, 0);
             EXPECT_EQ(gameover, 1);
             EXPECT_EQ(gs::plays_of(5), std::vector<int>{4});
         }},
        {5,
         [] {
             std::vector<int> six = gs::plays_of(6);
             ASSERT_FALSE(six.empty());
             EXPECT_EQ(six.back(), 5);  // the result screen starts
             EXPECT_EQ(gs::grid_row(18, 21, 21), "1");
         }},
    });
}

TEST_F(Play, ResultScreenStillCountsScore) {
    play({
        {3,
         [] {
             score = 1234;
             addticle(px + 4.0f, 33.1f, 0, 0.2f, "P", 4, 1.0f, 0.5f, 0, 10);
             gameover = 1;  // as if the player had given up from the pause screen
         }},
        {4,
         [] {
             EXPECT_EQ(score, 1334);
             EXPECT_EQ(gs::grid_row(17, 21, 24), "1334");
             EXPECT_EQ(gs::plays_of(3), std::vector<int>{4});
         }},
    });
}

// A monster shot still in flight when the game ends can still cost life on the result screen.
TEST_F(Play, ResultScreenStillTakesLifeHits) {
    play({
        {3,
         [] {
             shield = 0, life = 50;
             addticle(px + 4.5f, 34.7f, 0, 0.3f, "|", 1, 1.0f, 0.1f, 0, 10);
             gameover = 1;
         }},
        {4,
         [] {
             EXPECT_EQ(life, 40);
             EXPECT_EQ(shake, 9);  // set to 10 by the hit, one shaken frame drawn
             EXPECT_EQ(gs::plays_of(5), std::vector<int>{4});
         }},
    });
}

}  // namespace
