// Where a program keeps its files on Windows: beside the program when it may write there (a
// portable copy unpacked in the player's own folder), else in the player's roaming application
// data folder, %APPDATA%\program (a copy installed under Program Files, which only an
// administrator may write).
#include <SDL2/SDL_error.h>
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "backend.h"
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
    if (!here.empty() && ((is_file(here) && writable_file(here)) || writable_folder(L".", here)))
        return name;
    // SDL makes the folder when it is missing; the one it names is still asked, as a file can
    // stand in its place.
    std::string tried = "the program's folder";
    if (char* found = SDL_GetPrefPath(nullptr, program.c_str())) {
        const std::string folder = found;  // with its closing backslash
        SDL_free(found);
        const std::wstring wide_folder = wide(folder.substr(0, folder.size() - 1));
        if ((is_file(wide(folder + name)) && writable_file(wide(folder + name))) ||
            writable_folder(wide_folder, here))
            return folder + name;
        tried += ", " + folder;
    }
    std::fprintf(stderr, "%s: %s will not be kept: no folder for it may be written (tried %s)\n",
                 program.c_str(), name.c_str(), tried.c_str());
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
