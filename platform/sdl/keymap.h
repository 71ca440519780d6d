// SDL key events to the kit's Windows virtual-key numbers.
#pragma once
#ifndef KIT_INTERNAL
#error "sdl/keymap.h belongs to the kit"
#endif
#include <SDL2/SDL_keyboard.h>

namespace kit::detail {

// The virtual-key number 1..255 of a key, 0 for keys without one. Letters and digits follow the
// keyboard layout where it gives them, else their position on a US keyboard; the rest are taken
// by position.
int virtual_key(SDL_Keycode sym, SDL_Scancode scancode);

}  // namespace kit::detail
