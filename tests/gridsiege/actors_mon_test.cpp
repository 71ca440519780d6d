// Monsters and waves: reading a wave line, the wave order, moving, bouncing, painting, firing.
#include <cmath>

#include "gs_helpers.h"

namespace {

using gs::ActorsTest;
using gs::grid_row;
using gs::kArt;
using gs::particles;
using gs::slots_played;

const std::string kClear = "\xAF";

class Monster : public ActorsTest {
  protected:
    void SetUp() override {
        ActorsTest::SetUp();
        for (int i = 0; i < 256; ++i) txt[i] = "t" + std::to_string(i);
    }
    // A still monster at (x, y) with the given art rows (the rest empty) and aggression.
    static std::shared_ptr<mon> still(float x, float y, std::vector<std::string> art, int ag,
                                      int bc = 1) {
        for (int i = 0; i < 8; ++i) txt[kArt + i] = i < int(art.size()) ? art[i] : "";
        addmon(x, y, 0, 0, 50, kArt, ag, 0.3f, bc);
        auto m = mons.to_vector().back();
        return m;
    }
    static int shots() { return int(particles("|").size()); }
};

TEST_F(Monster, WaveLineGivesEveryMonsterItsFields) {
    //          count x lo x hi y lo y hi xd  yd  hp  fl  ag  bs  bc
    waves[1] =
        "002"
        "010"
        "020"
        "003"
        "005"
        "050"
        "010"
        "025"
        "100"
        "150"
        "030"
        "042"
        "junk";
    nextwave();
    EXPECT_EQ(wave, 1);
    auto all = mons.to_vector();
    ASSERT_EQ(all.size(), 3u);
    for (const auto& m : all) {
        EXPECT_GE(m->x, 10.0f);
        EXPECT_LT(m->x, 20.0f);
        EXPECT_GE(m->y, 3.0f);
        EXPECT_LT(m->y, 5.0f);
        EXPECT_GE(m->xd, -0.5f);
        EXPECT_LT(m->xd, 0.5f);
        EXPECT_GE(m->yd, -0.1f);
        EXPECT_LT(m->yd, 0.1f);
        EXPECT_EQ(m->hp, 25);
        EXPECT_EQ(m->fl, 100);
        EXPECT_EQ(m->ag, 150);
        EXPECT_FLOAT_EQ(m->bs, 0.3f);
        EXPECT_EQ(m->bc, 42.0f);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(m->ls[i], txt[100 + i]);
    }
    EXPECT_NE(all[0]->x, all[1]->x);  // each monster draws its own position
}

// Every game replays the same way only if the draws keep their order: x, y, xd, yd of the first
// monster, then those of the next.
TEST_F(Monster, EachMonsterDrawsXThenYThenItsSpeeds) {
    waves[1] = "001010020003005050010025100150030042";
    kit::seed_random(77);
    nextwave();
    auto all = mons.to_vector();
    ASSERT_EQ(all.size(), 2u);
    kit::seed_random(77);
    for (const auto& m : all) {
        EXPECT_EQ(m->x, static_cast<float>(kit::random_real(10, 20)));
        EXPECT_EQ(m->y, static_cast<float>(kit::random_real(3, 5)));
        EXPECT_EQ(m->xd, static_cast<float>(kit::random_real(-0.5, 0.5)));
        EXPECT_EQ(m->yd, static_cast<float>(kit::random_real(-0.1, 0.1)));
    }
}

TEST_F(Monster, CountFieldGivesCountPlusOneMonsters) {
    struct Case {
        std::string count;
        size_t monsters;
    };
    for (const Case& c :
         {Case{"000", 1}, Case{"005", 6}, Case{" 2 ", 3}, Case{"-01", 0}, Case{"", 1}}) {
        SCOPED_TRACE("count \"" + c.count + "\"");
        mons.clear();
        wave = 0;
        waves[1] = c.count.empty() ? "" : c.count + "010020003005000000000100000000001";
        nextwave();
        EXPECT_EQ(mons.size(), c.monsters);
    }
}

TEST_F(Monster, BlankWaveLineIsOneMonsterOfZeros) {
    waves[1] = "";
    nextwave();
    ASSERT_EQ(mons.size(), 1u);
    const mon& m = *mons.to_vector()[0];
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(m.xd, 0.0f);
    EXPECT_EQ(m.yd, 0.0f);
    EXPECT_EQ(m.hp, 0);
    EXPECT_EQ(m.fl, 0);
    EXPECT_EQ(m.ag, 0);
    EXPECT_EQ(m.bs, 0.0f);
    EXPECT_EQ(m.bc, 0.0f);
    EXPECT_EQ(m.ls[0], "t0");
    EXPECT_EQ(m.ls[7], "t7");
}

TEST_F(Monster, WaveWithNoMonsterIsFollowedByTheNextOneAFrameLater) {
    waves[1] = "-01010020003005000000000100000000001";
    waves[2] = "000010020003005000000000100000000001";
    nextwave();
    EXPECT_EQ(wave, 1);
    EXPECT_TRUE(mons.empty());
    nextwave();
    EXPECT_EQ(wave, 2);
    EXPECT_EQ(mons.size(), 1u);
    nextwave();  // a wave only ends when its last monster is gone
    EXPECT_EQ(wave, 2);
}

TEST_F(Monster, WavesStartAgainFromLineOneAfterThe99th) {
    for (int n = 1; n < 100; ++n)
        waves[n] = "000010020003005000000" + std::to_string(100 + n) + "100";
    struct Case {
        int before, line;
    };
    for (Case c :
         {Case{0, 1}, Case{98, 99}, Case{99, 1}, Case{100, 2}, Case{197, 99}, Case{198, 1}}) {
        SCOPED_TRACE("wave " + std::to_string(c.before + 1));
        mons.clear();
        wave = c.before;
        nextwave();
        EXPECT_EQ(wave, c.before + 1);
        ASSERT_EQ(mons.size(), 1u);
        EXPECT_EQ(mons.to_vector()[0]->hp, 100 + c.line);
    }
}

TEST_F(Monster, ArtRowsOutsideTheTextTableAreEmpty) {
    struct Case {
        std::string fl;
        int first;  // the first row that is in the table, and its entry
        int entry;
        int last;
    };
    for (const Case& c : {Case{"250", 0, 250, 5}, Case{"999", 8, 0, -1}, Case{"-03", 3, 0, 7},
                          Case{"248", 0, 248, 7}}) {
        SCOPED_TRACE("first art row " + c.fl);
        mons.clear();
        wave = 0;
        waves[1] = "000010020003005000000000" + c.fl + "000000001";
        nextwave();
        ASSERT_EQ(mons.size(), 1u);
        mon& m = *mons.to_vector()[0];
        for (int i = 0; i < 8; ++i) {
            bool inside = i >= c.first && i <= c.last;
            EXPECT_EQ(m.ls[i], inside ? txt[c.entry + i - c.first] : "") << "row " << i;
        }
        m.updt();  // paints its rows, each in row 0's colour when outside the table
    }
}

TEST_F(Monster, MovesThenPaintsEachArtRowIntoTheGrid) {
    txtcol[kArt + 1] = 7;
    pal[7][0] = 77;
    auto m = still(20.5f, 5.25f, {"AB" + kClear + "D", "xyz"}, 0);
    gridch[19][5].assign(1, 'q');
    m->updt();
    EXPECT_EQ(m->x, 20.5f);  // moved by its speed (0) before the wander changed the speed
    EXPECT_NE(m->xd, 0.0f);
    EXPECT_LE(std::abs(m->xd), 0.01f);
    // Row i at column trunc(x - 4) + 1 on, row trunc(y + i); "¯" leaves its cell alone.
    EXPECT_EQ(grid_row(5, 17, 20), "ABqD");
    EXPECT_EQ(grid_row(6, 17, 19), "xyz");
    EXPECT_EQ(gridcol[17][6][0], 77);
    EXPECT_EQ(grida[17][5][0], 1.0f);
    EXPECT_EQ(grida[17][5][1], 1.0f);  // lasts the frame it was painted in
}

TEST_F(Monster, BouncesOnTheMovedPosition) {
    struct Case {
        float x, y, xd, yd;
        int xsign, ysign;  // the signs of the speeds after the frame
    };
    for (Case c : {Case{30, 11.95f, 0, 0.1f, 0, -1}, Case{30, 2.05f, 0, -0.1f, 0, 1},
                   Case{58.95f, 7, 0.1f, 0, -1, 0}, Case{3.05f, 7, -0.1f, 0, 1, 0},
                   Case{30, 7, 0.1f, 0.1f, 1, 1}, Case{30, 13, 0, -0.05f, 0, 1}}) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y));
        mons.clear();
        addmon(c.x, c.y, c.xd, c.yd, 0, kArt, 0, 0, 0);
        mon& m = *mons.to_vector()[0];
        m.updt();
        EXPECT_EQ(c.xsign ? (m.xd > 0 ? 1 : -1) : 0, c.xsign);  // 0: the test does not care
        EXPECT_EQ(c.ysign ? (m.yd > 0 ? 1 : -1) : 0, c.ysign);
    }
}

