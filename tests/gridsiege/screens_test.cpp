// The screens played through headlessly: title, game, pause and result, each key as hit or held,
// and sound 6 at each screen's start.
#include <gtest/gtest.h>

#include <map>

#include "gs_helpers.h"
#include "platform/keys.h"
#include "platform/text.h"

namespace {

using namespace kit::headless;

// Every wave is one monster that never fires, so nothing in these games is hit by chance.
std::string calm_waves() {
    std::string m;
    for (int i = 0; i < 100; ++i) m += "000030030005005000000100049000000000\n";
    return m;
}

// What a player sees after a frame.
struct Shot {
    int px, life, ammo, dash, gameover, random;
    std::string pause_row;  // row 16, where the pause text stands
    std::string score_row;  // row 17 from column 21
    std::string wave_row;   // row 18 from column 21
    int marks = 0;          // non-empty cells in rows 1..36
};

class Screens : public ::testing::Test {
  protected:
    void SetUp() override { gs::fill_game_folder(folder, {{"m.txt", calm_waves()}}); }

    RunResult run(int frames) {
        return gs::play(folder.path(), frames, [this](int f) {
            Shot s{px,
                   life,
                   ammo,
                   dash,
                   gameover,
                   kit::random_state(),
                   gs::grid_text(0, 16, 61, 16),
                   gs::grid_text(21, 17, 30, 17),
                   gs::grid_text(21, 18, 30, 18)};
            for (int c = 0; c < GRID_COLUMNS; ++c)
                for (int r = 1; r <= 36; ++r) s.marks += gridch[c][r] != " ";
            shots[f] = s;
        });
    }
    // The text that the pause screen writes into row 16, as the grid shows it.
    static bool shows_pause(const Shot& s) {
        std::string text = txt[28];
        for (size_t i = 0; i < text.size() && i + 1 < 62; ++i)
            if (text[i] != '\xAF' && s.pause_row[i + 1] != text[i]) return false;
        return true;
    }

    gs::Folder folder{"screens"};
    std::map<int, Shot> shots;
};

TEST_F(Screens, EnterHeldAtStartSkipsTheTitleFrames) {
    hold(0, kit::KEY_ENTER, 1);
    run(3);
    // Frame 0 is already a game: no title noise was drawn, the gun's values are set.
    EXPECT_EQ(shots[0].life, 100);
    EXPECT_LT(shots[0].marks, 500);
    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0, 0}));
}

TEST_F(Screens, TitleKeys) {
    tap(3, kit::KEY_ENTER);  // Enter is tested as held: a press already released does nothing
    tap(5, kit::KEY_P);      // one shaken frame: two more random draws in that frame
    tap(8, kit::KEY_ESCAPE);
    auto result = run(100);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.frames, 8);
    EXPECT_EQ(shots[7].life, 0);  // no game was ever started
    EXPECT_GT(shots[4].marks, 1000);
    auto steps = [&](int f) { return gs::random_steps(shots[f - 1].random, shots[f].random); };
    EXPECT_EQ(steps(5), steps(4) + 4);
    EXPECT_EQ(steps(6), steps(4));
    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0}));
}

TEST_F(Screens, PauseResultTitleAndEnd) {
    hold(2, kit::KEY_ENTER, 1);
    tap(10, kit::KEY_P);       // P opens the pause screen ...
    tap(20, kit::KEY_P);       // ... and P closes it
    tap(30, kit::KEY_ESCAPE);  // Esc opens it too
    tap(35, kit::KEY_ESCAPE);  // Esc on the pause screen ends the game
    tap(50, kit::KEY_ESCAPE);  // Esc on the result screen returns to the title
    tap(60, kit::KEY_ESCAPE);  // and only a second Esc ends the program
    auto result = run(200);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.frames, 60);

    EXPECT_FALSE(shows_pause(shots[9]));
    for (int f = 10; f < 20; ++f) EXPECT_TRUE(shows_pause(shots[f])) << f;
    EXPECT_FALSE(shows_pause(shots[26]));  // faded out within six frames of play
    EXPECT_EQ(shots[29].gameover, 0);

    // Frame 35 finishes the game's frame; the result screen starts with frame 36 and waits for a
    // new Esc, the one that ended the game having been used.
    EXPECT_EQ(shots[35].gameover, 1);
    EXPECT_EQ(shots[49].gameover, 1);
    EXPECT_EQ(shots[49].score_row.substr(0, kit::to_text(score).size()), kit::to_text(score));
    EXPECT_EQ(shots[49].wave_row.substr(0, 2), "1 ");
    EXPECT_GT(shots[55].marks, 1000);  // the title noise is back

    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0, 2, 10, 30, 36, 50}));
}

