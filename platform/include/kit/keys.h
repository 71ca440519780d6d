// Keyboard polling by Windows virtual-key numbers (Shift and Ctrl split into left and right), and
// game controllers acting as keys.
#pragma once

namespace kit {

enum Key {
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_PAGEUP = 33,
    KEY_PAGEDOWN = 34,
    KEY_END = 35,
    KEY_HOME = 36,
    KEY_LEFT = 37,
    KEY_UP = 38,
    KEY_RIGHT = 39,
    KEY_DOWN = 40,
    KEY_INSERT = 45,
    KEY_DELETE = 46,
    KEY_0 = 48,
    KEY_A = 65,
    KEY_P = 80,
    KEY_W = 87,
    KEY_Z = 90,
    KEY_F1 = 112,
    KEY_F6 = 117,
    KEY_F7 = 118,
    KEY_F8 = 119,
    KEY_F9 = 120,
    KEY_F10 = 121,
    KEY_F11 = 122,
    KEY_F12 = 123,
    KEY_LSHIFT = 160,
    KEY_RSHIFT = 161,
    KEY_LCONTROL = 162,
    KEY_RCONTROL = 163,
    KEY_LALT = 164,
    KEY_RALT = 165
};

int key_hit(int code);    // presses since the last key_hit of this key (or flush); resets the count
bool key_down(int code);  // down at this moment
void flush_keys();        // clears every state and count
int wait_key();           // flushes, then sleeps until a key 1..255 is hit; the lowest such code

// A game controller's buttons, as on the common pad: A, B, X, Y the four on the right (A the
// lowest), Back and Start the two in the middle, the shoulder buttons, the triggers (pressed past
// half way) and the D-pad. Any pad that is plugged in plays; several act as one.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    LeftTrigger,
    RightTrigger,
    Up,
    Down,
    Left,
    Right
};
constexpr int PAD_BUTTONS = 14;

// Called at start-up: from then on the button is that key, held, hit, flushed and cleared with
// the focus exactly as the key is (0 maps it to nothing, as every button is at first).
void map_pad_button(PadButton button, int key);
// The left stick as four keys (0: that direction does nothing). A direction is pressed once the
// stick is past half way and released once it is back within the dead zone, a third of the way
// from the centre, so a stick resting near half way does not flicker.
void map_pad_stick(int left, int right, int up, int down);

}  // namespace kit
