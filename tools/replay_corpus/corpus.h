// What both corpus recorders share: a scripted game played in the program's own folder (where
// the game's data files are), its kept replay moved to the output folder under a name.
#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "game_run.h"

namespace corpus {

namespace fs = std::filesystem;

inline fs::path program_folder(const char* argv0) {
    return fs::absolute(argv0).parent_path();
}

// A fresh folder with the game's data (the entries of data, from the program's folder) and
// nothing the game kept before, so that a recording never depends on an earlier one.
inline fs::path fresh_folder(const fs::path& program, const std::vector<std::string>& data) {
    fs::path folder = fs::temp_directory_path() / ("replay-corpus-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const std::string& entry : data)
        fs::copy(program / entry, folder / entry, fs::copy_options::recursive);
    return folder;
}

// Plays main in a fresh folder with the game's data, with each_frame after every present, and
// copies the kept replay `which` ("last" or "best") to out/name. False, with a line, when the
// game went otherwise than scripted or kept nothing.
inline bool record(int (*main)(), const fs::path& program, const std::vector<std::string>& data,
                   const std::string& extension, const fs::path& out, const std::string& name,
                   int max_frames, std::function<void(int)> each_frame,
                   const std::string& which = "last") {
    const fs::path folder = fresh_folder(program, data);
    GameRun game(main, folder.string());
    game.each_frame(std::move(each_frame));
    game.expect(Ends::ByItself);
    game.sound_device = false;
    game.run(max_frames);
    const fs::path kept = folder / (which + "." + extension);
    if (!game.problems().empty() || !fs::exists(kept)) {
        fs::remove_all(folder);
        std::fprintf(stderr, "%s: did not play as scripted:%s\n", name.c_str(),
                     game.problems().empty() ? " no replay kept" : game.problems().c_str());
        return false;
    }
    fs::copy_file(kept, out / name, fs::copy_options::overwrite_existing);
    fs::remove_all(folder);
    std::printf("%s\n", name.c_str());
    return true;
}

}  // namespace corpus
