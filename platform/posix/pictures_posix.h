// The player's pictures folder on Linux, as xdg-user-dir names it.
#pragma once
#ifndef KIT_INTERNAL
#error "posix/pictures_posix.h belongs to the kit"
#endif
#include <string>

namespace kit::detail {

// The pictures folder from what `xdg-user-dir PICTURES` printed (ran: it ran and succeeded),
// taken as a path and nothing else: one absolute path on one line that is not the home folder
// itself (what it prints when no pictures folder is set). Otherwise home/Pictures; "" without
// a home folder.
std::string pictures_folder_from(bool ran, const std::string& printed, const std::string& home);

}  // namespace kit::detail
