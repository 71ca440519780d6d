// Files with Windows' own calls: opening a file to read only when it is a file on a disk, saving
// a file whole, and locking a folder around an update. Paths are UTF-8 in the kit and wide here.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

#include "backend.h"
#include "core/file_error.h"
#include "kit/kept_files.h"
#include "kit/stream.h"
#include "windows/messages_windows.h"
#include "windows/windows_text.h"

namespace kit {

namespace {

using detail::set_error;
using detail::wide;
using detail::windows_error_words;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The folder part of path (either slash): "." for a bare name.
std::wstring folder_of(const std::wstring& path) {
    size_t slash = path.find_last_of(L"/\\");
    if (slash == std::wstring::npos) return L".";
    return slash == 0 || (slash == 2 && path[1] == L':') ? path.substr(0, slash + 1)
                                                         : path.substr(0, slash);
}

std::wstring base_name(const std::wstring& path) {
    size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

void say_not_saved(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "not saving %s: %s\n", path.c_str(), why.c_str());
    detail::note_unkept("not saving " + path + ": " + why);
}

bool write_all(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

// A file on a disk, not a console, pipe, printer port or other device behind a DOS name.
bool on_disk(HANDLE file) {
    return GetFileType(file) == FILE_TYPE_DISK;
}

// The process id in what follows "<name>.tmp." in a temporary file's name ("<pid>.<count>"),
// or 0 when the rest is not of that shape.
DWORD temporary_pid(const std::wstring& rest) {
    size_t dot = rest.find(L'.');
    if (dot == 0 || dot == std::wstring::npos || dot > 9 || dot + 1 == rest.size()) return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dot && (rest[i] < L'0' || rest[i] > L'9')) return 0;
    return static_cast<DWORD>(std::stoul(rest.substr(0, dot)));
}

bool process_running(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's, running
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

// Removes the temporary files of target that saves killed before their rename left behind: the
// process named in one is gone and it has not been written for a minute (as on POSIX: a save
// takes well under a minute, and a process id alone may be another machine's).
void remove_left_temporaries(const std::wstring& target) {
    const std::wstring folder = folder_of(target);
    const std::wstring prefix = base_name(target) + L".tmp.";
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\" + prefix + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    FILETIME now_time;
    GetSystemTimeAsFileTime(&now_time);
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const uint64_t minute = 60ull * 10000000;  // in 100 ns
    do {
        const std::wstring name = entry.cFileName;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const DWORD pid = temporary_pid(name.substr(prefix.size()));
        if (pid == 0 || pid == GetCurrentProcessId() || process_running(pid)) continue;
        if (ticks(now_time) - ticks(entry.ftLastWriteTime) < minute) continue;
        DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// Moves temp over target in one step. A file someone holds open (a virus scanner, the search
// indexer, a backup) refuses it for a moment; that is waited out for a second.
bool move_over(const std::wstring& temp, const std::wstring& target, DWORD* error) {
    for (int tries = 0;; ++tries) {
        if (MoveFileExW(temp.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        *error = GetLastError();
        if ((*error != ERROR_ACCESS_DENIED && *error != ERROR_SHARING_VIOLATION) || tries == 20)
            return false;
        Sleep(50);
    }
}

// Writes bytes to a new temporary file beside target, flushes it to the disk and moves it over
// target. *error says why when it could not.
bool replace_file(const std::wstring& target, const std::string& bytes, std::string* error) {
    static unsigned counter = 0;
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L".tmp." + std::to_wstring(GetCurrentProcessId()) + L"." +
               std::to_wstring(++counter);
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS) {
            *error =
                "no temporary file can be made beside it: " + windows_error_words(GetLastError());
            return false;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        *error = "no free temporary name beside it";
        return false;
    }
    bool ok = write_all(file, bytes);
    if (!ok)
        *error = "the temporary file cannot be written: " + windows_error_words(GetLastError());
    if (ok && !FlushFileBuffers(file)) {
        *error = "the temporary file cannot be flushed: " + windows_error_words(GetLastError());
        ok = false;
    }
    CloseHandle(file);
    DWORD move_error = 0;
    if (ok && !move_over(temp, target, &move_error)) {
        *error = "the new file cannot take the old one's place: " + windows_error_words(move_error);
        ok = false;
    }
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

// Overwrites an existing file from its start in one write and cuts it to the new length: the
// save of a small file where no replacement can be made beside it (a folder the player may not
// write, a full disk). A write of one sector or less lands whole.
bool overwrite_in_place(const std::wstring& target, const std::string& bytes) {
    if (bytes.size() > in_place_save_limit) return false;
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Cut after writing: a save stopped in between leaves the new bytes ahead of old ones.
    bool ok = on_disk(file) &&
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && SetEndOfFile(file) && FlushFileBuffers(file);
    CloseHandle(file);
    return ok;
}

}  // namespace

std::string backend::shown_path(const std::string& path) {
    std::string shown = path;
    std::replace(shown.begin(), shown.end(), '/', '\\');
    return shown;
}

// A folder, or a device behind a DOS name (CON, NUL, COM1) or a pipe, in the file's place is seen
// before anything is read and refused.
std::FILE* backend::open_regular_file(const std::string& path, int64_t start, int64_t* size,
                                      FileError* why) {
    const std::wstring name = wide(path);
    HANDLE file = name.empty() ? INVALID_HANDLE_VALUE
                               : CreateFileW(name.c_str(), GENERIC_READ, share_all, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = name.empty() ? ERROR_INVALID_NAME : GetLastError();
        const DWORD attributes =
            name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(name.c_str());
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            set_error(why, FileError::Kind::Missing, "missing");
        else if (attributes != INVALID_FILE_ATTRIBUTES &&
                 (attributes & FILE_ATTRIBUTE_DIRECTORY))  // a folder cannot be opened so
            set_error(why, FileError::Kind::NotRegular, "not a regular file");
        else
            set_error(why, FileError::Kind::Unreadable, windows_error_words(error));
        return nullptr;
    }
    LARGE_INTEGER length{};
    if (!on_disk(file)) {
        set_error(why, FileError::Kind::NotRegular, "not a regular file");
    } else if (!GetFileSizeEx(file, &length)) {
        set_error(why, FileError::Kind::Unreadable, windows_error_words(GetLastError()));
    } else if (start < 0 && length.QuadPart > max_read_size) {
        set_error(why, FileError::Kind::TooLarge, "too large");
    } else {
        // The C library's stream over the handle; closing it closes the handle.
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
        std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "rb");
        if (stream) {
            *size = static_cast<int64_t>(length.QuadPart);
            if (start >= 0) *size = std::min(*size, start);
            set_error(why, FileError::Kind::None, "");
            return stream;
        }
        set_error(why, FileError::Kind::Unreadable, "cannot be read as a stream");
        if (fd >= 0) {
            _close(fd);
            return nullptr;
        }
    }
    CloseHandle(file);
    return nullptr;
}

bool backend::save_file_whole(const std::string& path, const std::string& bytes) {
    const std::wstring target = wide(path);
    if (target.empty()) {
        say_not_saved(path, "the name is not UTF-8");
        return false;
    }
    // A folder in the file's place is no file to save into, and is left alone.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        say_not_saved(path, "a folder has its name");
        return false;
    }
    // The temporary file shares the target's folder, or the move would be a copy.
    remove_left_temporaries(target);
    std::string error;
    if (replace_file(target, bytes, &error) || overwrite_in_place(target, bytes)) return true;
    say_not_saved(path, error);
    return false;
}

bool backend::update_file_locked(const std::string& path, const std::function<bool()>& update) {
    // Windows locks byte ranges of files, not folders: the folder's lock is a hidden file of its
    // own, left in place (removing it would race with the next one to open it). Its first byte
    // is locked, which stops no one from reading the kept files themselves.
    const std::wstring target = wide(path);
    HANDLE lock = INVALID_HANDLE_VALUE;
    if (!target.empty())
        lock =
            CreateFileW((folder_of(target) + L"\\.kit-lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                        share_all, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    bool locked = false;
    OVERLAPPED range{};
    // A holder that never lets go holds this one up 2 s at most.
    for (int waits = 0; lock != INVALID_HANDLE_VALUE && !locked && waits <= 200; ++waits) {
        locked =
            LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range);
        if (!locked && GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
            break;  // no locks there
        if (!locked) Sleep(10);
    }
    const bool done = update();
    if (locked) UnlockFileEx(lock, 0, 1, 0, &range);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    return done;
}

}  // namespace kit
