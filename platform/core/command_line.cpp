// The desktop programs' command line (core/command_line.h).
#include "core/command_line.h"

#include <cctype>

#include "backend.h"

#ifndef KIT_GAME_VERSION
// Used unless the build defines the macro; --version then prints 0 after the program's name.
#define KIT_GAME_VERSION "0"
#endif

namespace kit::detail {

namespace {

// The games' replay files, as they are named when kept (kit::ReplayGame::extension).
constexpr const char* kReplayExtensions[] = {".gsreplay", ".grreplay"};

// Only text is lowered, so end must already be in lower case: "A.GSREPLAY" matches ".gsreplay",
// but an end of ".GSREPLAY" would match nothing.
bool ends_with_nocase(const std::string& text, const std::string& end) {
    if (text.size() <= end.size()) return false;  // a name is more than its extension
    const size_t from = text.size() - end.size();
    // std::tolower is undefined for negative values other than EOF, and bytes above 127 in a path
    // may be negative as plain char, hence the cast.
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[from + i])) != end[i]) return false;
    return true;
}

bool replay_file_name(const std::string& arg) {
    for (const char* extension : kReplayExtensions)
        if (ends_with_nocase(arg, extension)) return true;
    return false;
}

std::string help_text(const std::string& program) {
    return "Usage: " + program + " [--replay FILE | --replay last | --replay best | FILE]\n" +
           "Without an argument " + program + " starts as a game to play.\n" +
           "  --replay FILE   watch the replay in FILE instead\n"
           "  --replay last   watch the last game played\n"
           "  --replay best   watch the best game played\n"
           "  FILE            a replay file by itself (.gsreplay, .grreplay): as --replay FILE\n"
           "  -h, --help      print this and leave\n"
           "  --version       print the release and leave\n"
           "While a replay plays, Space pauses it, Right held runs it fast and Esc leaves.\n";
}

// Callers return this at once, so a replay accepted from earlier arguments is dropped with the
// rest of the line.
CommandLine refuse(const std::string& program, const std::string& what) {
    return {CommandLine::Act::Refuse, "", program + ": " + what + "; --help lists the options\n"};
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args, const std::string& program,
                              const std::string& release) {
    CommandLine line;
    const std::string replay_option = "--replay";
    // Arguments are read left to right and the first help, version or refusal ends the reading:
    // "--replay a --help" prints the help, "--bad --help" is refused.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") return {CommandLine::Act::Tell, "", help_text(program)};
        if (arg == "--version") return {CommandLine::Act::Tell, "", program + " " + release + "\n"};
        std::string replay;
        if (arg == replay_option) {
            // The end is tested first, so args[i + 1] is never read past the last argument.
            if (i + 1 == args.size() || args[i + 1].empty())
                return refuse(program, "--replay wants a replay file, last or best");
            // Stepping i here keeps the loop from reading the value again as an argument of its
            // own.
            replay = args[++i];
        } else if (arg.compare(0, replay_option.size() + 1, replay_option + "=") == 0) {
            // "--replay=last" leaves "last". "--replay=" leaves an empty string, since substr may
            // start exactly at the end.
            replay = arg.substr(replay_option.size() + 1);
            if (replay.empty())
                return refuse(program, "--replay wants a replay file, last or best");
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse(program, "unknown option " + arg);
        } else if (args.size() == 1 && replay_file_name(arg)) {
            replay = arg;  // as a file manager opens a file with the program
        } else {
            // A replay file's name also lands here when any other argument stands beside it, and
            // so does an empty argument.
            return refuse(program, "unknown argument " + arg);
        }
        // act doubles as the mark that a replay was already given.
        if (line.act == CommandLine::Act::Watch)
            return refuse(program, "one replay at a time, not also " + replay);
        line.act = CommandLine::Act::Watch;
        line.replay = replay;
    }
    return line;
}

CommandLine read_command_line(const std::vector<std::string>& args) {
    return read_command_line(args, backend::program_name(), KIT_GAME_VERSION);
}

}  // namespace kit::detail
