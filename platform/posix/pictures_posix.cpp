// The player's pictures folder on Linux: `xdg-user-dir PICTURES`, run as a plain command (no
// shell) with its output taken as a path only, else ~/Pictures.
#include "posix/pictures_posix.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "png/screenshot_file.h"

extern char** environ;

namespace kit::detail {

namespace {

// What the command printed on its standard output, up to 4 KiB; false when it could not be
// run or did not succeed.
bool run_for_output(const char* const* argv, std::string* printed) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int failed =
        ::posix_spawnp(&child, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (failed == 0) {
        char buffer[4096];
        ssize_t n;
        while (printed->size() < sizeof buffer &&
               (n = ::read(pipe_ends[0], buffer, sizeof buffer - printed->size())) > 0)
            printed->append(buffer, size_t(n));
    }
    ::close(pipe_ends[0]);
    if (failed != 0) return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string home() {
    const char* value = ::secure_getenv("HOME");
    return value && value[0] == '/' ? value : "";
}

}  // namespace

std::string pictures_folder_from(bool ran, const std::string& printed, const std::string& home) {
    std::string path = printed;
    if (!path.empty() && path.back() == '\n') path.pop_back();
    std::string trimmed_home = home;
    while (trimmed_home.size() > 1 && trimmed_home.back() == '/') trimmed_home.pop_back();
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (ran && !path.empty() && path[0] == '/' && path.find('\n') == std::string::npos &&
        path.find('\0') == std::string::npos && trimmed != trimmed_home)
        return path;
    return home.empty() ? "" : trimmed_home + "/Pictures";
}

std::string pictures_folder(std::string* why) {
    const char* const argv[] = {"xdg-user-dir", "PICTURES", nullptr};
    std::string printed;
    bool ran = run_for_output(argv, &printed);
    std::string folder = pictures_folder_from(ran, printed, home());
    if (folder.empty()) *why = "no pictures folder (no home folder)";
    return folder;
}

}  // namespace kit::detail
