// File streams: plain bytes, no translation.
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

class WriteStream {
  public:
    static std::unique_ptr<WriteStream> open(const std::string& path);  // created or emptied
    ~WriteStream();
    bool write_int(int32_t value);  // 4 bytes little-endian
    bool write_bytes(const void* data, size_t size);
    bool close();  // flushes; false when anything failed to reach the file

  private:
    explicit WriteStream(std::FILE* file) : file_(file) {}
    std::FILE* file_;
    bool ok_ = true;
};

// Writes the bytes to a temporary file beside path, syncs it and renames it over path, so the
// file is always either the old one or the new one. False (and path untouched) on failure.
// - A symbolic link is written through: the file it leads to is replaced, the link stays.
// - The new file keeps the old one's mode, and its owner and group where the system allows.
// - When the replacement cannot be made (a folder the program may not write, a full disk) but
//   the file itself can be written, a file of up to in_place_save_limit bytes is overwritten
//   from its start in one write and then cut to the new length; larger ones are not saved.
// - Temporary files of this path left by a save that was killed are removed: those whose
//   process is gone and that have not been touched for a minute.
bool save_file_atomically(const std::string& path, const std::string& bytes);
constexpr size_t in_place_save_limit = 512;  // one disk sector: written whole or not at all

// Where a program keeps a file of its own, such as a highscore: name beside the program (the
// working directory, which the kit makes the program's folder) when that file can be written or
// the folder can; otherwise $XDG_DATA_HOME/program/name, or ~/.local/share/program/name when
// XDG_DATA_HOME is not an absolute path, making the missing folders (mode 0700). Home is $HOME
// when absolute, else the user's entry in the password database; the environment is not read
// in a setuid or setgid program. name when no such folder can be made; "" when name or program
// is not a plain file name.
std::string kept_file_path(const std::string& name, const std::string& program);

// The whole file, or nothing (with the cause in *why when given) when it cannot be read; as
// ReadStream::open, only a regular file of up to max_read_size bytes is read.
std::optional<std::string> read_file(const std::string& path, FileError* why = nullptr);

}  // namespace kit
