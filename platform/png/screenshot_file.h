// Screenshots as PNG files on a desktop: the system layer names the player's pictures folder.
#pragma once
#ifndef KIT_INTERNAL
#error "png/screenshot_file.h belongs to the kit"
#endif
#include <string>

namespace kit::detail {

// The player's pictures folder (posix/pictures_posix.cpp, windows/pictures_windows.cpp); "",
// with the cause in *why, when there is none.
std::string pictures_folder(std::string* why);

}  // namespace kit::detail
