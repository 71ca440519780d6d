// The end of the player's session on Windows (logoff, shutdown, a restart for updates) runs the
// exit functions, so a score is kept: Windows asks each window whether the session may end, then
// tells it that it ends, and may end the process as soon as that message is answered. Those
// messages are sent straight to the window, past SDL's event queue, so a hook on this thread's
// window messages sees them. The end is requested as well, for the case that the process is left
// running: the program then ends at its next frame with nothing left to save.
#include <windows.h>

#include "backend.h"
#include "core/internal.h"
#include "sdl/sdl_backend.h"

namespace kit::detail {

namespace {

HHOOK hook = nullptr;

LRESULT CALLBACK see_message(int code, WPARAM wparam, LPARAM lparam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
    if (code == HC_ACTION && message->message == WM_ENDSESSION && message->wParam) {
        request_end(0);
        run_exit_functions();
    }
    return CallNextHookEx(hook, code, wparam, lparam);
}

}  // namespace

void watch_display() {
    if (!hook) hook = SetWindowsHookExW(WH_CALLWNDPROC, see_message, nullptr, GetCurrentThreadId());
}

bool display_lost() {
    return false;
}

}  // namespace kit::detail
