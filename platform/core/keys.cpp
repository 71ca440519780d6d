// Key states and hit counts, fed by the backends' key events.
#include "kit/keys.h"

#include <array>
#include <bitset>

#include "backend.h"
#include "core/internal.h"
#include "core/replay.h"
#include "kit/replay.h"

namespace kit {

namespace {

using detail::WindowKey;

std::array<bool, 256> held{};
std::array<int, 256> hits{};
// Keys the kit keeps for the window (F10, F11, Alt+Enter, its own F-keys) and those the desktop
// takes (Alt, Alt+Tab, the Windows and menu keys, PrtScn, media keys): swallowed from press to
// release.
std::bitset<256> kept;
// Keys that were already down when the focus came back: ignored until they are released.
std::bitset<256> stale;

// Game controllers: what each button and stick direction (left, right, up, down) is mapped to,
// and which are down now.
std::array<int, PAD_BUTTONS> pad_keys{};
std::array<int, 4> stick_keys{};
std::bitset<PAD_BUTTONS> pad_down;
std::bitset<4> stick_down;
// Stick positions, as parts of full deflection, at which a direction is pressed and released.
constexpr double kStickPress = 0.5;
constexpr double kDeadZone = 1.0 / 3;

bool valid(int code) {
    return code >= 1 && code <= 255;
}

void clear_states() {
    held.fill(false);
    hits.fill(0);
}

// A change the game can see: a press counts as a hit, and only a change of state counts, so a
// press reported twice is still one press.
void change_key(int code, bool down) {
    if (down == held[code]) return;
    if (down) ++hits[code];
    held[code] = down;
    detail::replay_key_changed(code, down);
}

// The keys the pads hold now; a key mapped to several buttons is down while any of them is.
std::bitset<256> pad_held() {
    std::bitset<256> held_keys;
    for (int b = 0; b < PAD_BUTTONS; ++b)
        if (pad_down[b]) held_keys[pad_keys[b]] = true;
    for (int d = 0; d < 4; ++d)
        if (stick_down[d]) held_keys[stick_keys[d]] = true;
    held_keys[0] = false;
    return held_keys;
}

// Hands the keys whose pad state changed since before to key_event.
void pad_keys_changed(const std::bitset<256>& before) {
    const std::bitset<256> now = pad_held();
    for (int code = 1; code <= 255; ++code)
        if (now[code] != before[code]) detail::key_event(code, now[code]);
}

bool stick_direction(bool was_down, double toward) {
    return was_down ? toward > kDeadZone : toward >= kStickPress;
}

// Alt itself never reaches the game: it is down while the kit keeps it, or while it is ignored
// after the focus came back with it held.
bool alt_down() {
    return kept[KEY_LALT] || kept[KEY_RALT] || stale[KEY_LALT] || stale[KEY_RALT];
}

// Keys the desktop acts on, which a game must never see.
bool desktop_key(int code) {
    constexpr int kPrintScreen = 44, kLeftWindows = 91, kMenu = 93;
    // Browser, volume, media and launch keys.
    constexpr int kFirstMedia = 166, kLastMedia = 183;
    if (code == KEY_LALT || code == KEY_RALT || code == kPrintScreen) return true;
    if (code >= kLeftWindows && code <= kMenu) return true;
    if (code >= kFirstMedia && code <= kLastMedia) return true;
    return code == KEY_TAB && alt_down();
}

struct Command {
    int code;
    WindowKey key;
};

constexpr Command kCommands[] = {
    {KEY_F6, WindowKey::Calm},        {KEY_F7, WindowKey::Quieter},
    {KEY_F8, WindowKey::Louder},      {KEY_F9, WindowKey::Mute},
    {KEY_F10, WindowKey::NextSize},   {KEY_F11, WindowKey::Fullscreen},
    {KEY_F12, WindowKey::Screenshot},
};

WindowKey window_key(int code) {
    if (code == KEY_ENTER && alt_down()) return WindowKey::Fullscreen;
    for (const Command& c : kCommands)
        if (c.code == code) return c.key;
    return WindowKey::None;
}

}  // namespace

namespace detail {

WindowKey key_event(int code, bool down) {
    if (!valid(code)) return WindowKey::None;
    // While a replay plays, the game's keys come from it; the player's steer the replay, and the
    // kit's own keys stay the kit's.
    if (replay_playing()) {
        WindowKey command = down ? window_key(code) : WindowKey::None;
        if (command == WindowKey::None) replay_watch_key(code, down);
        return command;
    }
    if (stale[code] || kept[code]) {
        if (!down) stale[code] = kept[code] = false;
        return WindowKey::None;
    }
    if (down && !held[code]) {
        WindowKey command = window_key(code);
        if (command != WindowKey::None || desktop_key(code)) {
            kept[code] = true;
            return command;
        }
    }
    change_key(code, down);
    return WindowKey::None;
}

void pad_button_event(int button, bool down) {
    if (button < 0 || button >= PAD_BUTTONS) return;
    const std::bitset<256> before = pad_held();
    pad_down[button] = down;
    pad_keys_changed(before);
}

void pad_stick_event(double x, double y) {
    const std::bitset<256> before = pad_held();
    const double toward[4] = {-x, x, -y, y};
    for (int d = 0; d < 4; ++d) stick_down[d] = stick_direction(stick_down[d], toward[d]);
    pad_keys_changed(before);
}

void reset_keys() {
    clear_states();
    kept.reset();
    stale.reset();
    pad_keys.fill(0);
    stick_keys.fill(0);
    pad_down.reset();
    stick_down.reset();
}

void keys_focus_changed(const std::bitset<256>& down_now) {
    if (replay_playing()) {
        replay_watch_key(KEY_RIGHT, false);
        return;
    }
    clear_states();
    replay_key_changed(0, false);
    kept.reset();
    // A window system reports keys held while the focus returns as fresh presses; a key held
    // through the change (Ctrl, say) must not fire again until it is pressed anew.
    stale = down_now | pad_held();
    stale[0] = false;
}

void apply_key_change(int code, bool down) {
    if (code == 0) {
        clear_states();
    } else if (valid(code) && down != held[code]) {
        if (down) ++hits[code];
        held[code] = down;
    }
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

void map_pad_button(PadButton button, int key) {
    const int b = static_cast<int>(button);
    if (b < 0 || b >= PAD_BUTTONS) return;
    pad_keys[b] = valid(key) ? key : 0;
}

void map_pad_stick(int left, int right, int up, int down) {
    int i = 0;
    for (int key : {left, right, up, down}) stick_keys[i++] = valid(key) ? key : 0;
}

int key_hit(int code) {
    backend::read_events();
    detail::replay_input_point();
    if (!valid(code)) return 0;
    int n = hits[code];
    hits[code] = 0;
    return n;
}

bool key_down(int code) {
    backend::read_events();
    detail::replay_input_point();
    return valid(code) && held[code];
}

void flush_keys() {
    backend::read_events();
    detail::replay_input_point();
    clear_states();
}

int wait_key() {
    flush_keys();
    // A replay holds the keys that ended the wait: no time passes.
    if (replay_playing()) {
        detail::replay_input_point();
        int code = detail::take_lowest_hit();
        detail::replay_wait_over(code);
        return code;
    }
    while (true) {
        if (int code = detail::take_lowest_hit()) {
            detail::replay_input_point();  // what the wait brought counts from here
            return code;
        }
        // A note (the volume, a screenshot's file) shows over the waiting picture its second.
        if (detail::note_showing())
            detail::present_waiting_note();
        else if (!backend::wait_for_events())
            return 0;
        detail::end_if_requested();
    }
}

}  // namespace kit
