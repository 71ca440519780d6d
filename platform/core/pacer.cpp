// The 16, 17, 17 ms frame schedule.
#include "core/pacer.h"

namespace kit::detail {

namespace {

// Milliseconds from the anchor to slot k: floor(k * 50 / 3) gives 16, 33, 50, 66, ...
int64_t slot_offset_ms(int64_t k) {
    return k * 50 / 3;
}

}  // namespace

void Pacer::start(int64_t now) {
    anchor_ = now;
    slot_ = 0;
}

int64_t Pacer::due() const {
    return anchor_ + slot_offset_ms(slot_ + 1) * unit_;
}

int64_t Pacer::next_slot(int64_t now) {
    int64_t due_time = due();
    if (now - due_time >= unit_) {
        start(now);
        return now;
    }
    ++slot_;
    // Keep the slot count small; the schedule is unchanged by moving the anchor by whole cycles.
    if (slot_ == 3000) {
        anchor_ += 50000 * unit_;
        slot_ = 0;
    }
    return due_time > now ? due_time : now;
}

}  // namespace kit::detail
