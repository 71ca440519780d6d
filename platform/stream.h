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
bool save_file_atomically(const std::string& path, const std::string& bytes);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_file(const std::string& path);

}  // namespace kit
