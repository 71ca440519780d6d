// Where a program keeps its files on a POSIX desktop: beside the program when it may write
// there (a copy unpacked in the player's own folder), else in the XDG data folder (an installed
// copy). Shared by the SDL and headless backends.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "backend.h"

namespace kit {

namespace {

std::string joined(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Judged with the effective ids, the ones the program opens files with.
bool allowed(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS) == 0;
}

// An environment variable that names an absolute path; "" when unset, empty or relative.
std::string absolute_path_from(const char* variable) {
    const char* value = ::secure_getenv(variable);
    return value && value[0] == '/' ? value : "";
}

// $HOME when absolute, else the home folder the password database gives the user.
std::string home_folder() {
    std::string home = absolute_path_from("HOME");
    if (!home.empty()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return "";
    return found->pw_dir;
}

// Makes the folders of path that lie below its first `existing` characters (mode 0700); true
// when path is a folder at the end.
bool make_folders(const std::string& path, size_t existing) {
    for (size_t end = existing + 1; end <= path.size(); ++end) {
        if ((end < path.size() && path[end] != '/') || path[end - 1] == '/') continue;
        ::mkdir(path.substr(0, end).c_str(), 0700);
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string backend::kept_file_path(const std::string& name, const std::string& program) {
    struct stat info {};
    bool file_here = ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if ((file_here && allowed(name.c_str(), W_OK)) || allowed(".", W_OK | X_OK)) return name;
    // The data folder the environment names, else (or when that one cannot be made or written:
    // a file in its place, a read-only or another user's folder) the usual one in the home
    // folder; each with the length of its part that must exist already.
    std::vector<std::pair<std::string, size_t>> data_folders;
    std::string data = absolute_path_from("XDG_DATA_HOME");
    if (!data.empty()) data_folders.emplace_back(data, 0);
    std::string home = home_folder();
    if (!home.empty()) data_folders.emplace_back(joined(home, ".local/share"), home.size());
    std::string tried;
    for (const auto& [data_folder, existing] : data_folders) {
        std::string folder = joined(data_folder, program);
        std::string file = joined(folder, name);
        if (make_folders(folder, existing) &&
            (allowed(folder.c_str(), W_OK | X_OK) || allowed(file.c_str(), W_OK)))
            return file;
        tried += ", " + folder;
    }
    std::fprintf(stderr, "%s: %s will not be kept: no folder for it may be written (tried %s)\n",
                 program.c_str(), name.c_str(), ("the program's folder" + tried).c_str());
    return name;
}

std::string backend::settings_file_path(const std::string& program) {
    if (program.empty() || program.find('/') != std::string::npos || program[0] == '.') return "";
    // $XDG_CONFIG_HOME when it names an absolute path, else ~/.config; with the length of its
    // part that must exist already.
    std::string config = absolute_path_from("XDG_CONFIG_HOME");
    size_t existing = 0;
    if (config.empty()) {
        std::string home = home_folder();
        if (home.empty()) {
            std::fprintf(stderr, "%s: the settings will not be kept: no home folder\n",
                         program.c_str());
            return "";
        }
        config = joined(home, ".config");
        existing = home.size();
    }
    std::string folder = joined(config, program);
    if (!make_folders(folder, existing)) {
        std::fprintf(stderr, "%s: the settings will not be kept: %s cannot be made\n",
                     program.c_str(), folder.c_str());
        return "";
    }
    return joined(folder, "settings.txt");
}

}  // namespace kit
