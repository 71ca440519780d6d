// The headless backend: the kit's window, clock, key and end calls with no window, driven by
// run() with a key script and a virtual clock.
#include "kit/headless.h"

#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "backend.h"
#include "core/pacer.h"
#include "core/replay.h"
#include "headless/sound_clock.h"
#include "kit/app.h"
#include "png/png.h"

namespace kit {

namespace {

struct KeyChange {
    int key;    // 0: a focus change; kCloseBox: the close box
    bool down;  // for a focus change: gained
};
constexpr int kCloseBox = -1;

// Thrown to leave the game's code at the end of a run; run() catches it. The games catch
// nothing, so it passes straight through them.
struct RunEnd {
    bool ended;  // the game ended itself
    int exit_code;
    std::string message;
};

struct Session {
    bool active = false;
    int max_frames = 0;
    int frame = 0;           // presents made, plus the frames wait_key let pass
    int64_t clock = 0;       // virtual milliseconds
    detail::Pacer pacer{1};  // in milliseconds
    bool stop_requested = false;
    std::string message;         // shown by the game as it stopped
    bool main_returned = false;  // the game's main returned main_result
    int main_result = 0;
    std::vector<uint32_t> presented;  // the last presented frame
    int presented_width = 0, presented_height = 0;
};

Session session;
std::map<int, std::vector<KeyChange>> script;
std::function<void(int)> hook;
std::bitset<256> physical;  // keys down in the script, whether the kit counts them or not

void apply_change(const KeyChange& change) {
    if (change.key > 0 && change.key < 256) physical[change.key] = change.down;
    if (change.key == kCloseBox) {
        detail::request_close();
    } else if (change.key != 0) {
        detail::run_comfort_key(detail::key_event(change.key, change.down));
    } else if (!change.down) {
        detail::keys_focus_changed();
    } else {
        detail::keys_focus_changed(physical);
        for (int code = 1; code < 256; ++code)
            if (physical[code]) detail::key_event(code, true);
    }
}

// Applies the changes scheduled for frame, then forgets them and any left behind, so a script
// fed frame by frame over hours of play stays as small as what is still to come.
void apply_script(int frame) {
    auto it = script.find(frame);
    if (it != script.end())
        for (const KeyChange& change : it->second) apply_change(change);
    script.erase(script.begin(), script.upper_bound(frame));
}

bool script_after(int frame) {
    return script.upper_bound(frame) != script.end();
}

void advance_clock(int64_t to) {
    if (to <= session.clock) return;
    int64_t step = to - session.clock;
    session.clock = to;
    while (step > 0) {
        int part = int(std::min<int64_t>(step, INT_MAX));
        headless::advance_sound(part);
        step -= part;
    }
}

// Moves on to the next frame: the clock to the next slot, and the frame count.
void next_frame() {
    advance_clock(session.pacer.next_slot(session.clock));
    ++session.frame;
}

void stop_if_due() {
    if (session.stop_requested || session.frame >= session.max_frames) throw RunEnd{false, 0, ""};
}

void add_change(int frame, int key, bool down) {
    if (frame < 0) frame = 0;
    script[frame].push_back({key, down});
}

}  // namespace

// --- what the backend provides ---

std::string backend::open_window(int /*width*/, int /*height*/, const std::string& /*title*/) {
    session.pacer.start(session.clock);
    return "";
}

void backend::set_window_title(const std::string& /*title*/) {}

void backend::replay_kept(const std::string& /*path*/) {}

void backend::set_window_icon(const uint32_t* /*pixels*/, int /*size*/) {}

void backend::present_frame(const uint32_t* pixels, int width, int height) {
    if (!session.active) return;
    if (pixels) {
        session.presented.assign(pixels, pixels + size_t(width) * size_t(height));
        session.presented_width = width;
        session.presented_height = height;
    }
    advance_clock(session.pacer.next_slot(session.clock));
    int presented_frame = session.frame++;
    if (hook) hook(presented_frame);
    stop_if_due();
    apply_script(session.frame);
}

void backend::read_events() {}  // the script is applied as each frame begins

bool backend::wait_for_events() {
    if (!session.active) return false;
    if (!script_after(session.frame)) throw RunEnd{false, 0, ""};
    next_frame();
    stop_if_due();
    apply_script(session.frame);
    return true;
}

int backend::millisecs() {
    return int(uint32_t(uint64_t(session.clock)));
}

void backend::delay(int ms) {
    if (ms > 0) advance_clock(session.clock + ms);
}

void backend::show_message(const std::string& text) {
    if (session.active)
        session.message = text;
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void backend::exit_program(int code) {
    if (!session.active) std::exit(code);
    if (session.main_returned) code = session.main_result;
    throw RunEnd{true, code, session.message};
}

// --- the test driver ---

namespace headless {

namespace {

// Ends a run: sound off, script and hook dropped, back to the folder it started in.
void finish_run(const char* saved_dir) {
    detail::stop_sound();
    session.active = false;
    script.clear();
    hook = nullptr;
    if (saved_dir && chdir(saved_dir) != 0) {
        // The old folder is gone; stay where we are.
    }
}

}  // namespace

RunResult run(int (*main)(), const RunOptions& options) {
    RunResult result;
    if (!main || session.active) return result;

    detail::reset_kit();
    if (!options.replay.empty())
        detail::play_replay(options.replay, options.replay_frames ? detail::ReplayShow::Frames
                                                                  : detail::ReplayShow::None);
    physical.reset();
    session = Session{};
    session.active = true;
    session.max_frames = options.max_frames;
    session.clock = options.clock_start;
    session.pacer.start(session.clock);

    std::unique_ptr<char, decltype(&free)> saved_dir(getcwd(nullptr, 0), &free);
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) {
        result.ended = true;
        result.exit_code = 1;
        result.message = "cannot enter folder " + options.folder;
        finish_run(nullptr);
        return result;
    }

    headless::restart_sound_clock();
    detail::start_sound(options.sound_device);
    apply_script(0);
    try {
        if (session.max_frames <= 0) throw RunEnd{false, 0, ""};
        session.main_result = main();
        session.main_returned = true;
        end_program();  // as a program's main returning: exit functions, sound off
    } catch (const RunEnd& end) {
        result.ended = end.ended;
        result.exit_code = end.exit_code;
        result.message = end.message;
    } catch (...) {
        finish_run(saved_dir.get());
        throw;
    }
    result.frames = session.frame;
    finish_run(saved_dir.get());
    return result;
}

void press(int frame, int key) {
    add_change(frame, key, true);
}
void release(int frame, int key) {
    add_change(frame, key, false);
}

void tap(int frame, int key) {
    press(frame, key);
    release(frame, key);
}

void hold(int frame, int key, int frames) {
    press(frame, key);
    release(frame + (frames > 0 ? frames : 0), key);
}

void focus_lost(int frame) {
    add_change(frame, 0, false);
}
void focus_gained(int frame) {
    add_change(frame, 0, true);
}
void close_window(int frame) {
    add_change(frame, kCloseBox, true);
}

void pad_button(PadButton button, bool down) {
    detail::pad_button_event(int(button), down);
}

void clear_script() {
    script.clear();
}

void on_present(std::function<void(int frame)> fn) {
    hook = std::move(fn);
}
void stop() {
    session.stop_requested = true;
}
int frame() {
    return session.frame;
}

void set_clock(uint32_t ms) {
    session.clock = ms;
    session.pacer.start(session.clock);
}

bool save_png(const std::string& path) {
    return detail::write_png(path, session.presented.data(), session.presented_width,
                             session.presented_height);
}

std::vector<uint32_t> presented_frame() {
    return session.presented;
}

}  // namespace headless

}  // namespace kit
