// The program on Windows: its name, and the console's requests to end it (Ctrl+C, Ctrl+Break,
// the console window closing, logoff and shutdown). A program with a window is told of logoff
// and shutdown through its window instead (sdl/display_lost_windows.cpp).
#include <windows.h>

#include <string>

#include "backend.h"
#include "windows/windows_text.h"

namespace kit::backend {

namespace {

// Runs on a thread of its own that Windows starts. Ctrl+C and Ctrl+Break keep the code a shell
// gives an interrupted program. After the other events the process is ended as soon as this
// returns, so it waits for the program's own end (Windows allows some seconds before it ends
// the process regardless).
BOOL WINAPI note_end_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            detail::request_end(128 + 2);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            detail::request_end(0);
            Sleep(INFINITE);  // the program's exit ends this thread with the process
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

// The executable's file name without ".exe", as the program is called on other systems.
std::string program_name() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".exe") == 0)
        name.resize(name.size() - 4);
    return detail::utf8(name);
}

void catch_end_requests() {
    SetConsoleCtrlHandler(note_end_event, TRUE);
}

}  // namespace kit::backend
