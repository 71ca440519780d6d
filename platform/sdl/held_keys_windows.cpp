// Keys physically held, asked of Windows. As the focus comes back, SDL takes only the modifiers
// from the keyboard: an arrow key held in another window is not among the keys SDL reports down,
// and the keyboard's repeat then delivers it as a fresh press. The kit's key numbers are
// Windows' virtual-key codes.
#include <windows.h>

#include <bitset>

#include "sdl/sdl_backend.h"

namespace kit::detail {

std::bitset<256> keys_held_down(SDL_Window* /*window*/) {
    std::bitset<256> down;
    // The keys the kit names: Backspace to Delete, digits, letters, F1 to F12 and the left and
    // right Shift, Ctrl and Alt. Mouse buttons and the either-side modifiers are left out.
    auto ask = [&down](int from, int to) {
        for (int key = from; key <= to; ++key)
            if (GetAsyncKeyState(key) & 0x8000) down[key] = true;
    };
    ask(VK_BACK, VK_TAB);
    ask(VK_RETURN, VK_RETURN);
    ask(VK_ESCAPE, VK_ESCAPE);
    ask(VK_SPACE, VK_DOWN);
    ask(VK_INSERT, VK_DELETE);
    ask('0', '9');
    ask('A', 'Z');
    ask(VK_F1, VK_F12);
    ask(VK_LSHIFT, VK_RMENU);
    return down;
}

}  // namespace kit::detail
