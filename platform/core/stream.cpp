// File streams: plain bytes, no translation.
#include "kit/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace kit {

namespace {

void set_error(FileError* why, FileError::Kind kind, std::string words) {
    if (why) *why = {kind, std::move(words)};
}

// The system's words for an error, starting in lower case to follow a colon in a message.
std::string error_words(int error) {
    std::string words = std::strerror(error);
    if (!words.empty())
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// Opens path for reading as a regular file of up to max_read_size bytes; -1 (the cause in *why)
// for anything else. The open itself does not wait: a pipe with no writer, or a device, in the
// file's place is seen by fstat and closed unread.
int open_regular(const std::string& path, int64_t* size, FileError* why) {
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
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        set_error(why, FileError::Kind::Unreadable, error_words(errno));
    } else if (!S_ISREG(info.st_mode)) {
        set_error(why, FileError::Kind::NotRegular, "not a regular file");
    } else if (info.st_size > max_read_size) {
        set_error(why, FileError::Kind::TooLarge, "too large");
    } else {
        // Reads of a regular file never wait; the flag goes so the file reads as usual.
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        *size = static_cast<int64_t>(info.st_size);
        set_error(why, FileError::Kind::None, "");
        return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

std::unique_ptr<ReadStream> ReadStream::open(const std::string& path, FileError* why) {
    int64_t size = 0;
    int fd = open_regular(path, &size, why);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) {
        set_error(why, FileError::Kind::Unreadable, error_words(errno));
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<ReadStream>(new ReadStream(file, size));
}

std::unique_ptr<ReadStream> ReadStream::from_bytes(std::string bytes) {
    std::unique_ptr<ReadStream> in(new ReadStream(nullptr, static_cast<int64_t>(bytes.size())));
    in->bytes_ = std::move(bytes);
    return in;
}

ReadStream::~ReadStream() {
    if (file_) std::fclose(file_);
}

bool ReadStream::eof() const {
    return pos_ >= size_;
}

int ReadStream::next_byte() {
    if (pos_ >= size_) return -1;
    if (!file_) return static_cast<unsigned char>(bytes_[static_cast<size_t>(pos_++)]);
    int c = getc_unlocked(file_);
    if (c == EOF) {
        // The file shrank since it was opened: its data ends here, so a loop until eof stops.
        size_ = pos_;
        return -1;
    }
    ++pos_;
    return c;
}

std::string ReadStream::read_line() {
    std::string line;
    for (;;) {
        int c = next_byte();
        if (c < 0 || c == 10 || c == 0) break;
        if (c != 13) line.push_back(static_cast<char>(c));
    }
    return line;
}

namespace {

constexpr size_t line_block = 65536;  // bytes read at a time when passing over lines

// The last characters of a line, as many as asked for, in a ring that fills up to that number.
class Tail {
  public:
    explicit Tail(size_t size) : size_(size) {}
    void add(char c) {
        if (ring_.size() < size_) {
            ring_.push_back(c);
        } else if (size_ > 0) {
            ring_[oldest_] = c;
            oldest_ = oldest_ + 1 == size_ ? 0 : oldest_ + 1;
        }
    }
    // The characters of [begin, end), carriage returns left out; only the last ones can count.
    void add(const char* begin, const char* end) {
        const char* from = end;
        for (size_t n = 0; from > begin && n < size_; --from) n += from[-1] != 13;
        for (; from < end; ++from)
            if (*from != 13) add(*from);
    }
    std::string text() const {
        if (oldest_ == 0) return ring_;
        std::string out = ring_.substr(oldest_);
        return out.append(ring_, 0, oldest_);
    }

  private:
    size_t size_;
    std::string ring_;
    size_t oldest_ = 0;  // where the ring's oldest character is, once it is full
};

}  // namespace

size_t ReadStream::read_block(char* buffer, size_t size, const char** data) {
    size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(size), size_ - pos_));
    if (want == 0) return 0;
    if (!file_) {
        *data = bytes_.data() + pos_;
        pos_ += static_cast<int64_t>(want);
        return want;
    }
    size_t got = std::fread(buffer, 1, want, file_);
    // A file that shrank since it was opened ends here, as in next_byte.
    if (got < want) size_ = pos_ + static_cast<int64_t>(got);
    *data = buffer;
    pos_ += static_cast<int64_t>(got);
    return got;
}

void ReadStream::unread(size_t bytes) {
    pos_ -= static_cast<int64_t>(bytes);
    if (file_) ::fseeko(file_, -static_cast<off_t>(bytes), SEEK_CUR);
}

LinePart ReadStream::read_line_part(int64_t first, size_t count, size_t tail) {
    LinePart part;
    const uint64_t from = static_cast<uint64_t>(std::max<int64_t>(first, 0));
    const uint64_t keep_end = from + std::min<uint64_t>(count, uint64_t{1} << 62);
    Tail last(tail);
    uint64_t n = 0;  // characters so far
    auto take = [&](char c) {
        if (n >= from && n < keep_end) part.text.push_back(c);
        ++n;
    };
    auto finish = [&] {
        part.length = static_cast<int64_t>(n);
        part.tail = last.text();
    };
    // A line of usual length byte by byte; the rest of a longer one in blocks.
    for (int bytes = 0; bytes < 256; ++bytes) {
        int c = next_byte();
        if (c < 0 || c == 10 || c == 0) {
            finish();
            return part;
        }
        if (c == 13) continue;
        take(static_cast<char>(c));
        last.add(static_cast<char>(c));
    }
    std::vector<char> buffer(line_block);
    const char* data = nullptr;
    while (size_t got = read_block(buffer.data(), buffer.size(), &data)) {
        size_t end = 0;
        for (; end < got && data[end] != 10 && data[end] != 0; ++end)
            if (data[end] != 13) take(data[end]);
        last.add(data, data + end);
        if (end < got) {
            unread(got - end - 1);  // the next line's bytes
            break;
        }
    }
    finish();
    return part;
}

int64_t ReadStream::pass_lines(int64_t count, int64_t* longest) {
    int64_t lines = 0, widest = 0, length = 0;
    bool open_line = false;  // bytes of a line have been passed, its end not yet
    std::vector<char> buffer(line_block);
    const char* data = nullptr;
    while (lines < count) {
        size_t got = read_block(buffer.data(), buffer.size(), &data);
        if (got == 0) {
            // A last line without its line feed; a lone carriage return makes one too.
            if (open_line) ++lines;
            widest = std::max(widest, length);
            break;
        }
        size_t i = 0;
        for (; i < got && lines < count; ++i) {
            char c = data[i];
            if (c == 10 || c == 0) {
                widest = std::max(widest, length);
                length = 0;
                open_line = false;
                ++lines;
            } else {
                length += c != 13;
                open_line = true;
            }
        }
        if (i < got) unread(got - i);
    }
    if (longest) *longest = widest;
    return lines;
}

bool ReadStream::rewind() {
    if (file_ && std::fseek(file_, 0, SEEK_SET) != 0) return false;
    pos_ = 0;
    return true;
}

std::optional<int32_t> ReadStream::read_int() {
    if (size_ - pos_ < 4) return std::nullopt;
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        int c = next_byte();
        if (c < 0) return std::nullopt;
        value |= static_cast<uint32_t>(c) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

std::unique_ptr<WriteStream> WriteStream::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return nullptr;
    return std::unique_ptr<WriteStream>(new WriteStream(file));
}

WriteStream::~WriteStream() {
    if (file_) std::fclose(file_);
}

bool WriteStream::write_int(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16),
                              static_cast<unsigned char>(v >> 24)};
    return write_bytes(bytes, 4);
}

