// The kit's main(): the command line is read (core/command_line.h), the program's own folder
// becomes the working directory, the sound starts, and the game runs, or a replay plays in its
// stead; returning from the game ends the program like end_program. A run as the present path's
// probe (present_choice_x11.cpp) only answers it, and --help and --version only print.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_hints.h>
#include <SDL2/SDL_stdinc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backend.h"
#include "core/command_line.h"
#include "core/replay.h"
#include "kit/app.h"
#include "sdl/sdl_backend.h"
#ifdef _WIN32
#include <windows.h>
// After windows.h, whose types it takes.
#include <shellapi.h>

#include "windows/messages_windows.h"
#include "windows/windows_text.h"

namespace {

// The arguments as UTF-8, whatever the code page main()'s own are in.
std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide_args) return args;
    for (int i = 1; i < count; ++i) args.push_back(kit::detail::utf8(wide_args[i]));
    LocalFree(wide_args);
    return args;
}

// path against the folder the program was started from.
std::string absolute(const std::string& path) {
    const std::wstring name = kit::detail::wide(path);
    const DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (name.empty() || n == 0) return path;
    std::wstring full(n, L'\0');
    const DWORD written = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return path;
    full.resize(written);
    return kit::detail::utf8(full);
}

// Whether a standard handle goes anywhere: a console, a pipe or a file.
bool handle_goes_somewhere(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// The program has no console of its own: text for stdout or stderr goes where that handle goes,
// else to the console of the program that started it (a terminal's), else into a message box.
void say(const std::string& text, bool error) {
    const DWORD which = error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    std::FILE* stream = error ? stderr : stdout;
    if (!handle_goes_somewhere(which)) {
        const bool attached =
            AttachConsole(ATTACH_PARENT_PROCESS) || GetLastError() == ERROR_ACCESS_DENIED;
        if (!attached || !std::freopen("CONOUT$", "w", stream)) {
            const std::string title = kit::backend::program_name();
            MessageBoxW(nullptr, kit::detail::wide(text).c_str(), kit::detail::wide(title).c_str(),
                        MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
            return;
        }
    }
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

}  // namespace
#else
#include <filesystem>
#include <system_error>

namespace {

std::vector<std::string> arguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

// path against the folder the program was started from.
std::string absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error || path.empty() ? path : full.string();
}

void say(const std::string& text, bool error) {
    std::FILE* stream = error ? stderr : stdout;
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

}  // namespace
#endif

namespace {

// The folder of the executable itself, whatever the folder the program was started from.
void enter_program_folder() {
    char* found = SDL_GetBasePath();
    if (!found) return;
    const std::string folder = found;
    SDL_free(found);
    if (!kit::detail::enter_folder(folder))
        std::fprintf(stderr, "cannot enter %s\n", folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    kit::detail::answer_gl_probe_if_asked(argc, argv);
    using kit::detail::CommandLine;
    const CommandLine line = kit::detail::read_command_line(arguments(argc, argv));
    if (line.act == CommandLine::Act::Tell || line.act == CommandLine::Act::Refuse) {
        say(line.text, line.act == CommandLine::Act::Refuse);
        return line.act == CommandLine::Act::Tell ? 0 : 2;
    }
    if (line.act == CommandLine::Act::Watch) {
        // "last" and "best" are the game's kept replays, which the kit finds; a file is named
        // from the folder the program was started in, which is left just below.
        const bool kept = line.replay == "last" || line.replay == "best";
        kit::detail::play_replay(kept ? line.replay : absolute(line.replay),
                                 kit::detail::ReplayShow::Window);
    }
#ifdef _WIN32
    kit::detail::start_log();  // no console: the messages would be lost
#endif
    enter_program_folder();
    // SDL would turn Ctrl+C into a close request, which the games ignore: keep the default.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    kit::detail::start_sound(true);
    kit::detail::keep_comfort_settings();
    game_main();
    kit::end_program();
}
