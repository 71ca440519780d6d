// The desktop programs' command line: nothing plays the game, --replay (or a replay file by
// itself, as a file manager passes it) watches a replay, --help and --version answer and leave.
// The desktop's main() reads it (sdl/main.cpp) before anything else starts.
#pragma once
#ifndef KIT_INTERNAL
#error "core/command_line.h belongs to the kit; games include the headers in kit/"
#endif
#include <string>
#include <vector>

namespace kit::detail {

struct CommandLine {
    enum class Act {
        Play,    // no argument: the game, as a player plays it
        Watch,   // replay: a replay file's path as given, or "last" or "best"
        Tell,    // text goes to stdout, and the program ends with 0 (--help, --version)
        Refuse,  // text, one line, goes to stderr, and the program ends with 2
    };
    Act act = Act::Play;
    std::string replay;
    std::string text;  // with its line ends
};

// The arguments after the program's own path, for the program named program (as its help and
// its messages call it) of the given release. The replay files' extensions are the games'
// (.gsreplay, .grreplay): the kit learns which game it runs only from game_main, so either is
// taken for a replay by itself, and the game then says whether it is one of its own.
CommandLine read_command_line(const std::vector<std::string>& args, const std::string& program,
                              const std::string& release);
// The same for this program: its name, and the release the kit is built for.
CommandLine read_command_line(const std::vector<std::string>& args);

}  // namespace kit::detail