TEST_F(Monster, FiresFromEveryBarrelInTheFirstNineColumns) {
    auto m = still(20.5f, 5.25f,
                   {"V" + kClear + kClear + kClear + kClear + kClear + kClear + kClear + "V", "",
                    "", "AAV", "", "#########V"},
                   10000, 42);
    insession([&] { m->updt(); });
    auto s = particles("|");
    ASSERT_EQ(s.size(), 3u);
    struct Want {
        float x, y;
    };
    const Want want[] = {{16, 5}, {24, 5}, {18, 8}};  // trunc(x + j - 5), trunc(y + i)
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i]->x, want[i].x);
        EXPECT_EQ(s[i]->y, want[i].y);
        EXPECT_FLOAT_EQ(s[i]->yd, 0.3f);
        EXPECT_EQ(s[i]->xd, 0.0f);
        EXPECT_EQ(s[i]->col, 42);
        EXPECT_EQ(gridch[int(want[i].x) + 1][int(want[i].y)], "*");  // muzzle flash on the V
    }
    EXPECT_EQ(slots_played(), (std::vector<int>{2, 2, 2}));
}

TEST_F(Monster, AggressionIsTheChanceToFireInTenThousandths) {
    struct Case {
        int ag;
        std::string art;
        int low, high;  // frames of 400 in which it fired
    };
    for (const Case& c :
         {Case{0, "V", 0, 0}, Case{10000, "V", 400, 400}, Case{50000, "V", 400, 400},
          Case{2500, "V", 60, 140}, Case{10000, "AAAA", 0, 0}}) {
        SCOPED_TRACE("ag " + std::to_string(c.ag) + " art " + c.art);
        ticles.clear();
        mons.clear();
        auto m = still(30, 6, {c.art}, c.ag);
        int fired = 0;
        for (int f = 0; f < 400; ++f) {
            int before = shots();
            m->updt();
            fired += shots() > before;
        }
        EXPECT_GE(fired, c.low);
        EXPECT_LE(fired, c.high);
    }
}

// The fire roll is drawn every frame, whatever the aggression: a monster without art draws its
// two wander steps and the roll, and nothing more.
TEST_F(Monster, FireRollIsDrawnEvenWhenItCannotFire) {
    for (int ag : {0, -5, 1, 10000}) {
        SCOPED_TRACE("ag " + std::to_string(ag));
        mons.clear();
        auto m = still(30, 6, {}, ag);
        int before = kit::random_state();
        m->updt();
        EXPECT_EQ(random_steps(before, kit::random_state()), 2 * 3);
    }
}

TEST_F(Monster, ShotColourOutsideThePaletteIsRowZero) {
    for (int bc : {300, -1, 255}) {
        SCOPED_TRACE("bc " + std::to_string(bc));
        ticles.clear();
        mons.clear();
        auto m = still(30, 6, {"V"}, 10000, bc);
        m->updt();
        ASSERT_EQ(shots(), 1);
        EXPECT_EQ(particles("|")[0]->col, bc == 255 ? 255 : 0);
    }
}

}  // namespace