bool WriteStream::write_bytes(const void* data, size_t size) {
    if (!file_) return false;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) ok_ = false;
    return ok_;
}

bool WriteStream::close() {
    if (!file_) return ok_;
    if (std::fflush(file_) != 0) ok_ = false;
    if (std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
    return ok_;
}

namespace {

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

std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The file that path leads to through symbolic links; it need not exist. "" for a loop of links
// or one that cannot be read.
std::string follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char link[PATH_MAX];
        ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) == sizeof link) return "";
        std::string to(link, static_cast<size_t>(n));
        // A relative link counts from the folder the link stands in.
        size_t slash = path.find_last_of('/');
        path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
    }
    return "";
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

// A single file name: not empty, no folder in it, not "." or "..".
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// Judged with the effective ids, the ones the program opens files with.
bool allowed(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

// An environment variable that names an absolute path; "" when unset, empty or relative.
std::string absolute_path_from(const char* variable) {
#ifdef __EMSCRIPTEN__
    const char* value = std::getenv(variable);  // a page has no set-id programs
#else
    const char* value = ::secure_getenv(variable);
#endif
    return value && value[0] == '/' ? value : "";
}

// $HOME when absolute, else the home folder the password database gives the user.
std::string home_folder() {
    std::string home = absolute_path_from("HOME");
    if (!home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return "";
    return found->pw_dir;
}

// Makes the folders of path that lie below its first `existing` characters (mode 0700); true
// when path is a folder at the end.
bool make_folders(const std::string& path, size_t existing) {
    for (size_t end = existing + 1; end <= path.size(); ++end) {
        if ((end < path.size() && path[end] != '/') || path[end - 1] == '/') continue;
        ::mkdir(path.substr(0, end).c_str(), 0700);
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool save_file_atomically(const std::string& path, const std::string& bytes) {
    // The temporary file must share the target's folder, or the rename is not atomic.
    std::string target = follow_links(path);
    if (target.empty()) return false;
    // A folder, pipe or device in the file's place is no file to save into, and is left alone.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return false;
    remove_left_temporaries(target);
    return replace_file(target, bytes) || overwrite_in_place(target, bytes);
}

std::string kept_file_path(const std::string& name, const std::string& program) {
    if (!plain_name(name) || !plain_name(program)) return "";
    struct stat info {};
    bool file_here = ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if ((file_here && allowed(name.c_str(), W_OK)) || allowed(".", W_OK | X_OK)) return name;
    std::string data = absolute_path_from("XDG_DATA_HOME");
    size_t existing = 0;  // the part of data that must exist already
    if (data.empty()) {
        std::string home = home_folder();
        if (home.empty()) return name;
        data = joined(home, ".local/share");
        existing = home.size();
    }
    std::string folder = joined(data, program);
    if (!make_folders(folder, existing)) return name;
    return joined(folder, name);
}

std::optional<std::string> read_file(const std::string& path, FileError* why) {
    int64_t size = 0;
    int fd = open_regular(path, &size, why);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            set_error(why, FileError::Kind::Unreadable, error_words(errno));
            break;
        }
        if (n == 0) {
            ::close(fd);
            return bytes;
        }
        // A file that grows while it is read is held to the same limit.
        if (static_cast<int64_t>(bytes.size()) + n > max_read_size) {
            set_error(why, FileError::Kind::TooLarge, "too large");
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return std::nullopt;
}

}  // namespace kit
