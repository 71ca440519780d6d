// The window's icon on Windows: the program's own icon resource, at the sizes Windows draws in
// the title bar and the task switcher, so each is drawn from its own image rather than shrunk
// from one. A program without the resource (the kit's tests) keeps the icon the kit hands SDL.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <windows.h>

#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

constexpr int kIconResource = 1;  // the first ICON in the program's resources

// Loaded once; they live as long as the program, as the window may be reopened.
HICON small_icon = nullptr, big_icon = nullptr;

HICON load_icon(int metric_w, int metric_h) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource),
                                         IMAGE_ICON, GetSystemMetrics(metric_w),
                                         GetSystemMetrics(metric_h), LR_DEFAULTCOLOR));
}

}  // namespace

bool own_window_icon(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WINDOWS) return false;
    if (!small_icon) small_icon = load_icon(SM_CXSMICON, SM_CYSMICON);
    if (!big_icon) big_icon = load_icon(SM_CXICON, SM_CYICON);
    if (!small_icon || !big_icon) return false;
    HWND hwnd = info.info.win.window;
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon));
    return true;
}

}  // namespace kit::detail
