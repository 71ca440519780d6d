// replay_verify_GAME FILE [--data FOLDER]: reruns a replay of GAME headless and says what it
// proved: game, version, score, wave, frames and time, or the first thing that went otherwise
// (the frame whose checksum differs, other data files, a damaged file). Exit 0 when it reruns as
// recorded, 1 when it does not, 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "kit/app.h"
#include "replay_runner.h"

int main(int argc, char** argv) {
    std::string file, data;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            file.clear();
            break;
        } else if (file.empty()) {
            file = argv[i];
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: %s FILE [--data FOLDER]\n", argv[0]);
        return 2;
    }
    // The game's data files are beside this program unless told otherwise.
    if (data.empty()) data = std::filesystem::absolute(argv[0]).parent_path().string();
    ReplayRun run = rerun_replay(game_main, file, data);
    std::printf("%s\n", run.line.c_str());
    return run.matches ? 0 : 1;
}
