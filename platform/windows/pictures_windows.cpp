// The player's pictures folder on Windows: the Pictures known folder.
#include <windows.h>
// After windows.h, which the shell's headers need first.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "png/screenshot_file.h"
#include "windows/windows_text.h"

namespace kit::detail {

std::string pictures_folder(std::string* why) {
    PWSTR found = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &found) == S_OK && found)
        folder = utf8(found);
    CoTaskMemFree(found);
    if (folder.empty()) *why = "no Pictures folder";
    return folder;
}

}  // namespace kit::detail
