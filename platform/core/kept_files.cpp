// Files a program keeps between runs: where they live and how they are saved whole, which the
// backend answers for its system.
#include "kit/kept_files.h"

#include "backend.h"
#include "kit/replay.h"

namespace kit {

namespace {

// A single file name: not empty, no folder in it, not "." or "..".
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

}  // namespace

// While a replay plays, the game is not the player's: nothing it saves is written.
bool save_file_atomically(const std::string& path, const std::string& bytes) {
    return replay_playing() || backend::save_file_whole(path, bytes);
}

bool update_file_locked(const std::string& path, const std::function<bool()>& update) {
    return replay_playing() || backend::update_file_locked(path, update);
}

std::string kept_file_path(const std::string& name, const std::string& program) {
    if (!plain_name(name) || !plain_name(program)) return "";
    return backend::kept_file_path(name, program);
}

}  // namespace kit
