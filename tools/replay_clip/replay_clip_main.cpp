// replay_clip_GAME FILE [--from S] [--to S] [--scale 1|2] -o OUT.gif: reruns a replay of GAME
// headless and writes its frames from S to S seconds of the kept game (all of it unless told) as
// an animated GIF, then says in a line what it wrote. Exit 0 when the GIF is written, 1 when it is
// not (the replay, the times or OUT), 2 for a wrong command line. tools/replay-clip picks the game.
#include <cstdio>
#include <filesystem>

#include "kit/app.h"
#include "replay_clip.h"

int main(int argc, char** argv) {
    ClipOptions options;
    std::string why;
    if (!read_clip_options(argc, argv, &options, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    // The game's data files are beside this program.
    const std::string data = std::filesystem::absolute(argv[0]).parent_path().string();
    ClipResult clip = clip_replay(game_main, options, data);
    std::fprintf(clip.written ? stdout : stderr, "%s\n", clip.line.c_str());
    return clip.written ? 0 : 1;
}
