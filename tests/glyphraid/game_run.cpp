/*
 * Gives a test its own copy of the game's data folder and runs the whole game headless in it,
 * calling the test's hooks as frames are presented. A hook runs in the middle of the game, so it
 * can set the game's globals through the enemy and sky helpers here and check the result in a
 * later frame. The remaining helpers filter the recorded sound events and examine the pixels of a
 * presented frame. After the run, anything that departed from the script, including a hook that
 * was not reached, becomes a test failure.
 */
#include "game_run.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "kit/app.h"
#include "kit/font.h"
#include "kit/keys.h"
#include "scripted_run.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

GameFolder::GameFolder(bool real_music) {
    std::string made = temp_folder("glyphraid-test");
    if (made.empty()) throw std::runtime_error("no temporary folder");
    dir_ = made;
    fs::copy(fs::path(SOURCE_DIR) / "glyphraid" / "data", dir_, fs::copy_options::recursive);
    fs::create_directories(dir_ / "s");
    for (int i = 0; i < 4; ++i) {
        std::string name = "s/" + std::to_string(i) + ".ogg";
        if (!fs::exists(dir_ / name) || (i == 0 && !real_music)) write(name, standin_sound());
    }
}

GameFolder::~GameFolder() {
    // Errors go into this code and are dropped, because an exception leaving a destructor would
    // end the test program.
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its entries could not be
    // removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
#ifdef _WIN32
    // A file the game still holds open (its title text stays open between runs) goes only when
    // it is closed, and the C++ library's remove_all waits for that for ever: each entry is
    // removed once, deepest first, and what stays is left to the system's temporary folder.
    std::vector<fs::path> entries;
    for (auto it = fs::recursive_directory_iterator(dir_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored))
        entries.push_back(it->path());
    // The iterator gives a folder before its contents, and fs::remove takes only empty folders,
    // hence the reverse order.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        fs::remove(*entry, ignored);
    fs::remove(dir_, ignored);
#else
    fs::remove_all(dir_, ignored);
#endif
}

// Replaces the whole file. Binary mode keeps line feeds and carriage returns exactly as the test
// gave them.
void GameFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> GameFolder::read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    // On some systems a directory opens as a stream without error, so it is ruled out separately.
    if (!in || fs::is_directory(dir_ / name)) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void GameFolder::remove(const std::string& name) const {
    fs::remove(dir_ / name);
}

kit::headless::RunResult GameRun::run(int max_frames, bool start_playing) {
    namespace hl = kit::headless;
    if (start_playing) hl::tap(1, kit::KEY_ENTER);
    auto hooks = hooks_;
    std::set<int> presented;
    hl::on_present([&hooks, &presented](int frame) {
        // Noted before the hook lookup, so that problems() can tell which hooks had their frame.
        presented.insert(frame);
        auto it = hooks.find(frame);
        if (it == hooks.end()) return;
        for (const auto& fn : it->second) fn();
    });
    hl::RunOptions options;
    options.folder = folder_.path().string();
    options.max_frames = max_frames;
    options.clock_start = clock_start;
    auto result = hl::run(game_main, options);
    std::string wrong = problems(result, max_frames, presented);
    if (!wrong.empty()) ADD_FAILURE() << "The game did not run as scripted:" << wrong;
    return result;
}

// Returns an empty string for a good run. A clean end by Escape is accepted as it is, unless the
// test expects the game to end by itself; then the run is checked against that.
std::string GameRun::problems(const kit::headless::RunResult& result, int max_frames,
                              const std::set<int>& presented) const {
    // The kit keeps its key state after a run: Escape still down is the one the game ended on.
    bool by_escape = result.ended && kit::key_down(kit::KEY_ESCAPE) && result.exit_code == 0 &&
                     result.message.empty();
    std::string out;
    if (!by_escape || end_expected_)
        out = unscripted(result, max_frames, end_expected_ ? Ends::ByItself : Ends::Never);
    // Without this, the expectations in a hook set beyond the last frame would be skipped and the
    // test would still pass.
    for (const auto& [frame, fns] : hooks_) {
        if (!presented.count(frame)) {
            out += "\n  frame " + std::to_string(frame) +
                   " was never presented, so its hook never ran";
        }
    }
    return out;
}

