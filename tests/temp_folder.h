// A new, empty folder of the test's own under the system's temporary folder.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <string>

// The path of a folder made for this call, named prefix plus six random characters; "" when
// none could be made. The caller removes it.
inline std::string temp_folder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}
