// The working directory on a POSIX system.
#include <unistd.h>

#include "sdl/sdl_backend.h"

namespace kit::detail {

bool enter_folder(const std::string& folder) {
    return chdir(folder.c_str()) == 0;
}

}  // namespace kit::detail
