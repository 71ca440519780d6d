// Key states and hit counts, fed by the backends' key events.
#include "kit/keys.h"

#include <array>
#include <bitset>

#include "backend.h"
#include "core/internal.h"

namespace kit {

namespace {

using detail::WindowKey;

std::array<bool, 256> held{};
std::array<int, 256> hits{};
// Keys the kit keeps for the window (F10, F11, Alt+Enter): swallowed from press to release.
std::bitset<256> kept;
// Keys that were already down when the focus came back: ignored until they are released.
std::bitset<256> stale;

bool valid(int code) {
    return code >= 1 && code <= 255;
}

void clear_states() {
    held.fill(false);
    hits.fill(0);
}

WindowKey window_key(int code) {
    if (code == KEY_F11) return WindowKey::Fullscreen;
    if (code == KEY_ENTER && (held[KEY_LALT] || held[KEY_RALT])) return WindowKey::Fullscreen;
    if (code == KEY_F10) return WindowKey::NextSize;
    return WindowKey::None;
}

}  // namespace

namespace detail {

WindowKey key_event(int code, bool down) {
    if (!valid(code)) return WindowKey::None;
    if (stale[code] || kept[code]) {
        if (!down) stale[code] = kept[code] = false;
        return WindowKey::None;
    }
    if (down && !held[code]) {
        WindowKey command = window_key(code);
        if (command != WindowKey::None) {
            kept[code] = true;
            return command;
        }
    }
    // Only a change of state counts, so a press reported twice is still one press.
    if (down && !held[code]) ++hits[code];
    held[code] = down;
    return WindowKey::None;
}

void reset_keys() {
    clear_states();
    kept.reset();
    stale.reset();
}

void keys_focus_changed(const std::bitset<256>& down_now) {
    clear_states();
    kept.reset();
    // A window system reports keys held while the focus returns as fresh presses; a key held
    // through the change (Ctrl, say) must not fire again until it is pressed anew.
    stale = down_now;
    stale[0] = false;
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
    backend::read_events();
    if (!valid(code)) return 0;
    int n = hits[code];
    hits[code] = 0;
    return n;
}

bool key_down(int code) {
    backend::read_events();
    return valid(code) && held[code];
}

void flush_keys() {
    backend::read_events();
    clear_states();
}

int wait_key() {
    flush_keys();
    while (true) {
        if (int code = detail::take_lowest_hit()) return code;
        if (!backend::wait_for_events()) return 0;
        detail::end_if_requested();
    }
}

}  // namespace kit
