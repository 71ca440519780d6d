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

// A folder held open: what a save looks at in it is what it writes in it, whatever is renamed
// or swapped on the way to it meanwhile.
class Folder {
  public:
    Folder() = default;
    explicit Folder(int fd) : fd_(fd) {}
    Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Folder& operator=(Folder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// The folder name in the folder at, opened without following a link; -1 with errno otherwise.
// One that may be searched but not read is opened for its path alone, which cannot be locked.
int open_folder(int at, const char* name) {
    int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
    return fd;
}

// The names of path's parts, the last first; empty parts and "." left out.
std::vector<std::string> names_in(const std::string& path) {
    std::vector<std::string> names;
    for (size_t start = 0; start <= path.size();) {
        size_t slash = std::min(path.find('/', start), path.size());
        std::string name = path.substr(start, slash - start);
        if (!name.empty() && name != ".") names.push_back(std::move(name));
        start = slash + 1;
    }
    std::reverse(names.begin(), names.end());
    return names;
}

// Where a save writes: the folder, held open, and the file's name in it.
struct Destination {
    Folder folder;
    std::string name;
    std::string shown;  // the path taken to it, for messages
    bool exists = false;
    struct stat info {};  // of what stands there, when something does
};

// Finds where a save of path writes, following symbolic links (the file at the end need not
// exist). Each name on the way is looked up once, in the folder opened before it and without
// following a link, so a folder swapped for a link meanwhile is never gone through unchecked.
// False, with the cause in *cause, when the way cannot be gone or a link may not be followed
// (and then *refused is set).
//
// A link grants nothing beyond what its owner could already write: each link on the way, to a
// folder as to the file, must belong to the superuser or to the owner of the file at the end
// (of the folder that file would be made in, while it does not exist). Otherwise a user who may
// write a folder on the way could aim the save of another player, or of the superuser, at any
// file that player may write. The shared install stays possible: an administrator's link to a
// score file of their own.
bool find_destination(const std::string& path, Destination* out, std::string* cause,
                      bool* refused) {
    auto fail = [cause](const std::string& where, int error) {
        *cause = (where.empty() ? "" : where + ": ") + error_words(error);
        return false;
    };
    std::vector<std::string> ahead = names_in(path);
    if (ahead.empty()) return fail("", path.empty() ? ENOENT : EISDIR);
    std::string walked = path[0] == '/' ? "/" : "";
    Folder folder(open_folder(AT_FDCWD, walked.empty() ? "." : "/"));
    if (folder.fd() < 0) return fail(walked.empty() ? "." : "/", errno);
    std::vector<std::pair<std::string, uid_t>> links;  // each link on the way, and its owner
    int hops = 0, looks = 0;
    for (;;) {
        const std::string name = ahead.back();
        ahead.pop_back();
        const std::string here = walked + name;
        // A name that changed between two calls here is looked at again, a limited number of
        // times (someone may keep swapping it).
        auto look_again = [&] {
            ahead.push_back(name);
            return ++looks < 100;
        };
        struct stat info {};
        const bool exists = ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        if (!exists && (errno != ENOENT || !ahead.empty())) return fail(here, errno);
        if (exists && S_ISLNK(info.st_mode)) {
            if (++hops > 40) return fail(here, ELOOP);
            char link[PATH_MAX];
            ssize_t n = ::readlinkat(folder.fd(), name.c_str(), link, sizeof link);
            if (n < 0 && errno == EINVAL && look_again()) continue;
            if (n < 0) return fail(here, errno);
            if (n == 0 || static_cast<size_t>(n) == sizeof link) return fail(here, ENAMETOOLONG);
            const std::string to(link, static_cast<size_t>(n));
            std::vector<std::string> further = names_in(to);
            if (further.empty()) return fail(here, EISDIR);
            links.emplace_back(here, info.st_uid);
            ahead.insert(ahead.end(), further.begin(), further.end());
            if (to[0] == '/') {
                folder = Folder(open_folder(AT_FDCWD, "/"));
                if (folder.fd() < 0) return fail("/", errno);
                walked = "/";
            }
            continue;
        }
        if (ahead.empty()) {  // the file itself, or the name it will have
            out->name = name;
            out->shown = here;
            out->exists = exists;
            out->info = info;
            break;
        }
        if (!S_ISDIR(info.st_mode)) return fail(here, ENOTDIR);
        int next = open_folder(folder.fd(), name.c_str());
        if (next < 0 && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT) && look_again())
            continue;
        if (next < 0) return fail(here, errno);
        folder = Folder(next);
        walked = here + "/";
    }
    struct stat end = out->info;
    if (!out->exists && ::fstat(folder.fd(), &end) != 0) return fail(walked, errno);
    for (const auto& [link, owner] : links) {
        if (owner == 0 || owner == end.st_uid) continue;
        *refused = true;
        *cause = "the link " + link + " leads to " + out->shown +
                 ", which the link's owner does not own";
        return false;
    }
    out->folder = std::move(folder);
    return true;
}

// What a file was at one moment: which file it was, or none, when it last changed, and how it
// began.
struct Seen {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    int64_t modified = 0, changed = 0;  // ns
    std::string start;                  // the first 64 KiB

