// Runs a piece of a test as a player without special rights, so that file permissions bind it:
// the superuser, whom they do not bind, becomes the unprivileged user 65534 in a child process.
#pragma once
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

constexpr uid_t unprivileged_id = 65534;

// What fn returns, computed in a child process under an unprivileged user; nothing when the
// child could not change its user or did not end normally. A test that does not run as the
// superuser keeps its own ids, which permissions already bind.
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& fn) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(pipe_fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(unprivileged_id) != 0 ||
                               setuid(unprivileged_id) != 0))
            _exit(3);
        std::string answer = fn();
        size_t done = 0;
        while (done < answer.size()) {
            ssize_t n = write(pipe_fds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<size_t>(n);
        }
        _exit(0);  // no exit handlers or buffered output of the parent run twice
    }
    close(pipe_fds[1]);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0)
        answer.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}
