// Keyboard polling by Windows virtual-key numbers (Shift and Ctrl split into left and right).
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
    KEY_F10 = 121,
    KEY_F11 = 122,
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

}  // namespace kit
