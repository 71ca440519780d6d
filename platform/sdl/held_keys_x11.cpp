// Keys physically held, asked of the X server. As the focus comes back, SDL's X11 driver reads the
// keyboard but takes only the modifiers from it: an arrow key held in another window is not among
// the keys SDL reports down, and X's autorepeat then delivers it as a fresh press. libX11 is the
// one SDL has already loaded (nothing is linked for it); under any other video driver, or without
// it, the answer is empty.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

#include <bitset>
#include <cstring>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

using QueryKeymap = int (*)(Display*, char[32]);
using KeycodeToKeysym = KeySym (*)(Display*, KeyCode, int, int);

struct Symbol {
    KeySym keysym;
    int key;
};

// The keys the kit names that are not letters, digits or function keys, by keysym.
constexpr Symbol named[] = {
    {0xff08, 8},   {0xff09, 9},   {0xff0d, 13},  {0xff8d, 13},  {0xff1b, 27},  {0x0020, 32},
    {0xff55, 33},  {0xff56, 34},  {0xff57, 35},  {0xff50, 36},  {0xff51, 37},  {0xff52, 38},
    {0xff53, 39},  {0xff54, 40},  {0xff63, 45},  {0xffff, 46},  {0xffe1, 160}, {0xffe2, 161},
    {0xffe3, 162}, {0xffe4, 163}, {0xffe9, 164}, {0xffea, 165}, {0xfe03, 165},
};

int key_of(KeySym sym) {
    if (sym >= 'a' && sym <= 'z') return int('A' + (sym - 'a'));
    if (sym >= 'A' && sym <= 'Z') return int(sym);
    if (sym >= '0' && sym <= '9') return int(sym);
    if (sym >= 0xffbe && sym <= 0xffc9) return int(112 + (sym - 0xffbe));  // F1 .. F12
    for (const Symbol& s : named)
        if (s.keysym == sym) return s.key;
    return 0;
}

}  // namespace

std::bitset<256> keys_held_down(SDL_Window* window) {
    std::bitset<256> down;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return down;
    static void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!x11) return down;
    static auto query = reinterpret_cast<QueryKeymap>(dlsym(x11, "XQueryKeymap"));
    static auto keysym = reinterpret_cast<KeycodeToKeysym>(dlsym(x11, "XkbKeycodeToKeysym"));
    if (!query || !keysym) return down;
    char keys[32];
    std::memset(keys, 0, sizeof keys);
    query(info.info.x11.display, keys);
    for (int code = 8; code < 256; ++code) {
        if (!(keys[code / 8] & (1 << (code % 8)))) continue;
        if (int key = key_of(keysym(info.info.x11.display, KeyCode(code), 0, 0))) down[key] = true;
    }
    return down;
}

}  // namespace kit::detail
