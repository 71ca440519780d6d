// The highscore file ".HS": read at start-up, written when Escape ends the program, beside the
// program or, where the player may not write there, in the player's data folder.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gr_helpers.h"
#include "in_child.h"
#include "kit/keys.h"
#include "kit/stream.h"
#include "temp_folder.h"
#include "unprivileged.h"

namespace hl = kit::headless;

namespace {

// Plays one frame, sets the score, and ends with Escape in the next.
kit::headless::RunResult play_and_end(const GameFolder& folder, int final_points,
                                      int* highscore_at_start = nullptr) {
    Scenario game = playing_run(folder);
    game.at(1, [=] {
        park_enemies();
        if (highscore_at_start) *highscore_at_start = highscore;
        points = final_points;
    });
    hl::hold(2, kit::KEY_ESCAPE, 1);
    return game.run(10);
}

}  // namespace

TEST(Highscore, FileIsReadAtStartAndWrittenAsFourBytesAtTheEnd) {
    struct Case {
        const char* what;
        std::optional<std::string> file;
        int at_start;
        int points;  // when Escape is held
        std::string written;
    };
    const std::string bytes_1337("\x39\x05\x00\x00", 4);
    const Case cases[] = {
        {"no file", std::nullopt, 0, 0, le_bytes(0)},
        {"57 5 0 0", bytes_1337, 1337, 0, bytes_1337},
        {"8 bytes", bytes_1337 + "ABCD", 1337, 20, bytes_1337},
        {"shorter than 4 bytes", std::string("\x39\x05", 2), 0, 0, le_bytes(0)},
        {"negative", le_bytes(-5), -5, -10, le_bytes(-5)},
        {"a better score counts without a restart", le_bytes(10), 10, 50, le_bytes(50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        if (c.file) folder.write(".HS", *c.file);
        int at_start = 12345;
        auto result = play_and_end(folder, c.points, &at_start);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(at_start, c.at_start);
        EXPECT_EQ(folder.read(".HS"), c.written);
    }
}

// A stored -5 is beaten by a game that ends at 0 points; Enter makes 0 the highscore.
TEST(Highscore, NegativeStoredScoreIsBeatenByZero) {
    GameFolder folder = glyphraid_folder();
    folder.write(".HS", le_bytes(-5));
    Scenario game = playing_run(folder);
    game.at(1, [] {
        park_enemies();
        place_enemy(5, ship_row, 1);
    });
    game.at(2, [] {
        EXPECT_TRUE(shows_boxed_text(
            frame_pixels(), "Bravo!  Mit 0 Punkten hast du einen neuen Highscore!", 272, 350));
    });
    hl::tap(3, kit::KEY_ENTER);
    game.at(3, [] { EXPECT_EQ(highscore, 0); });
    auto result = game.run(4);
    EXPECT_EQ(result.frames, 4);
}

// A save that fails leaves what was there, says why in one line, and the program still ends
// normally: also where the save would wait on a pipe, or die of the file-size limit.
TEST(Highscore, AFailedSaveLeavesWhatWasThereAndEndsNormally) {
    struct Case {
        const char* what;
        bool fifo;        // .HS a named pipe a writer holds open
        bool folder;      // .HS a folder
        bool size_limit;  // run under a file-size limit of 0
        const char* cause;
    };
    const Case cases[] = {
        {"a folder", false, true, false, "it is a folder"},
        {"a FIFO held open by a writer", true, false, false, "it is a named pipe"},
        {"a file-size limit of 0, no file yet", false, false, true, "file too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        const auto hs = folder.path() / ".HS";
        int writer = -1;
        if (c.fifo) {
            ASSERT_EQ(mkfifo(hs.c_str(), 0666), 0);
            writer = open(hs.c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(writer, 0);
        }
        if (c.folder) std::filesystem::create_directory(hs);
        auto ended = in_child(
            [&] {
                // Through a pipe: a file would not take the line under the file-size limit.
                int line[2];
                if (pipe(line) != 0 || dup2(line[1], STDERR_FILENO) < 0) return std::string();
                close(line[1]);
                auto result = play_and_end(folder, 50);
                close(STDERR_FILENO);
                std::string said(4096, '\0');
                ssize_t n = read(line[0], said.data(), said.size());
                said.resize(n > 0 ? static_cast<size_t>(n) : 0);
                return std::string(result.ended && result.exit_code == 0 ? "ended|" : "failed|") +
                       said;
            },
            [&] {
                alarm(20);
                struct rlimit none = {0, 0};
                return !c.size_limit || setrlimit(RLIMIT_FSIZE, &none) == 0;
            });
        // Under the file-size limit the kept replays fail first, for the same cause.
        const std::string replays = c.size_limit
                                        ? std::string("could not save last.grreplay: ") + c.cause +
                                              "\ncould not save best.grreplay: " + c.cause + "\n"
                                        : "";
        EXPECT_EQ(ended, "ended|" + replays + "could not save .HS: " + c.cause + "\n");
        EXPECT_EQ(std::filesystem::is_fifo(hs), c.fifo);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().rfind(".HS.", 0), std::string::npos)
                << "left behind: " << entry.path();
        if (writer >= 0) close(writer);
    }
}

// A player without special rights: the score stays beside the program when the folder or the
// file there may be written, and goes to ~/.local/share/glyphraid/.HS otherwise (a game
// installed by the superuser), where the next start reads it.
TEST(Highscore, KeptWhereThePlayerMayWrite) {
    struct Case {
        const char* what;
        mode_t folder_mode;
        std::optional<std::string> beside;  // .HS beside the program before the run
        mode_t beside_mode;
        std::optional<std::string> kept;  // .HS in the data folder, before
        int points;
        std::optional<std::string> beside_after, kept_after;
    };
    const Case cases[] = {
        {"writable folder", 0777, std::nullopt, 0, std::nullopt, 50, le_bytes(50), std::nullopt},
        {"installed, first run", 0555, std::nullopt, 0, std::nullopt, 50, std::nullopt,
         le_bytes(50)},
        {"installed, score of the last run", 0555, std::nullopt, 0, le_bytes(70), 20, std::nullopt,
         le_bytes(70)},
        {"installed, score file the player may not write", 0555, le_bytes(900), 0444, std::nullopt,
         20, le_bytes(900), le_bytes(20)},
        {"installed, score file shared by all players", 0555, le_bytes(70), 0666, std::nullopt, 90,
         le_bytes(90), std::nullopt},
    };
    std::string home = temp_folder("glyphraid-home");
    ASSERT_FALSE(home.empty());
    ASSERT_EQ(chmod(home.c_str(), 0777), 0);
    const std::string kept_path = home + "/.local/share/glyphraid/.HS";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        if (c.beside) {
            folder.write(".HS", *c.beside);
            ASSERT_EQ(chmod((folder.path() / ".HS").c_str(), c.beside_mode), 0);
        }
        if (c.kept) {
            std::filesystem::create_directories(home + "/.local/share/glyphraid");
            std::ofstream(kept_path, std::ios::binary) << *c.kept;
            std::filesystem::permissions(home + "/.local", std::filesystem::perms::all);
            std::filesystem::permissions(home + "/.local/share", std::filesystem::perms::all);
            std::filesystem::permissions(home + "/.local/share/glyphraid",
                                         std::filesystem::perms::all);
            std::filesystem::permissions(kept_path, std::filesystem::perms::all);
        }
        ASSERT_EQ(chmod(folder.path().c_str(), c.folder_mode), 0);
        auto ended = run_unprivileged([&] {
            setenv("HOME", home.c_str(), 1);
            unsetenv("XDG_DATA_HOME");
            auto result = play_and_end(folder, c.points);
            return result.ended && result.exit_code == 0 ? "ended" : "failed";
        });
        EXPECT_EQ(ended, "ended");
        EXPECT_EQ(folder.read(".HS"), c.beside_after);
        EXPECT_EQ(kit::read_file(kept_path), c.kept_after);
        std::filesystem::remove_all(home + "/.local");
    }
    std::filesystem::remove_all(home);
}

// Another copy of the game saved a better score while this one ran: the better one stays.
TEST(Highscore, ABetterScoreSavedMeanwhileByAnotherCopyIsKept) {
    struct Case {
        const char* what;
        std::optional<std::string> at_start;
        std::string written_meanwhile;
        int points;
        std::string after;
    };
    const Case cases[] = {
        {"no file at start, 500 written meanwhile", std::nullopt, le_bytes(500), 20, le_bytes(500)},
        {"100 at start, 500 written meanwhile", le_bytes(100), le_bytes(500), 300, le_bytes(500)},
        {"a worse score written meanwhile", le_bytes(100), le_bytes(150), 300, le_bytes(300)},
        {"a broken file written meanwhile", le_bytes(100), "x", 30, le_bytes(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        if (c.at_start) folder.write(".HS", *c.at_start);
        Scenario game = playing_run(folder);
        game.at(1, [&] {
            park_enemies();
            points = c.points;
            folder.write(".HS", c.written_meanwhile);
        });
        hl::hold(2, kit::KEY_ESCAPE, 1);
        auto result = game.run(10);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(folder.read(".HS"), c.after);
    }
}

// Copies of the game that end at the same moment each keep the larger of their own score and
// the saved one, whatever order their reads and renames fall in: the largest survives.
TEST(Highscore, CopiesEndingTogetherKeepTheLargest) {
    constexpr int copies = 20, rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        GameFolder folder = glyphraid_folder();
        folder.write(".HS", le_bytes(10));
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        // The best score goes to a different copy each round, so no start order favours it.
        const int best_copy = (round * 7) % copies;
        std::vector<pid_t> children;
        for (int i = 0; i < copies; ++i) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(start[1]);
                if (chdir(folder.path().c_str()) != 0) _exit(1);
                load_highscore();
                char go;
                if (read(start[0], &go, 1) != 0) _exit(1);  // all go when the pipe closes
                points = i == best_copy ? 1000 : 100 + i;
                save_highscore();
                _exit(0);
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(folder.read(".HS"), le_bytes(1000));
    }
}

// A .HS too large for the kit to read whole still holds the score in its first 4 bytes.
TEST(Highscore, AHugeFileIsReadByItsFirstFourBytes) {
    GameFolder folder = glyphraid_folder();
    folder.write(".HS", le_bytes(1337));
    ASSERT_EQ(truncate((folder.path() / ".HS").c_str(), kit::max_read_size + 1), 0);
    int at_start = 0;
    auto result = play_and_end(folder, 20, &at_start);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(at_start, 1337);
    EXPECT_EQ(folder.read(".HS"), le_bytes(1337));
}

// Closing the terminal, logging out, kill, Ctrl+C or the window's close box end the game as
// Escape does: the score is saved. Ctrl+C keeps the shell's code for an interrupted program.
TEST(Highscore, EndsFromOutsideSaveTheScore) {
    struct Case {
        const char* what;
        std::function<void()> end;
        int exit_code;
    } cases[] = {
        {"SIGTERM", [] { raise(SIGTERM); }, 0},
        {"SIGHUP", [] { raise(SIGHUP); }, 0},
        {"SIGINT", [] { raise(SIGINT); }, 128 + SIGINT},
        {"the close box", [] { hl::close_window(2); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder folder = glyphraid_folder();
        folder.write(".HS", le_bytes(40));
        Scenario game = playing_run(folder);
        game.at(1, [&] {
            park_enemies();
            points = 70;
            c.end();
        });
        game.expect(Ends::ByItself);
        auto result = game.run(10);
        EXPECT_TRUE(result.ended);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.frames, 2);  // at the end of the frame the signal came in
        EXPECT_EQ(folder.read(".HS"), le_bytes(70));
    }
}
