// Files with the POSIX system's own calls: opening a file to read without waiting on what is not
// a regular file, saving a file whole, and locking a folder around an update. Used by the SDL and
// headless backends on Linux, and by the web backend over the page's file system.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "backend.h"
#include "core/file_error.h"
#include "kit/kept_files.h"
#include "kit/stream.h"

namespace kit {

namespace {

using detail::error_words;
using detail::set_error;

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The folder part of path: "." for a bare name, "/" for a file in the root.
std::string folder_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a save of path may write: the file it leads to through symbolic links (which need not
// exist), or "" for a loop of links, one that cannot be read, or one the save may not follow, in
// which case *refusal (when given) says why.
//
// A link grants nothing beyond what its owner could already write: each link on the way must
// belong to the superuser or to the owner of the file at the end (of the folder that file would
// be made in, while it does not exist). Otherwise a user who may write the folder a game saves in
// could aim the save of another player, or of the superuser, at any file that player may write.
// The shared install stays possible: an administrator's link to a score file of their own.
std::string save_destination(const std::string& path, std::string* refusal = nullptr) {
    std::string at = path;
    std::vector<std::pair<std::string, uid_t>> links;  // each link on the way, and its owner
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        if (hops == 40) return "";
        char link[PATH_MAX];
        ssize_t n = ::readlink(at.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) == sizeof link) return "";
        links.emplace_back(at, info.st_uid);
        std::string to(link, static_cast<size_t>(n));
        // A relative link counts from the folder the link stands in.
        size_t slash = at.find_last_of('/');
        at = to[0] == '/' || slash == std::string::npos ? to : at.substr(0, slash + 1) + to;
    }
    struct stat end {};
    // A file at the end that cannot be seen, nor its folder, is written nowhere either.
    if (links.empty() ||
        (::stat(at.c_str(), &end) != 0 && ::stat(folder_of(at).c_str(), &end) != 0))
        return at;
    for (const auto& [link, owner] : links) {
        if (owner == 0 || owner == end.st_uid) continue;
        if (refusal)
            *refusal =
                "the link " + link + " leads to " + at + ", which the link's owner does not own";
        return "";
    }
    return at;
}

// The process id in what follows "<name>.tmp." in a temporary file's name ("<pid>.<count>"),
// or 0 when the rest is not of that shape.
pid_t temporary_pid(const std::string& rest) {
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == rest.size()) return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
    return static_cast<pid_t>(std::stol(rest.substr(0, dot)));
}

// Removes the temporary files of target that saves killed before their rename left behind.
// One counts as left behind when the process named in it is gone and it has not been touched
// for a minute. The process test alone would take a save running in another pid namespace or
// on another machine sharing the folder for a dead one, and the age alone a save whose program
// was stopped half-way; a save takes well under a minute. A reused process id only delays the
// removal until that process has ended too.
void remove_left_temporaries(const std::string& target) {
    DIR* dir = ::opendir(folder_of(target).c_str());
    if (!dir) return;
    const std::string prefix = base_name(target) + ".tmp.";
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        pid_t pid = temporary_pid(name.substr(prefix.size()));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(info.st_mode) || now - info.st_mtime < 60) continue;
        ::unlinkat(::dirfd(dir), name.c_str(), 0);
    }
    ::closedir(dir);
}

// Writes bytes to a new temporary file beside target, with target's mode and, where permitted,
// its owner and group, and renames it over target.
bool replace_file(const std::string& target, const std::string& bytes) {
    struct stat old {};
    const bool had_file = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = target + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
        // Private until it has the old file's mode; a new file gets the usual mode.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, had_file ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (had_file) {
        // Owner and group need the superuser, the group alone membership of it; without them
        // the file is the saver's. The mode comes after, as a change of owner can clear bits.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Not permitted: the file stays the saver's.
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    int dir = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Overwrites an existing file from its start in one write and cuts it to the new length: the
// save of a small file where no replacement can be made beside it. A torn write is the only
// risk, and a write of one sector or less lands whole.
bool overwrite_in_place(const std::string& target, const std::string& bytes) {
    if (bytes.size() > in_place_save_limit) return false;
    // Not blocking keeps a pipe in the file's place from holding the program up.
    int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ok = ok && ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    // Cut after writing: a save stopped in between leaves the new bytes ahead of old ones.
    if (ok && info.st_size > static_cast<off_t>(bytes.size()))
        ok = ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

// The open itself does not wait: a pipe with no writer, or a device, in the file's place is seen
// by fstat and closed unread.
std::FILE* backend::open_regular_file(const std::string& path, int64_t start, int64_t* size,
                                      FileError* why) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT)
            set_error(why, FileError::Kind::Missing, "missing");
        else if (error == ENXIO)  // a socket, or a device without its hardware
            set_error(why, FileError::Kind::NotRegular, "not a regular file");
        else
            set_error(why, FileError::Kind::Unreadable, error_words(error));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        set_error(why, FileError::Kind::Unreadable, error_words(errno));
    } else if (!S_ISREG(info.st_mode)) {
        set_error(why, FileError::Kind::NotRegular, "not a regular file");
    } else if (start < 0 && info.st_size > max_read_size) {
        set_error(why, FileError::Kind::TooLarge, "too large");
    } else {
        // Reads of a regular file never wait; the flag goes so the file reads as usual.
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        *size = static_cast<int64_t>(info.st_size);
        if (start >= 0) *size = std::min(*size, start);
        if (std::FILE* file = ::fdopen(fd, "rb")) {
            set_error(why, FileError::Kind::None, "");
            return file;
        }
        set_error(why, FileError::Kind::Unreadable, error_words(errno));
    }
    ::close(fd);
    return nullptr;
}

bool backend::save_file_whole(const std::string& path, const std::string& bytes) {
    // The temporary file must share the target's folder, or the rename is not atomic.
    std::string refusal;
    std::string target = save_destination(path, &refusal);
    if (!refusal.empty())
        std::fprintf(stderr, "not saving %s: %s\n", path.c_str(), refusal.c_str());
    if (target.empty()) return false;
    // A folder, pipe or device in the file's place is no file to save into, and is left alone.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    // Only now that the save may write there are its leftovers cleared.
    remove_left_temporaries(target);
    return replace_file(target, bytes) || overwrite_in_place(target, bytes);
}

bool backend::update_file_locked(const std::string& path, const std::function<bool()>& update) {
    // The folder, not a lock file: it needs no file of its own that every player could open,
    // is never replaced like the file itself, and can be locked where only the file is writable.
    const std::string target = save_destination(path);
    int folder = target.empty() ? -1
                                : ::open(folder_of(target).c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    // A holder that never lets go (a program stopped half-way) holds this one up 2 s at most.
    for (int waits = 0; folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0;) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || ++waits > 200) break;  // no locks there, or held too long
        ::usleep(10000);
    }
    const bool done = update();
    if (folder >= 0) ::close(folder);  // lets the lock go
    return done;
}

}  // namespace kit
