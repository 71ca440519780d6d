// Game controllers through the browser's Gamepad API. It has no events for buttons, so the pads
// are read at every present and key wait; pads in the browser's standard layout are merged into
// one (several act as one), their buttons and left stick handed to the kit as pad events.
#include <emscripten/html5.h>

#include <bitset>
#include <cmath>

#include "backend.h"
#include "kit/keys.h"
#include "web/web_backend.h"

namespace kit::detail {

namespace {

// The standard layout's button numbers, in the order of kit::PadButton.
constexpr int kStandard[PAD_BUTTONS] = {0, 1, 2, 3, 8, 9, 4, 5, 6, 7, 12, 13, 14, 15};

std::bitset<PAD_BUTTONS> was_down;
double was_x = 0, was_y = 0;

bool pressed(const EmscriptenGamepadEvent& pad, int b) {
    const int index = kStandard[b];
    if (index >= pad.numButtons) return false;
    // The triggers are analogue; the browser calls them pressed at its own small threshold.
    const bool trigger = b == int(PadButton::LeftTrigger) || b == int(PadButton::RightTrigger);
    return trigger ? pad.analogButton[index] >= 0.5 : pad.digitalButton[index];
}

}  // namespace

void web_poll_gamepads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    std::bitset<PAD_BUTTONS> down;
    double x = 0, y = 0;  // the stick pushed furthest
    for (int i = 0, n = emscripten_get_num_gamepads(); i < n; ++i) {
        EmscriptenGamepadEvent pad;
        if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
            continue;
        for (int b = 0; b < PAD_BUTTONS; ++b)
            if (pressed(pad, b)) down[b] = true;
        if (pad.numAxes >= 2 && std::hypot(pad.axis[0], pad.axis[1]) > std::hypot(x, y)) {
            x = pad.axis[0];
            y = pad.axis[1];
        }
    }
    for (int b = 0; b < PAD_BUTTONS; ++b)
        if (down[b] != was_down[b]) pad_button_event(b, down[b]);
    if (x != was_x || y != was_y) pad_stick_event(x, y);
    was_down = down;
    was_x = x;
    was_y = y;
}

}  // namespace kit::detail
