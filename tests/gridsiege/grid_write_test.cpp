// Writing into the grid: puttext's columns and bounds, the transparent and space rules, the
// random draws of the colour rule, and palette rows outside the table.
#include <gtest/gtest.h>

#include <optional>

#include "grid.h"
#include "gs_helpers.h"

namespace {

// Every cell starts as an "o" in colour (1, 2, 3) at alpha 0.5 with fade step 0.25.
class GridWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        createtables();
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            for (int r = 0; r < GRID_ROWS; ++r) {
                gridch[c][r] = "o";
                gridcol[c][r][0] = 1;
                gridcol[c][r][1] = 2;
                gridcol[c][r][2] = 3;
                grida[c][r][0] = 0.5f;
                grida[c][r][1] = 0.25f;
            }
        }
        const int row7[6] = {10, 20, 30, 0, 0, 0};
        for (int k = 0; k < 6; ++k) pal[7][k] = row7[k];
    }
};

// What puttext(x, 5, text, 7, 0.2, 0.9) must leave in one cell of row 5.
struct Cell {
    int column;
    std::optional<char> ch;  // the new character, or nothing when the character must stay
    bool coloured;           // colour (10, 20, 30) instead of (1, 2, 3)
    bool faded;              // alpha 0.9 / step 0.2 instead of 0.5 / 0.25
};

struct PutCase {
    const char* what;
    int x;
    int row;
    std::string text;
    std::vector<Cell> changed;  // every other cell of the grid stays as it was
};

TEST_F(GridWrite, PuttextWritesOneCellPerCharacterWithinTheGrid) {
    const PutCase cases[] = {
        {"first character lands one column right",
         0,
         5,
         "AB",
         {{1, 'A', true, true}, {2, 'B', true, true}}},
        {"x = -1 starts in column 0", -1, 5, "AB", {{0, 'A', true, true}, {1, 'B', true, true}}},
        {"columns left of the grid are dropped",
         -3,
         5,
         "ABCD",
         {{0, 'C', true, true}, {1, 'D', true, true}}},
        {"column 62 takes only the colour; 63 nothing",
         60,
         5,
         "ABC",
         {{61, 'A', true, true}, {62, std::nullopt, true, false}}},
        {"the transparent character leaves its cell alone",
         0,
         5,
         "A\xAF"
         "B",
         {{1, 'A', true, true}, {3, 'B', true, true}}},
        {"a space blanks its cell and still colours it",
         0,
         5,
         "A B",
         {{1, 'A', true, true}, {2, ' ', true, true}, {3, 'B', true, true}}},
        {"row above the grid", 0, -1, "AB", {}},
        {"row below the grid", 0, 38, "AB", {}},
        {"empty text", 10, 5, "", {}},
    };
    for (const PutCase& c : cases) {
        SetUp();
        int before = kit::random_state();
        puttext(c.x, c.row, c.text, 7, 0.2f, 0.9f);
        // Three draws (six generator steps) for each cell that takes a colour, none for others.
        int coloured = 0;
        for (const Cell& cell : c.changed) coloured += cell.coloured;
        EXPECT_EQ(random_steps(before, kit::random_state()), 6 * coloured) << c.what;

        for (int col = 0; col < GRID_COLUMNS; ++col) {
            for (int r = 0; r < GRID_ROWS; ++r) {
                Cell expect{col, std::nullopt, false, false};
                if (r == c.row)
                    for (const Cell& cell : c.changed)
                        if (cell.column == col) expect = cell;
                std::string ch = expect.ch ? std::string(1, *expect.ch) : "o";
                int base = expect.coloured ? 10 : 1;
                float a = expect.faded ? 0.9f : 0.5f;
                float step = expect.faded ? 0.2f : 0.25f;
                ASSERT_EQ(gridch[col][r], ch) << c.what << " at " << col << "," << r;
                ASSERT_EQ(gridcol[col][r][0], base) << c.what << " at " << col << "," << r;
                ASSERT_EQ(gridcol[col][r][2], 3 * base) << c.what << " at " << col << "," << r;
                ASSERT_EQ(grida[col][r][0], a) << c.what << " at " << col << "," << r;
                ASSERT_EQ(grida[col][r][1], step) << c.what << " at " << col << "," << r;
            }
        }
    }
}

