// The desktop programs' command line: what each way of starting a game asks for, and the one
// line that refuses anything else.
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kit::detail::CommandLine;
using kit::detail::read_command_line;
using Act = CommandLine::Act;

// The name and version are fixed here because the answers quote them. The list leaves out the
// program's own name, so an empty one is a plain start.
CommandLine read(const std::vector<std::string>& args) {
    return read_command_line(args, "gridsiege", "1.2.3");
}

// A bare argument is taken as a replay by its ending, in capitals too, while the value after
// --replay may be any text, even --help. A --help after a complete --replay option wins over it,
// and replay is then left empty.
TEST(CommandLine, EachWayOfStartingAsksForWhatItSays) {
    struct Case {
        std::vector<std::string> args;
        Act act;
        std::string replay;
    } cases[] = {
        {{}, Act::Play, ""},
        {{"--replay", "last"}, Act::Watch, "last"},
        {{"--replay", "best"}, Act::Watch, "best"},
        {{"--replay", "runs/a game.gsreplay"}, Act::Watch, "runs/a game.gsreplay"},
        {{"--replay", "saved.bin"}, Act::Watch, "saved.bin"},  // any file, named as an option's
        {{"--replay=last"}, Act::Watch, "last"},
        {{"--replay", "--help"}, Act::Watch, "--help"},  // the option's value, whatever it is
        // A file manager passes the file alone; the kit does not know the game's extension yet.
        {{"/home/jo/Downloads/record.gsreplay"}, Act::Watch, "/home/jo/Downloads/record.gsreplay"},
        {{"C:\\Users\\Jo\\record.grreplay"}, Act::Watch, "C:\\Users\\Jo\\record.grreplay"},
        {{"RECORD.GSREPLAY"}, Act::Watch, "RECORD.GSREPLAY"},
        {{"--help"}, Act::Tell, ""},
        {{"-h"}, Act::Tell, ""},
        {{"--version"}, Act::Tell, ""},
        {{"--replay", "last", "--help"}, Act::Tell, ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Brackets keep the arguments apart in a failure's trace: an empty one shows as [] and a
        // name with a space stays one.
        for (const std::string& arg : c.args) shown += "[" + arg + "]";
        SCOPED_TRACE(shown);
        CommandLine line = read(c.args);
        // The text is printed on a mismatch, since a refusal says there which argument was at
        // fault.
        EXPECT_EQ(line.act, c.act) << line.text;
        EXPECT_EQ(line.replay, c.replay);
    }
}

TEST(CommandLine, HelpAndVersionAnswerForTheProgram) {
    EXPECT_EQ(read({"--version"}).text, "gridsiege 1.2.3\n");
    // A second name and version show that neither is built into the reader.
    EXPECT_EQ(read_command_line({"--version"}, "glyphraid", "2.0.0").text, "glyphraid 2.0.0\n");
    const std::string help = read({"--help"}).text;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.rfind("Usage: gridsiege ", 0), 0u) << help;
    for (const char* named : {"--replay FILE", "--replay last", "--replay best", "--version"})
        EXPECT_NE(help.find(named), std::string::npos) << named << " in\n" << help;
    EXPECT_EQ(help.back(), '\n');
}

// The line names the first argument that cannot be accepted: --x is refused even with --help after
// it. A bare file must stand alone, so of two files the first is named, and an empty value counts
// as a missing one.
TEST(CommandLine, AnythingElseIsRefusedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--x"}, "gridsiege: unknown option --x; --help lists the options\n"},
        {{"-replay", "last"}, "gridsiege: unknown option -replay; --help lists the options\n"},
        {{"--replay"},
         "gridsiege: --replay wants a replay file, last or best; --help lists the options\n"},
        {{"--replay", ""},
         "gridsiege: --replay wants a replay file, last or best; --help lists the options\n"},
        {{"--replay="},
         "gridsiege: --replay wants a replay file, last or best; --help lists the options\n"},
        {{"notes.txt"}, "gridsiege: unknown argument notes.txt; --help lists the options\n"},
        {{".gsreplay"}, "gridsiege: unknown argument .gsreplay; --help lists the options\n"},
        {{"a.gsreplay", "b.gsreplay"},
         "gridsiege: unknown argument a.gsreplay; --help lists the options\n"},
        {{"--replay", "last", "best"},
         "gridsiege: unknown argument best; --help lists the options\n"},
        {{"--replay", "last", "--replay", "best"},
         "gridsiege: one replay at a time, not also best; --help lists the options\n"},
        {{"--x", "--help"}, "gridsiege: unknown option --x; --help lists the options\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += "[" + arg + "]";
        SCOPED_TRACE(shown);
        CommandLine line = read(c.args);
        EXPECT_EQ(line.act, Act::Refuse);
        EXPECT_EQ(line.text, c.line);
    }
}

}  // namespace
