// The screens played through headlessly: title, game, pause and result, each key as hit or held,
// and sound 6 at each screen's start.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <sstream>

#include "actors/mon.h"
#include "actors/ticle.h"
#include "gs_helpers.h"
#include "kit/keys.h"
#include "kit/text.h"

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

    RunResult run(int frames, gs::Ends ends = gs::Ends::Never) {
        return gs::play(
            folder, frames,
            [this](int f) {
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
            },
            ends);
    }
    // The text that the pause screen writes into row 16, as the grid shows it.
    static bool shows_pause(const Shot& s) {
        std::string text = txt[28];
        for (size_t i = 0; i < text.size() && i + 1 < 62; ++i)
            if (text[i] != '\xAF' && s.pause_row[i + 1] != text[i]) return false;
        return true;
    }

    GameFolder folder{"gridsiege-screens"};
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

TEST_F(Screens, TitleIgnoresAReleasedEnterShakesOnPAndQuitsOnEsc) {
    tap(3, kit::KEY_ENTER);  // Enter is tested as held: a press already released does nothing
    tap(5, kit::KEY_P);      // one shaken frame: two more random draws in that frame
    tap(8, kit::KEY_ESCAPE);
    auto result = run(100, gs::Ends::ByItself);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.frames, 8);
    EXPECT_EQ(shots[7].life, 0);  // no game was ever started
    EXPECT_GT(shots[4].marks, 1000);
    auto steps = [&](int f) { return random_steps(shots[f - 1].random, shots[f].random); };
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
    auto result = run(200, gs::Ends::ByItself);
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
    hold(10, kit::KEY_RIGHT, 2);   // both at once: left and back right in the same frame
    hold(20, kit::KEY_LEFT, 60);   // runs into column 0 and stays there
    hold(80, kit::KEY_RIGHT, 70);  // runs into column 52 and stays there
    run(150);
    int start = shots[2].px;
    EXPECT_EQ(shots[4].px, start);
    EXPECT_EQ(shots[7].px, start + 3);
    EXPECT_EQ(shots[11].px, start + 3);
    EXPECT_EQ(shots[79].px, 0);
    EXPECT_EQ(shots[131].px, 52);
    EXPECT_EQ(shots[132].px, 52);
    EXPECT_EQ(shots[149].px, 52);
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

// The shipped text table with every title text empty, so that the title shows noise alone,
// and a palette whose row 255 has a different spread in each channel.
std::map<std::string, std::string> bare_title() {
    std::string l, line;
    std::istringstream in(read_file(gs::shipped_data() + "/l.txt"));
    for (int i = 0; std::getline(in, line); ++i) l += (i >= 1 && i <= 19 ? "" : line) + "\n";
    std::string c = read_file(gs::shipped_data() + "/c.txt");
    c += "255010020030040050060\n016100120140050060070\n";  // later lines replace earlier ones
    return {{"l.txt", l}, {"c.txt", c}, {"m.txt", calm_waves()}};
}

// Each title frame draws, column by column and row by row over the whole grid including column
// 62, a character of code trunc(U(32, 128)) and then the colour of palette row 255; nothing else
// draws from the generator. Frame 0 follows the 2394 fade steps drawn on entry.
TEST_F(Screens, TitleNoiseFollowsTheGenerator) {
    gs::fill_game_folder(folder, bare_title());
    std::vector<std::string> wrong;
    int before = 0;
    gs::play(folder, 3, [&](int f) {
        Lehmer model(f == 0 ? 4660 : before);
        if (f == 0) model.skip(GRID_COLUMNS * GRID_ROWS);
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            for (int r = 0; r < GRID_ROWS; ++r) {
                int code = static_cast<int>(model.real(32, 128));
                std::array<int, 3> col = gs::colour(model, pal[255]);
                const std::string& ch = gridch[c][r];
                bool same =
                    ch.size() == 1 && static_cast<unsigned char>(ch[0]) == code &&
                    col == std::array<int, 3>{gridcol[c][r][0], gridcol[c][r][1], gridcol[c][r][2]};
                if (!same && wrong.size() < 5)
                    wrong.push_back("frame " + std::to_string(f) + " cell " + std::to_string(c) +
                                    "," + std::to_string(r) + " wants code " +
                                    std::to_string(code));
            }
        }
        EXPECT_EQ(kit::random_state(), model.state()) << "frame " << f;
        before = kit::random_state();
    });
    EXPECT_TRUE(wrong.empty()) << wrong[0];
}

