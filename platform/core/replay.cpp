// Replays: every run recorded from its start, the last and the best game kept, and a replay
// played back instead of a player, in the window or headless.
#include "core/replay.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <tuple>

#include "core/internal.h"
#include "core/replay_file.h"
#include "kit/app.h"
#include "kit/kept_files.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/replay.h"
#include "kit/stream.h"
#include "kit/window.h"

#ifndef KIT_GAME_VERSION
// read_replay refuses a file whose version is empty, so a build that sets none still gets a
// printable one.
#define KIT_GAME_VERSION "0"
#endif

namespace kit {

namespace {

using detail::ReplayFile;
using detail::ReplayShow;
using detail::ReplaySpot;

// read_body accepts at most end.frame / 60 checksums, so a shorter interval here would make it
// refuse the files it wrote.
constexpr int kCheckFrames = 60;  // a checksum every second of play
constexpr int kFastFrames = 4;    // Right held: one frame in four is shown
constexpr int kHelpFrames = 150;  // the watching keys' note, about two and a half seconds

enum class Mode { Off, Recording, Playing };

// One run's whole state, for recording and playback alike; reset_replay replaces it in one
// assignment.
struct Run {
    Mode mode = Mode::Off;
    ReplayGame game;
    ReplaySpot spot;  // where the run is now
    ReplayFile file;  // what was recorded, or the replay that plays
    // Recording: the game going on, and where it began.
    bool in_game = false;
    // Games started so far in this run, counted while playing too: that is how playback knows it
    // has reached file.game_number.
    uint32_t games = 0;
    uint32_t game_start = 0;
    // Playing.
    std::string wanted;  // the path, "last" or "best", until keep_replays reads it
    ReplayShow show = ReplayShow::Window;
    // Places in file.keys, file.clock and file.values. Each stream is used up strictly in recorded
    // order.
    size_t next_key = 0, next_clock = 0, next_value = 0;
    bool paused = false, fast = false, leave = false;
    detail::ReplayOutcome outcome;
};

Run run;

// Recording and playback must call this at the same points of a run. The multiplier is odd, so two
// different 32-bit generator values never give the same term.
uint32_t state_checksum() {
    ReplayState state = run.game.state ? run.game.state() : ReplayState{};
    // The generator is the kit's: its state shapes every game that draws from it.
    return state.checksum ^ (uint32_t(random_state()) * 0x9E3779B1u);
}

std::string kept_path(const std::string& which) {
    return kept_file_path(which + "." + run.game.extension, run.game.name);
}

// --- recording ---

std::tuple<int, int> rank(const ReplayFile& r) {
    // Tuples compare from the left, so the wave decides and the score breaks ties: wave 5 with 100
    // points beats wave 4 with 9000.
    return {r.wave, r.score};
}

// The streams are not cleared here: a later game's replay has to rerun the whole program from its
// start to reach that game. Only the fields describing the kept game are overwritten each time.
void keep_game(detail::ReplayEnd how) {
    // Cleared first, so the program's end does not keep the same game a second time.
    run.in_game = false;
    ReplayFile& r = run.file;
    ReplayState state = run.game.state ? run.game.state() : ReplayState{};
    r.game_number = run.games;
    r.game_start = run.game_start;
    r.end = run.spot;
    r.end_kind = how;
    r.score = state.score;
    r.wave = state.wave;
    r.checksum = state_checksum();
    const std::string bytes = detail::write_replay(r);
    bool saved = true;
    const std::string last = kept_path("last");
    if (!last.empty()) saved = backend::save_file_whole(last, bytes);
    if (!last.empty() && saved) backend::replay_kept(last);
    const std::string best = kept_path("best");
    if (!best.empty()) {
        std::optional<std::string> old = read_file(best);
        ReplayFile kept;
        std::string why;
        // The order matters: old is read only when present, and kept only once it has parsed. A
        // best that is damaged or of another game is replaced; an equal rank leaves the old one.
        bool better = !old || !detail::read_replay(*old, &kept, &why) || kept.game != r.game ||
                      rank(r) > rank(kept);
        // The save stands left of &&, so the best is still written when saving the last one
        // failed.
        if (better) saved = backend::save_file_whole(best, bytes) && saved;
    }
    if (!saved) detail::show_kit_note("The replay could not be saved (see the log)", 180);
}

// --- playing ---

// The replay is over, or it went otherwise than recorded: what it proved, then the end.
[[noreturn]] void finish(bool reached_end, const std::string& differs) {
    detail::ReplayOutcome& o = run.outcome;
    const ReplayFile& r = run.file;
    ReplayState state = run.game.state ? run.game.state() : ReplayState{};
    // From here on replay_program_ending does not judge this playback again, and replay_watch_key
    // takes any key as leaving.
    o.finished = true;
    o.score = state.score;
    o.wave = state.wave;
    o.run_frames = int(run.spot.frame);
    o.frames = int(run.spot.frame - r.game_start);
    std::string why = differs;
    // The first cause found is the one reported; each later test runs only while why is still
    // empty.
    if (why.empty() && !reached_end) why = "it ended before the recording did";
    if (why.empty() && (state.score != r.score || state.wave != r.wave))
        why = "it ends with score " + std::to_string(state.score) + ", wave " +
              std::to_string(state.wave) + ", not the recorded " + std::to_string(r.score) +
              ", wave " + std::to_string(r.wave);
    if (why.empty() && state_checksum() != r.checksum) why = "its last frame differs";
    o.matches = why.empty();
    std::string stats = "score " + std::to_string(o.score) + ", wave " + std::to_string(o.wave) +
                        ", " + std::to_string(o.frames) + " frames (" +
                        detail::replay_time(o.frames) + ")";
    o.line = o.matches
                 ? r.game + " " + r.game_version + ": " + stats + ": reruns as recorded"
                 : r.game + " " + r.game_version + " replay on " + KIT_GAME_VERSION + ": " + why;
    // What it proved is said in a line, as the verifier says it: a player watching from a
    // terminal (or a page's console) sees it too.
    if (run.show == ReplayShow::Window) std::printf("%s\n", o.line.c_str()), std::fflush(stdout);
    // Headless, the exit status carries the result: 0 for a match, 1 for a difference.
    if (run.show != ReplayShow::Window) {
        detail::stop_sound();
        backend::exit_program(o.matches ? 0 : 1);
    }
    if (!o.matches) stop_with_message(app_title() + ": this replay does not rerun here: " + why);
    // In the window the last picture stays, with the result, until the player leaves.
    detail::show_kit_note("End of the replay: " + stats + ". Any key leaves.", 1 << 30);
    // An Esc from before the end must not close the result; only a key pressed from now on does.
    run.leave = false;
    while (!run.leave && !detail::end_requested()) detail::present_waiting_note();
    detail::end_if_requested();
    detail::stop_sound();
    backend::exit_program(0);
}

std::string spot_text(const ReplaySpot& spot) {
    return "frame " + std::to_string(spot.frame);
}

// Relies on the keys being sorted by spot. At {120, 2} a change recorded at {120, 3} waits for the
// next input call, unless whole_frame is set: then all that is left of frame 120 is applied.
void apply_keys(bool whole_frame) {
    const std::vector<detail::ReplayKey>& keys = run.file.keys;
    while (run.next_key < keys.size()) {
        const detail::ReplayKey& key = keys[run.next_key];
        if (key.spot.frame > run.spot.frame || (!whole_frame && key.spot.call > run.spot.call))
            break;
        detail::apply_key_change(key.key, key.down);
        ++run.next_key;
    }
}

// For runs that ended with the game still going. A game that ended by itself is settled in
// replay_game_ended instead.
bool at_recorded_end() {
    return run.file.end_kind == detail::ReplayEnd::Program && run.spot == run.file.end;
}

void load_replay() {
    const std::string title = app_title();
    std::string path = run.wanted;
    if (path == "last" || path == "best") path = kept_path(path);
    FileError error;
    std::optional<std::string> bytes = read_file(path, &error);
    if (!bytes)
        stop_with_message(title + " cannot play the replay " + shown_path(path) + ": " +
                          (error.kind == FileError::Kind::Missing ? "there is no such file"
                           : error.words.empty()                  ? "it cannot be read"
                                                                  : error.words));
    std::string why;
    if (!detail::read_replay(*bytes, &run.file, &why))
        stop_with_message(title + " cannot play the replay " + shown_path(path) + ": " + why);
    const ReplayFile& r = run.file;
    if (r.game != run.game.name)
        stop_with_message(title + " cannot play the replay " + shown_path(path) +
                          ": it is a replay of " + r.game);
    // Other data files could make the game run differently, so they are refused here rather than
    // reported later as a difference in play.
    uint64_t here = detail::replay_data_hash(run.game.data_files);
    if (r.data_hash != here) {
        // Two numbers of 16 digits, the 12 characters between them and the terminator take 45
        // bytes.
        char hashes[64];
        std::snprintf(hashes, sizeof hashes, "%016llx, these are %016llx",
                      static_cast<unsigned long long>(r.data_hash),
                      static_cast<unsigned long long>(here));
        stop_with_message(title + " cannot play the replay " + shown_path(path) +
                          ": it was recorded with other data files (theirs hash " + hashes + ")");
    }
    run.outcome.game = r.game;
    run.outcome.version = r.game_version;
    // Set last: until every check has passed the mode stays Off, and the other replay functions do
    // not act on a half-accepted file.
    run.mode = Mode::Playing;
}

}  // namespace

void keep_replays(const ReplayGame& game) {
    // Stored before load_replay, which needs the name, the extension and the data files.
    run.game = game;
    if (!run.wanted.empty()) {
        load_replay();
        return;
    }
    run.mode = Mode::Recording;
    run.file = ReplayFile{};
    run.file.game = game.name;
    run.file.game_version = KIT_GAME_VERSION;
    run.file.data_hash = detail::replay_data_hash(game.data_files);
    run.file.date = int64_t(std::time(nullptr));
}

void replay_game_started() {
    // games is raised below, hence the + 1: for a kept second game the note appears when one game
    // has been counted.
    if (run.mode == Mode::Playing && run.show == ReplayShow::Window &&
        run.games + 1 == run.file.game_number)
        detail::show_kit_note("Replay: Space pauses, Right runs fast, Esc leaves", kHelpFrames);
    ++run.games;
    if (run.mode != Mode::Recording) return;
    run.in_game = true;
    run.game_start = run.spot.frame;
}

void replay_game_ended() {
    if (run.mode == Mode::Playing) {
        // Earlier games of the run may end without consequence. The kept one must end at exactly
        // the recorded spot, or the replay counts as ended too early.
        if (run.games == run.file.game_number && run.file.end_kind == detail::ReplayEnd::GameOver)
            finish(run.spot == run.file.end, "");
        return;
    }
    if (run.mode == Mode::Recording && run.in_game) keep_game(detail::ReplayEnd::GameOver);
}

// While playing, the argument is ignored: after recording 3 and 7, the second call returns 7
// whatever is passed. The game must therefore call this equally often in both runs.
int replay_value(int value) {
    if (run.mode == Mode::Recording) run.file.values.push_back(value);
    if (run.mode != Mode::Playing) return value;
    if (run.next_value >= run.file.values.size())
        finish(false, "the game reads more values than were recorded, at " + spot_text(run.spot));
    return run.file.values[run.next_value++];
}

bool replay_playing() {
    return run.mode == Mode::Playing;
}

namespace detail {

std::string replay_time(int frames) {
    // Widened first, since ten times a large frame count overflows an int. Tenths are cut, not
    // rounded: 5738 frames give 956 tenths, shown as 1:35.6.
    int tenths = int(int64_t(frames) * 10 / 60);
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d.%d", tenths / 600, tenths / 10 % 60, tenths % 10);
    return text;
}

void play_replay(const std::string& what, ReplayShow show) {
    run.wanted = what;
    run.show = show;
}

void replay_input_point() {
    if (run.mode == Mode::Playing) {
        // Tested before the call is counted: a recorded end at {500, 3} means three calls were
        // completed, so the fourth one stops here.
        if (at_recorded_end()) finish(true, "");
        apply_keys(false);
    }
    // Counted in every mode, so calls made before keep_replays shift a recording and its playback
    // alike.
    ++run.spot.call;
}

void replay_key_changed(int key, bool down) {
    if (run.mode != Mode::Recording) return;
    // The spot is taken before replay_input_point counts the current call, and apply_keys compares
    // before counting too, so both sides use the same number.
    run.file.keys.push_back({run.spot, uint8_t(key), down});
}

void replay_wait_over(int code) {
    if (run.mode != Mode::Playing || code != 0) return;
    // The recording ended during the wait (the window closed), or the game waits where the
    // player never made it wait.
    run.spot.call -= 1;
    // The input point before this had already counted its call; with that taken back, the test and
    // the message refer to the spot where the wait stood.
    if (at_recorded_end()) finish(true, "");
    finish(false,
           "the game waits for a key the recording does not hold, at " + spot_text(run.spot));
}

int replay_clock(int reading) {
    if (run.mode == Mode::Recording) run.file.clock.push_back(uint32_t(reading));
    if (run.mode != Mode::Playing) return reading;
    if (run.next_clock >= run.file.clock.size())
        finish(false,
               "the game reads the clock more often than recorded, at " + spot_text(run.spot));
    return int(run.file.clock[run.next_clock++]);
}

bool replay_frame() {
    if (run.mode == Mode::Off) return true;
    // Changes that came after the frame's last input call have no later call to apply them, so
    // they go in before the frame number moves on.
    if (run.mode == Mode::Playing) apply_keys(true);
    const uint32_t presented = run.spot.frame + 1;
    if (presented % kCheckFrames == 0) {
        // Frame 60 is compared with checks[0], frame 120 with checks[1]. A frame beyond the list
        // is not compared.
        const size_t k = presented / kCheckFrames - 1;
        if (run.mode == Mode::Recording) {
            run.file.checks.push_back(state_checksum());
        } else if (k < run.file.checks.size() && run.file.checks[k] != state_checksum()) {
            // Moved on by hand, so that finish counts the differing frame among those played.
            run.spot.frame = presented;
            finish(false, "frame " + std::to_string(presented) + " differs from the recording");
        }
    }
    run.spot = {presented, 0};
    if (run.mode != Mode::Playing) return true;
    if (at_recorded_end()) finish(true, "");
    if (run.spot.frame > run.file.end.frame)
        finish(false, "it goes on past the recording's end, at " + spot_text(run.spot));
    // Earlier games run unseen: with game_start 300, frame 301 is the first one shown.
    if (run.show == ReplayShow::None || run.spot.frame <= run.file.game_start) return false;
    if (run.show == ReplayShow::Frames) return true;
    // Paused: the same picture, with its note, until Space again.
    while (run.paused && !run.leave && !end_requested()) present_waiting_note();
    // Ending is only requested; leave stays set, so replay_program_ending does not report the
    // early end as a difference.
    if (run.leave) request_end(0);
    return !run.fast || run.spot.frame % kFastFrames == 0;
}

void replay_watch_key(int key, bool down) {
    if (run.mode != Mode::Playing) return;
    // Right acts while held, so its release has to be handled before the line that drops releases.
    if (key == KEY_RIGHT) run.fast = down;
    if (!down) return;
    if (key == KEY_SPACE) {
        run.paused = !run.paused;
        if (run.paused)
            show_kit_note("Paused: Space goes on", 1 << 30);
        else
            show_kit_note("", 0);
    }
    // At the end any key leaves; while it plays, Esc.
    if (key == KEY_ESCAPE || run.outcome.finished) run.leave = true;
}

void replay_program_ending() {
    if (run.mode == Mode::Playing && !run.outcome.finished) {
        if (run.file.end_kind == ReplayEnd::Program && run.spot == run.file.end) finish(true, "");
        if (!run.leave)
            finish(false,
                   "the game ends at " + spot_text(run.spot) + ", before the recording does");
    }
    // Without a game under way nothing is written, and the last game already kept stands.
    if (run.mode == Mode::Recording && run.in_game) keep_game(ReplayEnd::Program);
}

const ReplayOutcome& replay_outcome() {
    return run.outcome;
}

void reset_replay() {
    run = Run{};
}

}  // namespace detail

}  // namespace kit
