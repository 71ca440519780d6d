// File streams: plain bytes, no translation.
#include "platform/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kit {

std::unique_ptr<ReadStream> ReadStream::open(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    struct stat info {};
    if (fstat(fileno(file), &info) != 0) {
        std::fclose(file);
        return nullptr;
    }
    int64_t size = S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : 0;
    return std::unique_ptr<ReadStream>(new ReadStream(file, size));
}

ReadStream::~ReadStream() {
    std::fclose(file_);
}

bool ReadStream::eof() const {
    return pos_ >= size_;
}

int ReadStream::next_byte() {
    if (pos_ >= size_) return -1;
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

}  // namespace

bool save_file_atomically(const std::string& path, const std::string& bytes) {
    // The temporary file must share the target's folder, or the rename is not atomic.
    static unsigned counter = 0;
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(++counter);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    std::string folder = ".";
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) folder = slash == 0 ? "/" : path.substr(0, slash);
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> read_file(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace kit
