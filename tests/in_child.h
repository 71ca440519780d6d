// Runs a piece of a test in a forked child process and hands back what it returns, so that the
// piece may change what the test process must keep (its user, an alarm) or wait for ever.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

// What fn returns, computed in a child process after prepare (when given) has said yes;
// nothing when prepare said no or the child did not end normally.
inline std::optional<std::string> in_child(const std::function<std::string()>& fn,
                                           const std::function<bool()>& prepare = {}) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return std::nullopt;
    pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(pipe_fds[0]);
        if (prepare && !prepare()) _exit(3);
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
