// Every game is kept as a replay, and a kept replay reruns the game exactly: played by a scripted
// player with pauses, a lost focus and a second game, kept as the last and the best game, and
// rerun headless to the same score, wave and frames; watching one writes nothing.
#include "core/replay_file.h"
#include "gs_helpers.h"
#include "kit/stream.h"
#include "replay/replay_runner.h"

namespace {

using namespace gs;
namespace h = kit::headless;

GameFolder game_folder() {
    GameFolder folder("gridsiege-replay");
    fill_game_folder(folder);
    return folder;
}

// Starts a game at frame, and moves and fires from then on, with a pause and a focus lost and
// regained on the way.
void play_a_game(int from) {
    h::hold(from, kit::KEY_ENTER, 3);
    for (int f = from + 10; f < from + 600; f += 7) h::tap(f, kit::KEY_LCONTROL);
    h::hold(from + 20, kit::KEY_LEFT, 40);
    h::hold(from + 90, kit::KEY_RIGHT, 25);
    h::tap(from + 120, kit::KEY_P);
    h::tap(from + 200, kit::KEY_P);
    h::hold(from + 210, kit::KEY_RIGHT, 30);
    h::press(from + 250, kit::KEY_LSHIFT);
    h::focus_lost(from + 260);
    h::focus_gained(from + 300);
    h::release(from + 310, kit::KEY_LSHIFT);
}

TEST(KeptReplay, AGameQuitThroughThePauseRerunsToItsFrameAndScore) {
    GameFolder folder = game_folder();
    play_a_game(5);
    h::tap(650, kit::KEY_ESCAPE);  // pause
    h::tap(660, kit::KEY_ESCAPE);  // and leave the game: the result screen
    h::close_window(700);
    h::RunResult result = play(folder, 2000, {}, Ends::ByItself);
    ASSERT_TRUE(result.ended);
    ASSERT_TRUE(folder.read("last.gsreplay"));
    ASSERT_EQ(folder.read("best.gsreplay"), folder.read("last.gsreplay"));
    const int score_then = score, wave_then = wave;

    ReplayRun rerun = rerun_replay(game_main, folder.file("last.gsreplay"), folder.path().string());
    EXPECT_TRUE(rerun.matches) << rerun.line;
    EXPECT_EQ(rerun.run_frames, 661) << rerun.line;
    EXPECT_EQ(score, score_then);
    EXPECT_EQ(wave, wave_then);
    EXPECT_NE(rerun.line.find("score " + std::to_string(score_then) + ", wave " +
                              std::to_string(wave_then)),
              std::string::npos)
        << rerun.line;
}

TEST(KeptReplay, TheSecondGameOfARunIsKeptAsTheLastWithTheBetterAsTheBest) {
    GameFolder folder = game_folder();
    play_a_game(5);
    h::tap(650, kit::KEY_ESCAPE);
    h::tap(660, kit::KEY_ESCAPE);
    h::tap(700, kit::KEY_ESCAPE);  // the result screen, back to the title
    h::hold(720, kit::KEY_ENTER, 3);
    h::tap(760, kit::KEY_ESCAPE);  // a second game, left at once
    h::tap(770, kit::KEY_ESCAPE);
    h::close_window(800);
    play(folder, 2000, {}, Ends::ByItself);
    auto last = folder.read("last.gsreplay"), best = folder.read("best.gsreplay");
    ASSERT_TRUE(last && best);
    EXPECT_NE(*last, *best);
    for (const char* which : {"last.gsreplay", "best.gsreplay"}) {
        SCOPED_TRACE(which);
        ReplayRun rerun = rerun_replay(game_main, folder.file(which), folder.path().string());
        EXPECT_TRUE(rerun.matches) << rerun.line;
    }
}

TEST(KeptReplay, WatchingOneWritesNeitherTheReplaysNorAnythingElse) {
    GameFolder folder = game_folder();
    play_a_game(5);
    h::close_window(400);  // in the middle of the game: it ends with the program
    play(folder, 2000, {}, Ends::ByItself);
    auto kept = folder.read("last.gsreplay");
    ASSERT_TRUE(kept);
    folder.write("watched.gsreplay", *kept);
    folder.remove("last.gsreplay");
    folder.remove("best.gsreplay");
    ReplayRun rerun =
        rerun_replay(game_main, folder.file("watched.gsreplay"), folder.path().string());
    EXPECT_TRUE(rerun.matches) << rerun.line;
    EXPECT_FALSE(folder.read("last.gsreplay"));
    EXPECT_FALSE(folder.read("best.gsreplay"));
}

}  // namespace

namespace {

using kit::detail::ReplayFile;

// A kept replay of a short game, for the cases below to change.
std::string a_kept_replay(const GameFolder& folder) {
    play_a_game(5);
    h::close_window(400);
    play(folder, 2000, {}, Ends::ByItself);
    return folder.read("last.gsreplay").value_or("");
}

ReplayFile read_kept(const std::string& bytes) {
    ReplayFile r;
    std::string why;
    EXPECT_TRUE(kit::detail::read_replay(bytes, &r, &why)) << why;
    return r;
}

TEST(KeptReplay, OneThatIsNotThisGamesOrDoesNotRerunSaysSoInALine) {
    GameFolder folder = game_folder();
    const std::string kept = a_kept_replay(folder);
    const ReplayFile r = read_kept(kept);
    ASSERT_GT(r.checks.size(), 3u);
    auto changed = [&](std::function<void(ReplayFile&)> change) {
        ReplayFile copy = r;
        change(copy);
        return kit::detail::write_replay(copy);
    };
    // The first key release that the game looks at: left down for longer from there on.
    size_t release = 0;
    while (r.keys[release].down || r.keys[release].key != kit::KEY_LEFT) ++release;
    struct Case {
        const char* what;
        std::string bytes;
        std::string data;  // m.txt in the folder, when it is to differ
        std::string says;
        bool played;  // the game ran (and went otherwise), or the replay was refused
    };
    const Case cases[] = {
        {"another game's",
         read_file(std::string(SOURCE_DIR) + "/tests/replays/glyphraid-flier.grreplay"), "",
         "it is a replay of glyphraid", false},
        {"recorded with other waves", kept, "1,2,3\n", "it was recorded with other data files",
         false},
        {"damaged", kept.substr(0, kept.size() - 10), "", "it is cut short", false},
        {"a key released later than it was",
         changed([&](ReplayFile& c) { c.keys[release].spot.frame += 5; }), "",
         "differs from the recording", true},
        {"a checksum that is not the game's", changed([](ReplayFile& c) { c.checks[2] ^= 1; }), "",
         "frame 180 differs from the recording", true},
        {"a score it did not reach", changed([](ReplayFile& c) { c.score += 10; }), "",
         "it ends with score", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameFolder here = game_folder();
        if (!c.data.empty()) here.write("m.txt", c.data);
        here.write("watched.gsreplay", c.bytes);
        ReplayRun rerun =
            rerun_replay(game_main, here.file("watched.gsreplay"), here.path().string());
        EXPECT_FALSE(rerun.matches);
        EXPECT_EQ(rerun.ran, c.played) << rerun.line;
        EXPECT_NE(rerun.line.find(c.says), std::string::npos) << rerun.line;
        EXPECT_EQ(rerun.line.find('\n'), std::string::npos) << rerun.line;
        if (!c.played) {
            const std::string start = "Gridsiege cannot play the replay " +
                                      kit::shown_path(here.file("watched.gsreplay")) + ": ";
            EXPECT_EQ(rerun.line.rfind(start, 0), 0u) << rerun.line;
        }
    }
}

}  // namespace
