// What can stand where a data file should: a pipe, a link to a device, a folder, a loop of links,
// a file too large or not readable. Tests put one in a file's place and see what the reader does.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "kit/stream.h"

namespace odd_files {

enum class Kind {
    Missing,
    Pipe,         // a named pipe that nobody writes: a blocking open waits for ever
    LinkToZeros,  // a link to /dev/zero: a read to the end never ends
    Folder,
    LinkLoop,     // a link to itself
    TooLarge,     // a sparse regular file one byte over kit::max_read_size
    NotReadable,  // a regular file of mode 0; binds only a user without special rights
};

struct Case {
    const char* name;
    Kind kind;
};

inline const Case all_kinds[] = {
    {"missing", Kind::Missing},
    {"pipe", Kind::Pipe},
    {"link to /dev/zero", Kind::LinkToZeros},
    {"folder", Kind::Folder},
    {"loop of links", Kind::LinkLoop},
    {"too large", Kind::TooLarge},
    {"not readable", Kind::NotReadable},
};

// Replaces whatever is at path by one of the kinds; false when it could not be made.
inline bool put(const std::string& path, Kind kind) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    switch (kind) {
        case Kind::Missing:
            return true;
        case Kind::Pipe:
            return ::mkfifo(path.c_str(), 0666) == 0;
        case Kind::LinkToZeros:
            return ::symlink("/dev/zero", path.c_str()) == 0;
        case Kind::Folder:
            return ::mkdir(path.c_str(), 0777) == 0;
        case Kind::LinkLoop:
            return ::symlink(std::filesystem::path(path).filename().c_str(), path.c_str()) == 0;
        case Kind::TooLarge:
        case Kind::NotReadable: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) return false;
            bool ok = kind == Kind::TooLarge ? ::ftruncate(fd, kit::max_read_size + 1) == 0
                                             : ::write(fd, "data\n", 5) == 5;
            ok = ::close(fd) == 0 && ok;
            return ok && (kind == Kind::TooLarge || ::chmod(path.c_str(), 0) == 0);
        }
    }
    return false;
}

}  // namespace odd_files
