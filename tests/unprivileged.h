// Runs a piece of a test as a player without special rights, so that file permissions bind it:
// the superuser, whom they do not bind, becomes the unprivileged user 65534 in a child process.
#pragma once
#include <grp.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "in_child.h"

constexpr uid_t unprivileged_id = 65534;

// What fn returns, computed in a child process under an unprivileged user; nothing when the
// child could not change its user or did not end normally. A test that does not run as the
// superuser keeps its own ids, which permissions already bind.
inline std::optional<std::string> run_unprivileged(const std::function<std::string()>& fn) {
    return in_child(fn, [] {
        return geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(unprivileged_id) == 0 &&
                                  setuid(unprivileged_id) == 0);
    });
}