    bool operator==(const Seen& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified == other.modified && changed == other.changed &&
               start == other.start;
    }
};

int64_t ns_of(const struct timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

Seen look_at(const Destination& at) {
    Seen seen;
    struct stat info {};
    if (::fstatat(at.folder.fd(), at.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return seen;
    seen = {true, info.st_dev, info.st_ino, info.st_size, ns_of(info.st_mtim), ns_of(info.st_ctim),
            ""};
    if (!S_ISREG(info.st_mode)) return seen;
    int fd = ::openat(at.folder.fd(), at.name.c_str(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return seen;
    char buffer[65536];
    ssize_t n;
    while (seen.start.size() < sizeof buffer &&
           (n = ::read(fd, buffer, sizeof buffer - seen.start.size())) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        seen.start.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return seen;
}

// The update of update_file_locked under way: the path it updates and that file as it was
// when the update began. A save of that path during it replaces the file only while it is still
// so; otherwise the save is dropped, changed is set, and the update runs again on what is there.
struct Update {
    bool checked = false;
    std::string path;
    Seen seen;
    bool changed = false;
};
Update update_under_way;

constexpr int changed_meanwhile = -1;  // a save's outcome besides 0 and errno values

// False (and the update told) when the file changed since the update under way began.
bool as_update_saw(const std::string& path, const Destination& at) {
    if (!update_under_way.checked || update_under_way.path != path) return true;
    if (look_at(at) == update_under_way.seen) return true;
    update_under_way.changed = true;
    return false;
}

// The start of the names of name's temporary files: "<name>.tmp.", with name cut short where
// a temporary name would be too long for a file name, so any name that fits has temporaries.
std::string temporary_prefix(const std::string& name) {
    constexpr size_t numbers = 10 + 1 + 10;  // "<pid>.<count>"
    constexpr size_t longest = NAME_MAX - 5 - numbers;
    return name.substr(0, std::min(name.size(), longest)) + ".tmp.";
}

// The process id in what follows the prefix in a temporary file's name ("<pid>.<count>"), or 0
// when the rest is not of that shape.
pid_t temporary_pid(const std::string& rest) {
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == rest.size()) return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return 0;
    return static_cast<pid_t>(std::stol(rest.substr(0, dot)));
}

// Removes the temporary files of the destination that saves killed before their rename left
// behind. One counts as left behind when the process named in it is gone and it has not been
// touched for a minute. The process test alone would take a save running in another pid
// namespace or on another machine sharing the folder for a dead one, and the age alone a save
// whose program was stopped half-way; a save takes well under a minute. A reused process id
// only delays the removal until that process has ended too.
void remove_left_temporaries(const Destination& at) {
    int listed = ::openat(at.folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    const std::string prefix = temporary_prefix(at.name);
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

// Writes bytes to a new temporary file beside the destination, with the old file's mode and,
// where permitted, its owner and group, and renames it over the file. 0, or what went wrong.
int replace_file(const std::string& path, const Destination& at, const std::string& bytes) {
    const bool had_file = at.exists;
    static unsigned counter = 0;
    const std::string prefix = temporary_prefix(at.name);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + std::to_string(::getpid()) + "." + std::to_string(++counter);
        // Private until it has the old file's mode; a new file gets the usual mode.
        fd = ::openat(at.folder.fd(), temp.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      had_file ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    if (had_file) {
        // Owner and group need the superuser, the group alone membership of it; without them
        // the file is the saver's. The mode comes after, as a change of owner can clear bits.
        if (::fchown(fd, at.info.st_uid, at.info.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), at.info.st_gid) != 0) {
            // Not permitted: the file stays the saver's.
        }
        ::fchmod(fd, at.info.st_mode & 07777);
    }
    int error = write_all(fd, bytes) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && !as_update_saw(path, at)) error = changed_meanwhile;
    if (error == 0 &&
        ::renameat(at.folder.fd(), temp.c_str(), at.folder.fd(), at.name.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(at.folder.fd(), temp.c_str(), 0);
        return error;
    }
    // Makes the rename itself durable; a failure here leaves a complete file either way.
    ::fsync(at.folder.fd());
    return 0;
}

// Overwrites the existing file from its start in one write and cuts it to the new length: the
// save of a small file where no replacement can be made beside it. A torn write is the only
// risk, and a write of one sector or less lands whole. 0, or what went wrong.
int overwrite_in_place(const std::string& path, const Destination& at, const std::string& bytes) {
    // Not blocking keeps a pipe put in the file's place from holding the program up.
    int fd = ::openat(at.folder.fd(), at.name.c_str(),
                      O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat info {};
    int error = ::fstat(fd, &info) != 0 ? errno : S_ISREG(info.st_mode) ? 0 : EINVAL;
    if (error == 0 && !as_update_saw(path, at)) error = changed_meanwhile;
    if (error == 0 &&
        ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        error = errno;
    // Cut after writing: a save stopped in between leaves the new bytes ahead of old ones.
    if (error == 0 && info.st_size > static_cast<off_t>(bytes.size()) &&
        ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// What stands where a file was to be saved, when it is no regular file.
std::string not_a_file(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    return "it is not a regular file";
}

}  // namespace

std::string backend::shown_path(const std::string& path) {
    return path;
}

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
    // The temporary file must share the file's folder, or the rename is not atomic.
    Destination at;
    std::string cause;
    bool refused = false;
    if (find_destination(path, &at, &cause, &refused)) {
        if (at.exists && !S_ISREG(at.info.st_mode)) {
            // A folder, pipe or device in the file's place is no file to save into, and is
            // left alone.
            cause = not_a_file(at.info.st_mode);
        } else {
            // Only now that the save may write there are its leftovers cleared.
            remove_left_temporaries(at);
            const int error = replace_file(path, at, bytes);
            if (error == 0) return true;
            if (error == changed_meanwhile) return false;  // the update runs again
            const int in_place = at.exists && bytes.size() <= in_place_save_limit
                                     ? overwrite_in_place(path, at, bytes)
                                     : error;
            if (in_place == 0) return true;
            if (in_place == changed_meanwhile) return false;
            cause = error_words(error);
        }
    }
    std::fprintf(stderr, "%s %s: %s\n", refused ? "not saving" : "could not save", path.c_str(),
                 cause.c_str());
    return false;
}

bool backend::update_file_locked(const std::string& path, const std::function<bool()>& update) {
    // The folder, not a lock file: it needs no file of its own that every player could open,
    // is never replaced like the file itself, and can be locked where only the file is writable.
    Destination at;
    std::string cause;
    bool refused = false;
    const bool found = find_destination(path, &at, &cause, &refused);
    const int folder = found ? at.folder.fd() : -1;
    // A holder that never lets go (a program stopped half-way) holds this one up 2 s at most.
    for (int waits = 0; folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0;) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || ++waits > 200) break;  // no locks there, or held too long
        ::usleep(10000);
    }
    // A holder that stalled past the wait, or an update that went on without the lock, may
    // replace the file while this update runs: its save then finds the file changed, and the
    // update runs again on what is there now (the last time, saving whatever it finds).
    constexpr int rounds = 8;
    bool done = false;
    for (int round = 0; round < rounds; ++round) {
        update_under_way = {found && round + 1 < rounds, path, found ? look_at(at) : Seen{}, false};
        done = update();
        if (!update_under_way.changed) break;
    }
    update_under_way = {};
    return done;  // the folder closes with at, which lets the lock go
}

}  // namespace kit
