// The frame schedule: 16, 17, 17 ms slots from the start, no drift, restart after a late frame.
#include <gtest/gtest.h>

#include <vector>

#include "core/pacer.h"

namespace {

using kit::detail::Pacer;

// Presents made as soon as possible: each waits until its slot.
std::vector<int64_t> slots(Pacer& pacer, int64_t now, int count) {
    std::vector<int64_t> out;
    for (int i = 0; i < count; ++i) out.push_back(now = pacer.next_slot(now));
    return out;
}

TEST(Pacing, SlotsAre16And17And17FromTheStart) {
    Pacer pacer(1);
    pacer.start(1000);
    EXPECT_EQ(slots(pacer, 1000, 7),
              (std::vector<int64_t>{1016, 1033, 1050, 1066, 1083, 1100, 1116}));
}

TEST(Pacing, SixtyFramesASecondWithoutDriftOverLongRuns) {
    Pacer pacer(1000000);  // nanoseconds
    pacer.start(0);
    int64_t now = 0;
    for (int frame = 1; frame <= 3600 * 10; ++frame) {
        // Work of varying length, always finished before the slot.
        now = pacer.next_slot(now + (frame % 7) * 1000000);
        if (frame % 3600 == 0) {
            ASSERT_EQ(now, int64_t(frame / 60) * 1000000000) << frame;
        }
    }
}

TEST(Pacing, LateFrameRestartsFromItsPresentWithoutCatchUp) {
    Pacer pacer(1);
    pacer.start(0);
    EXPECT_EQ(pacer.next_slot(0), 16);
    EXPECT_EQ(pacer.next_slot(40), 40);  // due at 33, 7 ms late: presented at once
    EXPECT_EQ(pacer.next_slot(41), 56);  // the schedule counts 16, 17, 17 from 40
    EXPECT_EQ(pacer.next_slot(56), 73);
    EXPECT_EQ(pacer.next_slot(73), 90);
    EXPECT_EQ(pacer.next_slot(90), 106);
}

TEST(Pacing, LessThanAMillisecondPastTheSlotIsStillOnTime) {
    Pacer pacer(1000);  // microseconds
    pacer.start(0);
    EXPECT_EQ(pacer.next_slot(16999), 16999);  // 0.999 ms after the slot at 16 ms: no sleep
    EXPECT_EQ(pacer.due(), 33000);             // and the schedule holds
    EXPECT_EQ(pacer.next_slot(34000), 34000);  // a full millisecond late restarts it
    EXPECT_EQ(pacer.due(), 50000);
}

}  // namespace
