// The frame schedule of present(): slots 16, 17, 17 ms apart (60 a second), anchored to the time
// the window opened so that no rounding error accumulates. A frame that is late restarts the
// schedule from its own present, with no catch-up. Times are in units of unit_per_ms per ms.
#pragma once
#ifndef KIT_INTERNAL
#error "core/pacer.h belongs to the kit; games include the headers in kit/"
#endif
#include <cstdint>

namespace kit::detail {

class Pacer {
  public:
    explicit Pacer(int64_t units_per_ms) : unit_(units_per_ms) {}

    void start(int64_t now);  // the schedule begins: the first slot is due 16 ms later

    // Called at a present made at time now: returns the time to wait until (now itself when the
    // frame is late) and moves on to the next slot. Less than 1 ms past the due time is on time,
    // as the schedule counts whole milliseconds; from 1 ms on the frame is late.
    int64_t next_slot(int64_t now);

    int64_t due() const;  // when the next slot is due

  private:
    int64_t unit_;
    int64_t anchor_ = 0;  // time of the window opening or of the last restart
    int64_t slot_ = 0;    // slots passed since the anchor
};

}  // namespace kit::detail
