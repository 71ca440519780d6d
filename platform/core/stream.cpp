// Reading files: streams of plain bytes with no translation, and whole files.
#include "kit/stream.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backend.h"
#include "core/file_error.h"

namespace kit {

namespace {

using detail::error_words;
using detail::set_error;

}  // namespace

std::unique_ptr<ReadStream> ReadStream::open(const std::string& path, FileError* why) {
    return open_start(path, -1, why);
}

std::unique_ptr<ReadStream> ReadStream::open_start(const std::string& path, int64_t count,
                                                   FileError* why) {
    int64_t size = 0;
    std::FILE* file = backend::open_regular_file(path, count, &size, why);
    if (!file) return nullptr;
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
    int c = std::getc(file_);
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
    if (file_) std::fseek(file_, -static_cast<long>(bytes), SEEK_CUR);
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

std::optional<std::string> read_file(const std::string& path, FileError* why) {
    int64_t size = 0;
    std::FILE* file = backend::open_regular_file(path, -1, &size, why);
    if (!file) return std::nullopt;
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size));
    char buffer[65536];
    bool whole = false;
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        // A file that grows while it is read is held to the same limit.
        if (static_cast<int64_t>(bytes.size() + n) > max_read_size) {
            set_error(why, FileError::Kind::TooLarge, "too large");
            break;
        }
        bytes.append(buffer, n);
        if (n < sizeof buffer) {
            whole = !std::ferror(file);
            if (!whole) set_error(why, FileError::Kind::Unreadable, error_words(errno));
            break;
        }
    }
    std::fclose(file);
    if (!whole) return std::nullopt;
    return bytes;
}

std::string shown_path(const std::string& path) {
    return backend::shown_path(path);
}

}  // namespace kit
