// Where a program keeps its files on Windows: in the player's roaming application data folder,
// %APPDATA%\program, for a copy the installer put there (marked by `installed_marker` beside it)
// wherever it is and whatever the folder's rights, so that an uninstall never takes a score with
// it; beside the program for a portable copy (a zip unpacked in the player's own folder) that
// may write there, else in the application data folder too.
#include <SDL2/SDL_error.h>
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "windows/messages_windows.h"
#include "windows/windows_text.h"

namespace kit {

namespace {

using detail::wide;

// Whether name can be written: an existing file opened for writing (and left as it is), or a
// new file made in its folder and gone again as it closes. Asking the file system itself is the
// one answer that holds on Windows, where access rights, a read-only medium and the redirection
// of old programs' writes all decide.
bool writable_file(const std::wstring& name) {
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return disk;
}

bool writable_folder(const std::wstring& folder, const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    const std::wstring probe =
        folder + L"\\" + name + L".probe." + std::to_wstring(GetCurrentProcessId());
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool is_file(const std::wstring& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string backend::kept_file_path(const std::string& name, const std::string& program) {
    const std::wstring here = wide(name);
    const bool installed = is_file(wide(std::string(".\\") + detail::installed_marker));
    if (!installed && !here.empty() &&
        ((is_file(here) && writable_file(here)) || writable_folder(L".", here)))
        return name;
    // SDL makes the folder when it is missing; the one it names is still asked, as a file can
    // stand in its place.
    std::string tried = installed ? "" : "the program's folder";
    if (char* found = SDL_GetPrefPath(nullptr, program.c_str())) {
        const std::string folder = found;  // with its closing backslash
        SDL_free(found);
        const std::wstring wide_folder = wide(folder.substr(0, folder.size() - 1));
        if ((is_file(wide(folder + name)) && writable_file(wide(folder + name))) ||
            writable_folder(wide_folder, here))
            return folder + name;
        tried += (tried.empty() ? "" : ", ") + folder;
    }
    if (tried.empty()) tried = "the application data folder";
    const std::string line = program + ": " + name +
                             " will not be kept: no folder for it may be written (tried " + tried +
                             ")";
    std::fprintf(stderr, "%s\n", line.c_str());
    detail::note_unkept(line);
    return name;
}

// The per-user application data folder (SDL makes the program's folder there).
std::string backend::settings_file_path(const std::string& program) {
    if (program.empty()) return "";
    char* found = SDL_GetPrefPath(nullptr, program.c_str());
    if (!found) {
        std::fprintf(stderr, "%s: the settings will not be kept: no folder for them: %s\n",
                     program.c_str(), SDL_GetError());
        return "";
    }
    const std::string folder = found;  // with its closing backslash
    SDL_free(found);
    return folder + "settings.txt";
}

}  // namespace kit
