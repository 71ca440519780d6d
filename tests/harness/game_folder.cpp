#include "game_folder.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "temp_folder.h"

namespace fs = std::filesystem;

GameFolder::GameFolder(const std::string& name, const fs::path& data) {
    std::string made = temp_folder(name);
    if (made.empty()) throw std::runtime_error("no temporary folder for " + name);
    dir_ = made;
    fs::permissions(dir_, fs::perms(0755));
    if (!data.empty()) fs::copy(data, dir_, fs::copy_options::recursive);
}

GameFolder::GameFolder(GameFolder&& other) noexcept : dir_(std::move(other.dir_)) {
    other.dir_.clear();
}

GameFolder::~GameFolder() {
    if (dir_.empty()) return;
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
    // A file a game still holds open (Glyphraid's title text stays open between runs) goes only
    // when it is closed, and the C++ library's remove_all waits for that for ever: each entry is
    // removed once, deepest first, and what stays is left to the system's temporary folder.
    std::vector<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(dir_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        entries.push_back(it->path());
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        fs::remove(*entry, ignored);
    fs::remove(dir_, ignored);
#else
    fs::remove_all(dir_, ignored);
#endif
}

void GameFolder::write(const std::string& name, const std::string& bytes) const {
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> GameFolder::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    if (!in || fs::is_directory(dir_ / name)) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void GameFolder::remove(const std::string& name) const {
    fs::remove(dir_ / name);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