TEST_F(Screens, EscAndPTogetherOpenAndCloseThePauseAtOnce) {
    hold(2, kit::KEY_ENTER, 1);
    tap(10, kit::KEY_ESCAPE);
    tap(10, kit::KEY_P);
    run(20);
    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0, 2, 10}));
    for (int f = 10; f < 20; ++f) EXPECT_FALSE(shows_pause(shots[f])) << f;
    EXPECT_EQ(shots[19].gameover, 0);
}

TEST_F(Screens, ArrowsMoveTheGunWhileHeld) {
    hold(2, kit::KEY_ENTER, 1);
    tap(4, kit::KEY_RIGHT);  // released before the test: no move
    hold(5, kit::KEY_RIGHT, 3);
    hold(10, kit::KEY_LEFT, 2);
    hold(10, kit::KEY_RIGHT, 2);  // both at once: left and back right in the same frame
    hold(20, kit::KEY_LEFT, 60);  // runs into column 0 and stays there
    run(80);
    int start = shots[2].px;
    EXPECT_EQ(shots[4].px, start);
    EXPECT_EQ(shots[7].px, start + 3);
    EXPECT_EQ(shots[11].px, start + 3);
    EXPECT_EQ(shots[79].px, 0);
}

TEST_F(Screens, ShiftTurnsAnArrowIntoAnEdgeJumpOnlyWithFullDash) {
    hold(2, kit::KEY_ENTER, 1);
    // Shift, Left and Right together with a full dash: the jump to the left empties the dash, so
    // the Right arrow makes a plain move in the same frame.
    hold(10, kit::KEY_LSHIFT, 1);
    hold(10, kit::KEY_LEFT, 1);
    hold(10, kit::KEY_RIGHT, 1);
    hold(15, kit::KEY_LSHIFT, 1);  // no charge left: a plain move
    hold(15, kit::KEY_RIGHT, 1);
    run(20);
    EXPECT_EQ(shots[9].dash, 100);
    EXPECT_EQ(shots[10].px, 1);
    EXPECT_LT(shots[10].dash, 100);
    EXPECT_EQ(shots[15].px, 2);
}

TEST_F(Screens, ControlKeysFireOneVolleyPerFrame) {
    hold(2, kit::KEY_ENTER, 1);
    tap(10, kit::KEY_LCONTROL);
    tap(20, kit::KEY_LCONTROL);  // both in one frame: one volley now, the other next frame
    tap(20, kit::KEY_RCONTROL);
    tap(30, kit::KEY_RCONTROL);
    hold(40, kit::KEY_LCONTROL, 5);  // held down: still a single hit
    run(50);
    EXPECT_EQ(shots[9].ammo, 10);
    EXPECT_EQ(shots[10].ammo, 9);
    EXPECT_EQ(shots[20].ammo, 8);
    EXPECT_EQ(shots[21].ammo, 7);
    EXPECT_EQ(shots[30].ammo, 6);
    EXPECT_EQ(shots[49].ammo, 5);
}

// The window's own keys on the title: Alt+Enter, F10 and F11 held for frames start no game,
// though Enter is tested as held there; plain Enter still does.
TEST_F(Screens, WindowKeysStartNoGame) {
    press(3, kit::KEY_LALT);
    hold(4, kit::KEY_ENTER, 5);
    release(12, kit::KEY_LALT);
    hold(14, kit::KEY_F10, 3);
    hold(18, kit::KEY_F11, 3);
    hold(25, kit::KEY_ENTER, 1);
    run(30);
    EXPECT_EQ(shots[24].life, 0);
    EXPECT_EQ(shots[25].life, 100);
    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0, 25}));
}

// Ctrl held while the window loses and regains the focus fires no volley on the return; it fires
// again once released and pressed.
TEST_F(Screens, ControlHeldThroughAFocusReturnFiresNothing) {
    hold(2, kit::KEY_ENTER, 1);
    press(10, kit::KEY_LCONTROL);
    focus_lost(15);
    focus_gained(20);
    release(25, kit::KEY_LCONTROL);
    hold(30, kit::KEY_LCONTROL, 2);
    run(35);
    EXPECT_EQ(shots[10].ammo, 9);
    EXPECT_EQ(shots[29].ammo, 9);
    EXPECT_EQ(shots[30].ammo, 8);
}

}  // namespace
