// The working directory on Windows, whose calls take paths in UTF-16.
#include "sdl/sdl_backend.h"
#include "windows/windows_text.h"

namespace kit::detail {

bool enter_folder(const std::string& folder) {
    return SetCurrentDirectoryW(wide(folder).c_str());
}

}  // namespace kit::detail
