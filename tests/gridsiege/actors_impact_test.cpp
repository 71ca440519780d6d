// Collisions: the player's shots against monster art, monster shots against the shield and the
// gun, and pickups caught by the gun.
#include <algorithm>
#include <set>

#include "actors/impact.h"
#include "gs_helpers.h"

namespace {

using gs::ActorsTest;
using gs::alive;
using gs::particles;
using gs::slots_played;

const std::string kSolid = "########";
const std::string kClear = "\xAF";

using Impact = ActorsTest;

// --- rising shots against monsters ---

TEST_F(Impact, MonsterDiesAtHitNumberHpDivTenPlusOne) {
    struct Case {
        int hp;
        int hits;
    };
    for (Case c : {Case{0, 1}, Case{10, 2}, Case{25, 3}, Case{-5, 1}, Case{99, 10}}) {
        SCOPED_TRACE("hp " + std::to_string(c.hp));
        mons.clear();
        score = 0;
        auto m = monat(30.5f, 5.5f, kSolid, c.hp, 40);
        int hits = 0;
        while (!mons.empty() && hits < 20) {
            auto t = shotat(30.8f, 8.0f, -0.5f);
            impact(*t, HIT_MONS);
            EXPECT_FALSE(alive(t));
            ++hits;
        }
        EXPECT_EQ(hits, c.hits);
        EXPECT_EQ(score, 5 * c.hits + 40);  // 5 a hit and the monster's ag for the kill
    }
}

TEST_F(Impact, ShotPunchesAHoleWhereTheArtIsSolid) {
    // The monster stands at x 30, y 5; the shot flies in art row 2 at x = 30 + dx.
    struct Case {
        float dx;
        float dy;
        std::string before;
        std::string after;  // row 2 after the shot; equal to before when it passes through
    };
    const std::string abc = "ABCDEFGH";
    const Case cases[] = {
        {0.5f, 2.5f, "ABCDEFGHI", "ABC" + kClear + "EFGH"},  // the ninth character is dropped
        {3.9f, 2.5f, abc, "ABCDEF" + kClear + "H"},
        {-2.5f, 2.5f, abc, kClear + "BCDEFGH"},   // k = 0 lies outside the row: solid
        {-3.5f, 2.5f, abc, kClear + "ABCDEFGH"},  // p = 0: the row moves one column right
        {0.5f, 2.5f, "AB" + kClear + "DEFGH", "AB" + kClear + "DEFGH"},  // transparent: no hit
        {0.5f, 2.5f, "AB", "AB" + kClear},  // k beyond a short row counts as solid
        {-4.0f, 2.5f, abc, abc},            // the zone's edges are outside it
        {4.0f, 2.5f, abc, abc},
        {0.5f, 0.0f, abc, abc},
        {0.5f, 8.0f, abc, abc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("dx " + std::to_string(c.dx) + " dy " + std::to_string(c.dy) + " row " +
                     c.before);
        ticles.clear();
        mons.clear();
        score = 0;
        auto m = monat(30, 5, c.before, 50);
        auto t = shotat(30 + c.dx, 5 + c.dy, -0.5f);
        impact(*t, HIT_MONS);
        EXPECT_EQ(m->ls[2], c.after);
        for (int r : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(m->ls[r], c.before);
        bool expecthit = c.after != c.before;
        EXPECT_EQ(m->hp, expecthit ? 40 : 50);
        EXPECT_EQ(alive(t), !expecthit);
        EXPECT_EQ(score, expecthit ? 5 : 0);
        EXPECT_EQ(particles("*").size(), expecthit ? 6u : 0u);
    }
}

TEST_F(Impact, HitInTheLastArtRow) {
    auto m = monat(30, 5, kSolid, 50);
    auto t = shotat(30.5f, 12.99f, -0.5f);
    impact(*t, HIT_MONS);
    EXPECT_EQ(m->ls[7], "###" + kClear + "####");
    EXPECT_EQ(m->hp, 40);
}

TEST_F(Impact, ShotOverlappingTwoMonstersHitsBoth) {
    auto a = monat(30, 5, kSolid, 50);
    auto b = monat(31, 5, kSolid, 50);
    auto t = shotat(30.5f, 7.5f, -0.5f);
    impact(*t, HIT_MONS);
    EXPECT_EQ(a->hp, 40);
    EXPECT_EQ(b->hp, 40);
    EXPECT_EQ(a->ls[2], "###" + kClear + "####");
    EXPECT_EQ(b->ls[2], "##" + kClear + "#####");
    EXPECT_EQ(score, 10);
    EXPECT_EQ(particles("*").size(), 12u);
}

TEST_F(Impact, KillRemovesTheMonsterWithShakeFlashSoundAndScore) {
    auto keep = monat(50, 5, kSolid, 50);
    auto m = monat(30, 5, kSolid, 0, 75);
    insession([&] {
        auto t = shotat(30.5f, 7.5f, -0.5f);
        impact(*t, HIT_MONS);
    });
    EXPECT_EQ(mons.size(), 1u);
    EXPECT_EQ(mons.to_vector().front(), keep);
    EXPECT_EQ(score, 5 + 75);
    EXPECT_EQ(shake, 4);
    EXPECT_EQ(flash[0], 119);  // row 19, the kill, after row 15, the hit
    EXPECT_EQ(slots_played(), std::vector<int>{5});
}

TEST_F(Impact, HitWithoutKillFlashesRow15Silently) {
    auto m = monat(30, 5, kSolid, 50);
    insession([&] {
        auto t = shotat(30.5f, 7.5f, -0.5f);
        impact(*t, HIT_MONS);
    });
    EXPECT_EQ(flash[0], 115);
    EXPECT_EQ(shake, 0);
    EXPECT_TRUE(slots_played().empty());
}

// The drop is chosen by n = trunc(U(0, 200)), drawn after the hit's flash (three draws) and
// six sparks (twelve): the test predicts n from the generator and checks the table.
TEST_F(Impact, DyingMonsterDropsByTheTable) {
    struct Band {
        int from, to;
        const char* letter;
        int col;
    };
    const Band bands[] = {{196, 199, "X", 1},   {191, 195, "A", 1},  {181, 190, "R", 2},
                          {171, 180, "S", 108}, {151, 170, "P", 4},  {146, 150, "H", 5},
                          {141, 145, "T", 6},   {0, 140, nullptr, 0}};
    std::set<int> seen;
    for (int seed = 1; seed <= 800; ++seed) {
        kit::seed_random(seed);
        for (int i = 0; i < 15; ++i) kit::random_real(0, 1);
        int n = static_cast<int>(kit::random_real(0, 200));
        const Band* band = nullptr;
        for (const Band& b : bands)
            if (n >= b.from && n <= b.to) band = &b;
        ASSERT_NE(band, nullptr);
        seen.insert(band->from);

        ticles.clear();
        mons.clear();
        monat(30.25f, 5.5f, kSolid, 0);
        kit::seed_random(seed);
        auto t = shotat(30.5f, 7.5f, -0.5f);
        impact(*t, HIT_MONS);
        std::vector<std::shared_ptr<Ticle>> drops;
        for (const auto& p : ticles.to_vector())
            if (p->ch != "*") drops.push_back(p);
        SCOPED_TRACE("n " + std::to_string(n));
        if (!band->letter) {
            EXPECT_TRUE(drops.empty());
            continue;
        }
        ASSERT_EQ(drops.size(), 1u);
        const Ticle& d = *drops[0];
        EXPECT_EQ(d.ch, band->letter);
        EXPECT_EQ(d.col, band->col);
        EXPECT_EQ(d.x, 30.25f);  // falls from the monster's reference point
        EXPECT_EQ(d.y, 5.5f);
        EXPECT_EQ(d.xd, 0.0f);
        EXPECT_EQ(d.yd, 0.2f);
        EXPECT_EQ(d.al, 0.0f);
        EXPECT_EQ(d.dmg, 10);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(Impact, KillingTheLastMonsterStartsTheNextWaveNextFrame) {
    for (int i = 0; i < 8; ++i) txt[gs::kArt + i] = kSolid;
    waves[1] = "000020021005006000000000100000000001";
    waves[2] = "001020021005006000000050100000000001";
    nextwave();
    ASSERT_EQ(mons.size(), 1u);
    auto t = shotat(mons.to_vector()[0]->x + 0.5f, 7.5f, -0.5f);
    impact(*t, HIT_MONS);
    ASSERT_TRUE(mons.empty());
    ASSERT_FALSE(ticles.empty());  // the sparks of the kill are still flying
    nextwave();
    EXPECT_EQ(wave, 2);
    EXPECT_EQ(mons.size(), 2u);
}

// --- falling shots against the shield and the gun ---

TEST_F(Impact, ShieldFrom10To19AbsorbsExactlyOneShot) {
    for (int start : {10, 15, 19, 100}) {
        SCOPED_TRACE("shield " + std::to_string(start));
        ticles.clear();
        shield = start;
        life = 100;
        auto first = shotat(px + 2.5f, 34.5f, 0.3f);  // character 6 of the top shield row
        impact(*first, HIT_GUN);
        EXPECT_FALSE(alive(first));
        EXPECT_EQ(shield, start - 10);
        EXPECT_EQ(life, 100);
        auto second = shotat(px + 2.5f, 35.5f, 0.3f);
        impact(*second, HIT_GUN);
        EXPECT_EQ(life, start - 10 > 9 ? 100 : 90);
    }
}

TEST_F(Impact, ShieldHitRepaintsTheShieldAndThrowsDebris) {
    insession([&] {
        auto t = shotat(px + 2.5f, 34.5f, 0.3f);
        impact(*t, HIT_GUN);
    });
    EXPECT_EQ(slots_played(), std::vector<int>{7});
    EXPECT_EQ(shake, 4);
    EXPECT_EQ(flash[0], 109);
    EXPECT_EQ(gs::grid_row(33, px - 2, px + 9), "   ***** ***");
    EXPECT_EQ(gridch[px - 2][35], "*");
    // Four debris particles rising, each showing its direction of flight.
    auto debris = ticles.to_vector();
    ASSERT_EQ(debris.size(), 4u);
    for (const auto& d : debris) {
        const char* want = d->xd > 0.4f     ? "-"
                           : d->xd > 0.2f   ? "/"
                           : d->xd >= -0.2f ? "|"
                           : d->xd >= -0.4f ? "\\"
                                            : "-";
        EXPECT_EQ(d->ch, want) << "xd " << d->xd;
        EXPECT_LE(d->yd, 0.0f);
        EXPECT_EQ(d->col, 9);
        EXPECT_EQ(d->dmg, 0);
    }
}

// The shield's zone starts below row 33: a shot at 33.0 is not yet in it, one just below is.
TEST_F(Impact, ShieldZoneStartsBelowRow33) {
    for (auto [y, hit] : {std::pair{33.0f, false}, std::pair{33.01f, true}, std::pair{33.99f, true},
                          std::pair{34.0f, true}}) {
        SCOPED_TRACE("y " + std::to_string(y));
        ticles.clear();
        shield = 100;
        auto t = shotat(px + 2.5f, y, 0.3f);  // character 6 of the top shield row is solid
        impact(*t, HIT_GUN);
        EXPECT_EQ(alive(t), !hit);
        EXPECT_EQ(shield, hit ? 90 : 100);
    }
}

// The shield's four rows are repainted, each followed by one piece of debris that draws its
// sideways speed v and then its rising speed; v picks the character. The generator is followed
// through the repaint (three colour draws per painted character) to know each v exactly.
TEST_F(Impact, ShieldDebrisDrawsAndCharactersFollowTheGenerator) {
    auto debrisch = [](double v) {
        if (v > 0.4) return "-";
        if (v > 0.2) return "/";
        if (v >= -0.2) return "|";
        if (v >= -0.4) return "\\";
        return "-";
    };
    std::set<std::string> seen;
    for (int seed = 1; seed <= 250; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ticles.clear();
        shield = 100;
        auto t = shotat(px + 2.5f, 34.5f, 0.3f);
        kit::seed_random(seed);
        impact(*t, HIT_GUN);
        Lehmer model(seed);
        auto debris = ticles.to_vector();
        ASSERT_EQ(debris.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const std::string& art = txt[30 + i];
            model.skip(3 * int(art.size() - std::count(art.begin(), art.end(), '\xAF')));
            double v = model.real(-0.5, 0.5);
            float yd = static_cast<float>(model.real(-0.5, 0));
            EXPECT_EQ(debris[i]->xd, static_cast<float>(v)) << "debris " << i;
            EXPECT_EQ(debris[i]->yd, yd) << "debris " << i;
            EXPECT_EQ(debris[i]->ch, debrisch(v)) << "debris " << i << ", v " << v;
            seen.insert(std::string(debrisch(v)) + (v > 0.4 ? "+" : ""));
        }
    }
    EXPECT_EQ(seen.size(), 5u);  // "-" on both sides, "/", "|" and the backslash
}

TEST_F(Impact, ShotThroughAShieldGapOrOutsideTheZoneDoesNothing) {
    struct Case {
        float x, y;
    };
    for (Case c : {Case{px + 5.5f, 35.0f},  // character 9: no "*" in any shield row
                   Case{px + 2.5f, 33.0f},  // not below row 33
                   Case{px - 3.0f, 35.0f},  // the zone's left edge
                   Case{px + 12.0f, 35.0f}}) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y));
        auto t = shotat(c.x, c.y, 0.3f);
        impact(*t, HIT_GUN);
        EXPECT_TRUE(alive(t));
        EXPECT_EQ(shield, 100);
        EXPECT_EQ(life, 100);
        EXPECT_EQ(shake, 0);
    }
}

TEST_F(Impact, LifeHitWhileTheShieldIsDown) {
    shield = 9;
    setslots("AAAAA");
    insession([&] {
        auto t = shotat(px + 4.5f, 35.5f, 0.3f);
        impact(*t, HIT_GUN);
        EXPECT_FALSE(alive(t));
    });
    EXPECT_EQ(life, 90);
    EXPECT_EQ(shield, 9);
    EXPECT_EQ(gameover, 0);
    EXPECT_EQ(shake, 10);
    EXPECT_EQ(flash[0], 101);
    EXPECT_EQ(slots_played(), std::vector<int>{5});
    EXPECT_EQ(particles("*").size(), 21u);
    std::string s = slotstext();
    EXPECT_EQ(std::count(s.begin(), s.end(), '_'), 1);
    EXPECT_EQ(slots[4], "A");
}

TEST_F(Impact, GunZoneHasNoArtTest) {
    shield = 0;
    struct Case {
        float x, y;
        bool hit;
    };
    for (Case c :
         {Case{px - 0.9f, 34.1f, true}, Case{px + 9.9f, 36.0f, true}, Case{px - 1.0f, 35.0f, false},
          Case{px + 10.0f, 35.0f, false}, Case{px + 4.0f, 34.0f, false}}) {
        SCOPED_TRACE("x " + std::to_string(c.x) + " y " + std::to_string(c.y));
        life = 100;
        auto t = shotat(c.x, c.y, 0.3f);
        impact(*t, HIT_GUN);
        EXPECT_EQ(life, c.hit ? 90 : 100);
    }
}

TEST_F(Impact, LifeHitThatReachesZeroEndsTheGame) {
    shield = 0;
    for (auto [start, over] : {std::pair{10, 1}, std::pair{5, 1}, std::pair{11, 0}}) {
        SCOPED_TRACE("life " + std::to_string(start));
        life = start;
        gameover = 0;
        auto t = shotat(px + 4.5f, 35.5f, 0.3f);
        impact(*t, HIT_GUN);
        EXPECT_EQ(life, start - 10);
        EXPECT_EQ(gameover, over);
    }
}

TEST_F(Impact, LifeHitsEmptySlotsZeroToThreeButNeverSlotFour) {
    shield = 0;
    setslots("XRAAX");
    for (int i = 0; i < 60; ++i) {
        life = 100;
        auto t = shotat(px + 4.5f, 35.5f, 0.3f);
        impact(*t, HIT_GUN);
    }
    EXPECT_EQ(slotstext(), "____X");
}

// --- pickups ---

// A particle removed by its collision is still painted once more, at the place of the hit.
TEST_F(Impact, CollidingParticleIsPaintedOnceMoreWhereItHit) {
    struct Case {
        const char* what;
        float x, y, yd;
        std::string ch;
        int shield;
    };
    const Case cases[] = {
        {"shot hits a monster", 30.5f, 8.2f, -0.5f, "|", 100},
        {"shot hits the shield", px + 2.5f, 34.2f, 0.3f, "|", 100},
        {"shot hits the gun", px + 4.5f, 35.2f, 0.3f, "|", 0},
        {"pickup is caught", px + 4.0f, 34.2f, 0.2f, "P", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        monat(30, 5, kSolid, 50);
        addticle(c.x, c.y, 0, c.yd, c.ch, 1, 0.75f, 0.125f, 0, 10);
        auto t = ticles.to_vector().back();
        shield = c.shield;
        t->updt();
        EXPECT_FALSE(alive(t));
        int col = static_cast<int>(c.x) + 1, row = static_cast<int>(c.y + c.yd);
        EXPECT_EQ(gridch[col][row], c.ch);
        EXPECT_EQ(grida[col][row][0], 0.75f);
        EXPECT_EQ(grida[col][row][1], 0.125f);
        EXPECT_EQ(gridcol[col][row][0], 101);
        mons.clear();
        ticles.clear();
    }
}

// After its collision test a falling pickup rolls U(0, 9); above 5 it leaves a dot at its moved
// place, drifting by rndside() across and U(-0.03, 0.001) down, drawn in that order. Caught or
// not makes no difference.
TEST_F(Impact, PickupTrailRollsAfterTheCatch) {
    int dots = 0, none = 0;
    for (bool caught : {false, true}) {
        for (int seed = 50000017; seed < 50000017 * 21; seed += 50000017) {
            SCOPED_TRACE(std::string(caught ? "caught" : "falling") + ", seed " +
                         std::to_string(seed));
            ticles.clear();
            auto t = pickupat(caught ? px + 4.0f : px + 30.0f, 33.5f, "S");
            kit::seed_random(seed);
            t->updt();
            EXPECT_EQ(alive(t), !caught);
            Lehmer model(seed);
            bool dot = model.real(0, 9) > 5;
            auto trail = particles(".");
            ASSERT_EQ(trail.size(), dot ? 1u : 0u);
            (dot ? dots : none) += 1;
            if (!dot) continue;
            const Ticle& d = *trail[0];
            EXPECT_EQ(d.xd, static_cast<float>(model.real(-0.1, 0.1)));
            EXPECT_EQ(d.yd, static_cast<float>(model.real(-0.03, 0.001)));
            EXPECT_EQ(d.x, t->x);
            EXPECT_EQ(d.y, 33.7f);
            EXPECT_EQ(d.col, 4);
            EXPECT_EQ(d.a, 1.0f);
            EXPECT_EQ(d.ad, 0.01f);
            EXPECT_EQ(d.al, 0.01f);
            EXPECT_EQ(d.dmg, 0);
        }
    }
    EXPECT_GT(dots, 0);
    EXPECT_GT(none, 0);
}

TEST_F(Impact, PickupEffects) {
    struct Case {
        std::string ch;
        std::string slotsbefore, slotsafter;
        int ammo, dash, life, shield;  // after the catch; before: 10, 3, 20, 0
    };
    const Case cases[] = {
        {"P", "A____", "A____", 110, 3, 20, 0}, {"T", "A____", "A____", 10, 100, 20, 0},
        {"H", "A____", "A____", 10, 3, 100, 0}, {"S", "A____", "A____", 10, 3, 20, 100},
        {"A", "A____", "AA___", 10, 3, 20, 0},  {"R", "A_R__", "ARR__", 10, 3, 20, 0},
        {"X", "AXRA_", "AXRAX", 10, 3, 20, 0},  {"X", "ARXAR", "ARXAR", 10, 3, 20, 0},
        {".", "A____", "A____", 10, 3, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch + " into " + c.slotsbefore);
        ticles.clear();
        setslots(c.slotsbefore);
        ammo = 10, dash = 3, life = 20, shield = 0, score = 0;
        std::shared_ptr<Ticle> t;
        insession([&] {
            t = pickupat(px + 4.0f, 33.2f, c.ch);
            impact(*t, CATCH_PICKUP);
        });
        EXPECT_FALSE(alive(t));
        EXPECT_EQ(slotstext(), c.slotsafter);
        EXPECT_EQ(ammo, c.ammo);
        EXPECT_EQ(dash, c.dash);
        EXPECT_EQ(life, c.life);
        EXPECT_EQ(shield, c.shield);
        EXPECT_EQ(score, 100);
        EXPECT_EQ(slots_played(), std::vector<int>{3});
    }
}

TEST_F(Impact, PickupOutsideTheShieldZoneFallsOn) {
    for (auto [x, y] :
         {std::pair{px + 4.0f, 33.0f}, std::pair{px - 3.0f, 35.0f}, std::pair{px + 12.0f, 35.0f}}) {
        auto t = pickupat(x, y, "P");
        impact(*t, CATCH_PICKUP);
        EXPECT_TRUE(alive(t));
        EXPECT_EQ(ammo, 10);
        EXPECT_EQ(score, 0);
    }
}

}  // namespace
