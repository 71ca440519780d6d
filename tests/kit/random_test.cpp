// The Lehmer generator: its exact sequence from 4660, its real and integer forms, and seeding.
// Expected values were computed separately with exact rational arithmetic.
#include "kit/random.h"

#include <gtest/gtest.h>

#include <climits>

#include "lehmer.h"

namespace {

class Random : public testing::Test {
  protected:
    void SetUp() override { kit::seed_random(4660); }
};

TEST_F(Random, StepsFromTheInitialState) {
    EXPECT_EQ(kit::random_state(), 4660);
    kit::random_unit();
    EXPECT_EQ(kit::random_state(), 539475828);  // two steps: 224942860, 539475828
    kit::random_unit();
    EXPECT_EQ(kit::random_state(), 1951098782);
}

// The step's remainder is taken without a division; from the states where its product is largest
// or carries past 2^31 most often, the sequence must stay the one the division gives.
TEST_F(Random, StepsMatchTheDivisionFromEveryKindOfState) {
    for (int seed : {1, 2, 44488, 44489, 48271, 1 << 30, INT_MAX - 1, 1234567890}) {
        SCOPED_TRACE(seed);
        kit::seed_random(seed);
        Lehmer want(seed);
        for (int i = 0; i < 20000; ++i) {
            ASSERT_EQ(kit::random_unit(), want.real()) << "draw " << i;
            ASSERT_EQ(kit::random_state(), want.state()) << "draw " << i;
        }
    }
}

TEST_F(Random, RealFormTakesTwoSteps) {
    EXPECT_DOUBLE_EQ(kit::random_unit(), 0.4189887270692887);
    EXPECT_DOUBLE_EQ(kit::random_unit(), 0.21256311710331344);
    EXPECT_DOUBLE_EQ(kit::random_unit(), 0.694284713397524);
}

TEST_F(Random, RealBetweenBoundsInEitherOrder) {
    EXPECT_DOUBLE_EQ(kit::random_real(-5, 5), -5 + 0.4189887270692887 * 10);
    EXPECT_DOUBLE_EQ(kit::random_real(5, -5), -5 + 0.21256311710331344 * 10);
    EXPECT_DOUBLE_EQ(kit::random_real(2, 2), 2);
}

TEST_F(Random, IntegerIncludesBothBounds) {
    EXPECT_EQ(kit::random_int(1, 6), 3);
    EXPECT_EQ(kit::random_int(6, 1), 2);
    EXPECT_EQ(kit::random_int(1, 6), 5);
    EXPECT_EQ(kit::random_int(7, 7), 7);
    EXPECT_EQ(kit::random_int(-3, -3), -3);
}

TEST_F(Random, IntegerOverTheWholeRangeDoesNotOverflow) {
    EXPECT_EQ(kit::random_int(INT_MIN, INT_MAX), -347940768);
    for (int i = 0; i < 1000; ++i) {
        int v = kit::random_int(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
    }
}

TEST_F(Random, SeedKeeps31BitsAndTakes4660ForAStateThatNeverMoves) {
    struct Case {
        int seed, state;
    } cases[] = {
        {12345, 12345},
        {0, 4660},
        {-1, 4660},  // 0x7FFFFFFF after the mask: the modulus itself
        {INT_MAX, 4660},
        {INT_MIN, 4660},  // 0 after the mask
        {static_cast<int>(0x80000005u), 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        kit::seed_random(c.seed);
        EXPECT_EQ(kit::random_state(), c.state);
    }
    kit::seed_random(12345);
    kit::random_unit();
    EXPECT_EQ(kit::random_state(), 1558181227);
}

}  // namespace