// A game starts with the flash of palette row 16 and then px = trunc(U(1, 40)), drawn in that
// order from where the title left the generator.
TEST_F(Screens, GameStartsWithTheFlashThenThePosition) {
    gs::fill_game_folder(folder, bare_title());
    for (int start = 1; start <= 8; ++start) {
        SCOPED_TRACE("Enter in frame " + std::to_string(start));
        hold(start, kit::KEY_ENTER, 1);
        int before = 0;
        gs::play(folder, start + 1, [&](int f) {
            if (f < start) {
                before = kit::random_state();
                return;
            }
            Lehmer model(before);
            std::array<int, 3> want = gs::colour(model, pal[16]);
            int wantpx = static_cast<int>(model.real(1, 40));
            // Seen at the present, before the frame's clsflash darkens it.
            EXPECT_EQ((std::array<int, 3>{flash[0], flash[1], flash[2]}), want);
            EXPECT_EQ(px, wantpx);
        });
    }
}

// While paused nothing moves and no falling dot is added, but every pause frame draws the gun
// and so counts towards its regeneration.
TEST_F(Screens, PauseFreezesTheWorldButCountsRegeneration) {
    struct Frozen {
        std::vector<std::array<float, 3>> ticles;  // x, y, a of each particle
        std::vector<std::array<float, 4>> mons;    // x, y, xd, yd of each monster
        bool operator==(const Frozen&) const = default;
    };
    auto now = [] {
        Frozen s;
        for (const auto& t : ticles.to_vector()) s.ticles.push_back({t->x, t->y, t->a});
        for (const auto& m : mons.to_vector()) s.mons.push_back({m->x, m->y, m->xd, m->yd});
        return s;
    };
    hold(2, kit::KEY_ENTER, 1);
    tap(10, kit::KEY_P);
    tap(30, kit::KEY_P);
    Frozen paused;
    std::map<int, int> ticks;
    gs::play(folder, 31, [&](int f) {
        if (f == 9) {
            regentick = 0;
            paused = now();
        }
        if (f >= 10 && f < 30) {
            EXPECT_TRUE(now() == paused) << "frame " << f;
        }
        ticks[f] = regentick;
    });
    ASSERT_FALSE(paused.ticles.empty());
    ASSERT_FALSE(paused.mons.empty());
    for (int f = 10; f < 30; ++f) EXPECT_EQ(ticks[f], f - 9) << "frame " << f;
    EXPECT_EQ(ticks[30], 21);  // the frame that resumes draws the gun once more
}

// The regeneration count is not reset by a new game: title and result screens leave it alone.
TEST_F(Screens, RegenerationCountCarriesIntoTheNextGame) {
    hold(2, kit::KEY_ENTER, 1);
    tap(6, kit::KEY_ESCAPE);   // pause: one drawgun
    tap(7, kit::KEY_ESCAPE);   // end the game; the frame finishes with one more drawgun
    tap(10, kit::KEY_ESCAPE);  // result screen back to the title
    hold(13, kit::KEY_ENTER, 1);
    std::map<int, int> ticks;
    gs::play(folder, 14, [&](int f) {
        if (f == 5) regentick = 40;
        ticks[f] = regentick;
    });
    EXPECT_EQ(ticks[7], 42);
    EXPECT_EQ(ticks[12], 42);
    EXPECT_EQ(ticks[13], 43);
    EXPECT_EQ(gs::plays_of(6), (std::vector<int>{0, 2, 6, 8, 10, 13}));
}

// On the result screen the monsters left over are neither moved nor painted.
TEST_F(Screens, ResultScreenLeavesTheMonstersAlone) {
    hold(2, kit::KEY_ENTER, 1);
    std::vector<std::array<float, 4>> left;
    std::map<int, int> shown;  // cells still showing the monster's first art row
    gs::play(folder, 20, [&](int f) {
        if (f == 5) gameover = 1;  // as if the player had given up from the pause screen
        if (f < 5) return;
        std::vector<std::array<float, 4>> seen;
        for (const auto& m : mons.to_vector()) seen.push_back({m->x, m->y, m->xd, m->yd});
        if (f == 5) left = seen;
        EXPECT_EQ(seen, left) << "frame " << f;
        const mon& m = *mons.to_vector().at(0);
        int row = static_cast<int>(m.y), first = static_cast<int>(m.x - 4.0) + 1;
        for (size_t i = 0; i < m.ls[0].size(); ++i) {
            int c = first + static_cast<int>(i);
            if (m.ls[0][i] != '\xAF' && m.ls[0][i] != ' ' && c >= 0 && c < 62)
                shown[f] += gridch[c][row] == m.ls[0].substr(i, 1);
        }
    });
    ASSERT_EQ(left.size(), 1u);
    EXPECT_GT(shown[5], 0);
    EXPECT_EQ(shown[8], 0);  // painted for one frame only, the art is gone by now
    EXPECT_EQ(shown[19], 0);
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