TEST_F(GridWrite, SingleCellBounds) {
    putch(61, 0, "X");
    putch(62, 0, "Y");
    putfade(61, 1, 0.75f, 0.125f);
    putfade(62, 1, 0.75f, 0.125f);
    putcol(62, 2, 7);
    putcol(63, 2, 7);
    putcol(0, 37, 7);
    putcol(0, 38, 7);
    EXPECT_EQ(gridch[61][0], "X");
    EXPECT_EQ(gridch[62][0], "o");
    EXPECT_EQ(grida[61][1][0], 0.75f);
    EXPECT_EQ(grida[62][1][0], 0.5f);
    EXPECT_EQ(gridcol[62][2][0], 10);
    EXPECT_EQ(gridcol[0][37][0], 10);
}

// Base plus U(0, spread), cut toward zero: a spread of 5 gives 100..104 and never 105.
TEST_F(GridWrite, ColourRuleStaysWithinBasePlusSpread) {
    const int row[6] = {100, 0, 250, 5, 0, -3};
    for (int k = 0; k < 6; ++k) pal[9][k] = row[k];
    bool low = false, high = false;
    for (int i = 0; i < 400; ++i) {
        putcol(4, 4, 9);
        ASSERT_GE(gridcol[4][4][0], 100);
        ASSERT_LE(gridcol[4][4][0], 104);
        ASSERT_EQ(gridcol[4][4][1], 0);
        ASSERT_GE(gridcol[4][4][2], 247);  // a negative spread lowers, by trunc toward zero
        ASSERT_LE(gridcol[4][4][2], 250);
        low |= gridcol[4][4][0] == 100;
        high |= gridcol[4][4][0] == 104;
    }
    EXPECT_TRUE(low && high);
}

// Both users of the colour rule draw red, green and blue in that order, each from its own
// spread: with a different spread per channel a swapped order gives other values.
TEST_F(GridWrite, ColourDrawsRedThenGreenThenBlue) {
    const int row[6] = {10, 40, 70, 200, 30, 90};
    for (int k = 0; k < 6; ++k) pal[9][k] = row[k];
    for (bool flashrow : {false, true}) {
        for (int seed : {1, 77, 4242, 123456789}) {
            SCOPED_TRACE(std::string(flashrow ? "setflash" : "putcol") + ", seed " +
                         std::to_string(seed));
            kit::seed_random(seed);
            Lehmer model(seed);
            std::array<int, 3> want = gs::colour(model, row);
            std::array<int, 3> got{};
            if (flashrow) {
                setflash(9);
                got = {flash[0], flash[1], flash[2]};
            } else {
                putcol(4, 4, 9);
                got = {gridcol[4][4][0], gridcol[4][4][1], gridcol[4][4][2]};
            }
            EXPECT_EQ(got, want);
            EXPECT_EQ(kit::random_state(), model.state());  // three draws, no more
        }
    }
}

// A palette row outside the table (a stray shot colour) must not read outside it.
TEST_F(GridWrite, PaletteRowOutsideTheTableColoursLikeRowZero) {
    const int row0[6] = {9, 8, 7, 0, 0, 0};
    for (int k = 0; k < 6; ++k) pal[0][k] = row0[k];
    for (int p : {256, 1000, -1, -100000}) {
        puttext(0, 3, "Z", p, 0, 1);
        EXPECT_EQ(gridcol[1][3][0], 9) << p;
        EXPECT_EQ(gridcol[1][3][2], 7) << p;
        setflash(p);
        EXPECT_EQ(flash[0], 9) << p;
        EXPECT_EQ(flash[2], 7) << p;
    }
}

}  // namespace
