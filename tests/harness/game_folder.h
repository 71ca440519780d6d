// A folder of a test's own for a game to run in: empty, or a copy of a data folder; its files
// written, read and removed by name, and the folder removed when the test is done.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

class GameFolder {
  public:
    // A new folder under the system's temporary folder, named after name, readable by all (for
    // the parts of a test that run as a player without special rights); with data, a copy of
    // everything in that folder.
    explicit GameFolder(const std::string& name, const std::filesystem::path& data = {});
    ~GameFolder();
    GameFolder(GameFolder&& other) noexcept;
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    // A file's path as text, joined with "/" as a game names its files.
    std::string file(const std::string& name) const { return dir_.string() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;  // makes its folders
    std::optional<std::string> read(const std::string& name) const;       // none: no such file
    void remove(const std::string& name) const;

  private:
    std::filesystem::path dir_;
};

// The bytes of a file anywhere, "" for one that cannot be read.
std::string read_file(const std::filesystem::path& path);
