// A new, empty folder of the test's own under the system's temporary folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

// The path of a folder made for this call, named prefix plus six random characters; "" when
// none could be made. The caller removes it.
inline std::string temp_folder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
#ifdef _WIN32
    // No mkdtemp: a name is drawn until a folder of that name can be made.
    static std::mt19937 draw{std::random_device{}()};
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (size_t i = pattern.size() - 6; i < pattern.size(); ++i)
            pattern[i] = letters[draw() % (sizeof letters - 1)];
        std::error_code error;
        if (std::filesystem::create_directory(pattern, error)) return pattern;
    }
    return "";
#else
    return mkdtemp(pattern.data()) ? pattern : std::string();
#endif
}