// An enemy moves a row once more than `speed` milliseconds have passed since `time`; 1 << 30 is
// about 12 days, so it stays at row -1000 for the whole run.
void park_enemies() {
    for (auto& enemy : enemies) {
        enemy->row = -1000;
        enemy->speed = 1 << 30;
        enemy->time = now;
        enemy->dead = 0;
    }
}

// The column is left alone, so the index decides the lane: enemy 5 appears in lane 57. The huge
// speed holds it at the given row.
void place_enemy(int i, int row, int shape) {
    enemies[i]->row = row;
    enemies[i]->shape = shape;
    enemies[i]->dead = 0;
    enemies[i]->speed = 1 << 30;
    enemies[i]->time = now;
}

// Plays come in the order they were recorded; the channel of one can be passed to pans_of to get
// its panning.
std::vector<kit::headless::SoundEvent> plays_of(const std::string& sound) {
    std::vector<kit::headless::SoundEvent> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play && e.sound == sound) out.push_back(e);
    return out;
}

std::vector<double> pans_of(kit::Channel channel) {
    std::vector<double> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Pan && e.channel == channel) out.push_back(e.pan);
    return out;
}

// With one flat colour behind everything, a test can work out the expected picture pixel by pixel.
void plain_sky() {
    for (auto& stars : star_images) {
        auto sky = std::make_shared<kit::Image>();
        sky->width = screen_width;
        sky->height = screen_height;
        sky->pixels.assign(static_cast<size_t>(screen_width) * screen_height, background);
        stars = kit::sparse_image(*sky, background);
    }
}

std::vector<uint32_t> frame_pixels() {
    return kit::headless::presented_frame();
}

// Gives 0 outside the screen or for a frame of another size, so text reaching over an edge fails
// to match instead of reading out of bounds.
uint32_t pixel(const std::vector<uint32_t>& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    if (frame.size() != static_cast<size_t>(screen_width) * screen_height) return 0;
    return frame[static_cast<size_t>(y) * screen_width + x];
}

static bool text_matches(const std::vector<uint32_t>& frame, const std::string& text, int x, int y,
                         bool boxed) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = kit::font_glyph(static_cast<unsigned char>(text[i]));
        // A byte without a glyph can't be recognised on screen, so the text counts as not shown.
        if (!rows) return false;
        for (int r = 0; r < kit::FONT_HEIGHT; ++r) {
            for (int c = 0; c < kit::FONT_WIDTH; ++c) {
                uint32_t p = pixel(frame, x + static_cast<int>(i) * 8 + c, y + r);
                // The top bit is the leftmost column: a row of 0x41 has its dots in columns 1 and
                // 7.
                bool dot = rows[r] & (0x80 >> c);
                if (dot && p != white) return false;
                // Below the band the glyph stands over whatever was drawn before.
                if (boxed && !dot && r < cell_size.y && p != background) return false;
            }
        }
    }
    return true;
}

bool shows_boxed_text(const std::vector<uint32_t>& frame, const std::string& text, int x, int y) {
    return text_matches(frame, text, x, y, true);
}

// Only the dots of the glyphs are compared; the pixels between them may have any colour.
bool shows_text(const std::vector<uint32_t>& frame, const std::string& text, int x, int y) {
    return text_matches(frame, text, x, y, false);
}

// Row y1 itself is not counted.
int count_white(const std::vector<uint32_t>& frame, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < screen_width; ++x) n += pixel(frame, x, y) == white;
    return n;
}

std::string le_bytes(int32_t value) {
    // As unsigned, a negative score shifts without sign bits: -2 becomes 0xFFFFFFFE and gives the
    // bytes FE FF FF FF, while 1000 gives E8 03 00 00.
    uint32_t v = static_cast<uint32_t>(value);
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
