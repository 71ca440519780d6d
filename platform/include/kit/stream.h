// File streams: plain bytes, no translation.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class ReadStream {
  public:
    static std::unique_ptr<ReadStream> open(const std::string& path);  // nullptr when missing
    ~ReadStream();
    bool eof() const;  // position has reached the size measured at opening
    // Bytes up to LF, a zero byte or the end; CR dropped wherever it stands; "" at the end.
    std::string read_line();
    std::optional<int32_t> read_int();  // 4 bytes little-endian; nothing when fewer are left
    int64_t size() const { return size_; }
    int64_t position() const { return pos_; }

  private:
    ReadStream(std::FILE* file, int64_t size) : file_(file), size_(size) {}
    int next_byte();  // -1 at the end of data
    std::FILE* file_;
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

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace kit
