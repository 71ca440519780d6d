// Filling in a FileError, for the core's readers and the backends' file calls.
#pragma once
#ifndef KIT_INTERNAL
#error "core/file_error.h belongs to the kit; games include the headers in kit/"
#endif
#include <cctype>
#include <cstring>
#include <string>

#include "kit/stream.h"

namespace kit::detail {

inline void set_error(FileError* why, FileError::Kind kind, std::string words) {
    if (why) *why = {kind, std::move(words)};
}

// The system's words for an error, starting in lower case to follow a colon in a message.
inline std::string error_words(int error) {
    std::string words = std::strerror(error);
    if (!words.empty())
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

}  // namespace kit::detail
