// Reading files: streams of plain bytes with no translation, and whole files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kit {

// Why a file gave nothing, for a message that names the cause.
struct FileError {
    enum class Kind {
        None,
        Missing,     // no such file
        NotRegular,  // a folder, a pipe, a device: never read, so it cannot hold the program up
        TooLarge,    // over max_read_size, refused before anything is read
        Unreadable,  // the system refused it: permission denied, a loop of links, ...
        Invalid,     // read, but its content is not what the reader takes (a broken sound)
    };
    Kind kind = Kind::None;
    // "missing", "not a regular file", "too large", the system's words in lower case
    // ("permission denied"), or what is wrong with the content ("too long").
    std::string words;
};

// Files to be read whole or streamed are refused above this size.
constexpr int64_t max_read_size = int64_t{256} << 20;

// What ReadStream::read_line_part keeps of a line.
struct LinePart {
    std::string text;    // the characters asked for, fewer (or none) where the line is shorter
    std::string tail;    // the line's last characters asked for, all of a shorter line
    int64_t length = 0;  // characters in the whole line
};

class ReadStream {
  public:
    // Only a regular file of up to max_read_size bytes opens; nullptr otherwise, with the
    // cause in *why when given. A pipe or device in the file's place is never waited for.
    static std::unique_ptr<ReadStream> open(const std::string& path, FileError* why = nullptr);
    // As open, but the stream holds only the first count bytes (count >= 0), and a file of any
    // size opens: for a small record at the start of a file that may be too large to read.
    static std::unique_ptr<ReadStream> open_start(const std::string& path, int64_t count,
                                                  FileError* why = nullptr);
    // Bytes held in memory, read exactly as a file of that content would be.
    static std::unique_ptr<ReadStream> from_bytes(std::string bytes);
    ~ReadStream();
    bool eof() const;  // position has reached the size measured at opening
    // Bytes up to LF, a zero byte or the end; CR dropped wherever it stands; "" at the end.
    std::string read_line();
    // The next line, read as read_line reads it, of which only a part is kept: at most count
    // characters from 0-based position first on, and the last tail characters. The rest is
    // passed over unstored, so a line of any length costs only the memory of what is kept.
    LinePart read_line_part(int64_t first, size_t count, size_t tail = 0);
    // Passes over the next lines, up to count of them or to the end of the data, without
    // storing them; returns how many it passed, with the longest one's length in *longest.
    int64_t pass_lines(int64_t count, int64_t* longest = nullptr);
    bool rewind();  // back to the first byte, to read the data again; false when that fails
    std::optional<int32_t> read_int();  // 4 bytes little-endian; nothing when fewer are left
    int64_t size() const { return size_; }
    int64_t position() const { return pos_; }

  private:
    ReadStream(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    int next_byte();  // -1 at the end of data
    // Up to size bytes from the position on, moving past them; *data points at them, in buffer
    // or in the bytes in memory. 0 at the end of data.
    size_t read_block(char* buffer, size_t size, const char** data);
    void unread(size_t bytes);  // moves back over the last bytes read_block gave
    std::FILE* file_;           // nullptr when the bytes are in memory
    std::string bytes_;         // the bytes in memory
    int64_t size_;
    int64_t pos_ = 0;
};

// The whole file, or nothing (with the cause in *why when given) when it cannot be read; as
// ReadStream::open, only a regular file of up to max_read_size bytes is read.
std::optional<std::string> read_file(const std::string& path, FileError* why = nullptr);

// path (with "/" between its parts, as the games name their files) as the player's system
// writes it, for a message: "t/s" on Linux and in the page, "t\s" on Windows.
std::string shown_path(const std::string& path);

}  // namespace kit
