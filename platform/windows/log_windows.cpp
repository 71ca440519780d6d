// The log a Windows program's messages go to, and the files it could not keep.
#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "windows/messages_windows.h"
#include "windows/windows_text.h"

namespace kit::detail {

namespace {

// Past this size at a start, the log becomes the old log and a new one begins: two files of
// about this size at most.
constexpr LONGLONG log_bound = 256 * 1024;

std::string log_file;
std::string unkept;

// Whether the standard error handle goes anywhere: a console, a pipe or a file.
bool stderr_read() {
    HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void start_log() {
    if (stderr_read()) return;
    const std::string program = backend::program_name();
    if (program.empty()) return;
    char* found = SDL_GetPrefPath(nullptr, program.c_str());
    if (!found) return;
    const std::string path = std::string(found) + program + ".log";
    SDL_free(found);
    const std::wstring name = wide(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data) &&
        (static_cast<LONGLONG>(data.nFileSizeHigh) << 32 | data.nFileSizeLow) > log_bound)
        MoveFileExW(name.c_str(), (name + L".old").c_str(), MOVEFILE_REPLACE_EXISTING);
    // The C library marks the stderr of a program started without one as having no file
    // (descriptor -2), which no reopening undoes: descriptor 2 is made the log's, and stderr
    // and the standard error handle are pointed at it.
    std::FILE* log = _wfopen(name.c_str(), L"ab");
    if (!log) return;
    const bool moved = _dup2(_fileno(log), 2) == 0;
    std::fclose(log);
    if (!moved) return;
#ifndef _UCRT
    if (_fileno(stderr) < 0) stderr->_file = 2;  // msvcrt's FILE has its descriptor in the open
#endif
    SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    log_file = path;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::fprintf(stderr, "-- %s started %04d-%02d-%02d %02d:%02d:%02d\n", program.c_str(),
                 now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
}

std::string log_path() {
    return log_file;
}

void note_unkept(const std::string& line) {
    if (unkept.empty()) unkept = line;
}

std::string first_unkept() {
    return unkept;
}

}  // namespace kit::detail
