// Key states and hit counts, fed by the backends' key events.
#include "platform/keys.h"

#include <array>

#include "platform/core/backend.h"

namespace kit {

namespace {

std::array<bool, 256> held{};
std::array<int, 256> hits{};

bool valid(int code) {
    return code >= 1 && code <= 255;
}

}  // namespace

namespace detail {

void key_event(int code, bool down) {
    if (!valid(code)) return;
    // Only a change of state counts, so a press reported twice is still one press.
    if (down && !held[code]) ++hits[code];
    held[code] = down;
}

void reset_keys() {
    held.fill(false);
    hits.fill(0);
}

void keys_focus_changed() {
    reset_keys();
}

int take_lowest_hit() {
    for (int code = 1; code <= 255; ++code) {
        if (hits[code] > 0) {
            hits[code] = 0;
            return code;
        }
    }
    return 0;
}

}  // namespace detail

int key_hit(int code) {
    detail::pump_events();
    if (!valid(code)) return 0;
    int n = hits[code];
    hits[code] = 0;
    return n;
}

bool key_down(int code) {
    detail::pump_events();
    return valid(code) && held[code];
}

void flush_keys() {
    detail::pump_events();
    detail::reset_keys();
}

}  // namespace kit
