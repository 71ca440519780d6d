// Glyphraid's side of the test harness: runs of the game in a temporary copy of its data folder,
// and ways to look at what the player would see and hear.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "glyphraid.h"
#include "kit/app.h"
#include "kit/font.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "ogg_encoder.h"
#include "scenario.h"

// A tenth of a second of a quiet 440 Hz tone as Ogg Vorbis (mono, 8000 Hz), written in place of
// a sound file that the data folder does not hold yet.
inline std::string standin_sound() {
    static const std::string bytes = encode_ogg(1, 8000, 800, [](size_t frame, int) {
        return static_cast<float>(0.1 *
                                  std::sin(2 * M_PI * 440 * static_cast<double>(frame) / 8000));
    });
    return bytes;
}

// A fresh copy of glyphraid/data in a temporary folder; sounds it lacks get short stand-ins.
// The music, which takes long to decode, is replaced by one too unless the real one is asked for.
inline GameFolder glyphraid_folder(bool real_music = false) {
    GameFolder folder("glyphraid-test", std::filesystem::path(SOURCE_DIR) / "glyphraid" / "data");
    std::filesystem::create_directories(folder.path() / "s");
    for (int i = 0; i < 4; ++i) {
        std::string name = "s/" + std::to_string(i) + ".ogg";
        if (!folder.read(name) || (i == 0 && !real_music)) folder.write(name, standin_sound());
    }
    return folder;
}

// One game in its own folder. Hooks are keyed by the number of the frame just presented
// (0 is the title; in a playing run Enter is tapped for frame 1, so frame 1 is the first frame
// of play) and may read and change the game's globals before the next frame is drawn. Keys come
// from the headless backend's script (kit::headless::press, tap, hold ...), which making the run
// empties: script them after that, for the frame drawn after the present of frame - 1.
//
// A run must go as scripted, or the test fails: every hooked frame is presented, and the game
// makes all max_frames frames without ending. Only a run that expects an end (Ends::ByItself)
// may end, and any may end the way Escape ends the game: with Escape held, exit code 0 and no
// message.
inline Scenario title_run(const GameFolder& folder) {
    kit::headless::clear_script();
    Scenario game(game_main, folder);
    // The kit keeps its key state after a run: Escape still down is the one the game ended on.
    game.may_end([](const kit::headless::RunResult& result) {
        return kit::key_down(kit::KEY_ESCAPE) && result.exit_code == 0 && result.message.empty();
    });
    return game;
}
inline Scenario playing_run(const GameFolder& folder) {
    Scenario game = title_run(folder);
    kit::headless::tap(1, kit::KEY_ENTER);
    return game;
}

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t background = 0xFF000018u;

// Puts every enemy far above the screen and keeps it there, out of every test's way.
inline void park_enemies() {
    for (auto& enemy : enemies) {
        enemy->row = -1000;
        enemy->speed = 1 << 30;
        enemy->time = now;
        enemy->dead = 0;
    }
}

// Puts enemy i alive at (its lane, row) with the given shape, so that it stays still.
inline void place_enemy(int i, int row, int shape) {
    enemies[i]->row = row;
    enemies[i]->shape = shape;
    enemies[i]->dead = 0;
    enemies[i]->speed = 1 << 30;
    enemies[i]->time = now;
}

// The sounds played, by file name ("s/1.ogg"), and the pans set on channels.
inline std::vector<kit::headless::SoundEvent> plays_of(const std::string& sound) {
    std::vector<kit::headless::SoundEvent> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play && e.sound == sound) out.push_back(e);
    return out;
}

inline std::vector<double> pans_of(kit::Channel channel) {
    std::vector<double> out;
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Pan && e.channel == channel) out.push_back(e.pan);
    return out;
}

// Makes the four star fields plain background, so that a frame shows only what is drawn over it.
inline void plain_sky() {
    for (auto& stars : star_images) {
        auto sky = std::make_shared<kit::Image>();
        sky->width = screen_width;
        sky->height = screen_height;
        sky->pixels.assign(static_cast<size_t>(screen_width) * screen_height, background);
        stars = kit::sparse_image(*sky, background);
    }
}

// The last presented frame; pixel() gives 0 outside the screen and for a frame never captured.
inline std::vector<uint32_t> frame_pixels() {
    return kit::headless::presented_frame();
}

inline uint32_t pixel(const std::vector<uint32_t>& frame, int x, int y) {
    if (x < 0 || y < 0 || x >= screen_width || y >= screen_height) return 0;
    if (frame.size() != static_cast<size_t>(screen_width) * screen_height) return 0;
    return frame[static_cast<size_t>(y) * screen_width + x];
}

inline bool text_matches(const std::vector<uint32_t>& frame, const std::string& text, int x, int y,
                         bool boxed) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = kit::font_glyph(static_cast<unsigned char>(text[i]));
        if (!rows) return false;
        for (int r = 0; r < kit::FONT_HEIGHT; ++r) {
            for (int c = 0; c < kit::FONT_WIDTH; ++c) {
                uint32_t p = pixel(frame, x + static_cast<int>(i) * 8 + c, y + r);
                bool dot = rows[r] & (0x80 >> c);
                if (dot && p != white) return false;
                // Below the band the glyph stands over whatever was drawn before.
                if (boxed && !dot && r < cell_size.y && p != background) return false;
            }
        }
    }
    return true;
}

// True when text stands at (x, y) as boxed_text draws it: white glyph dots on a band of
// background-coloured cells.
inline bool shows_boxed_text(const std::vector<uint32_t>& frame, const std::string& text, int x,
                             int y) {
    return text_matches(frame, text, x, y, true);
}

// True when every dot of text at (x, y) is white (the title's texts have no band).
inline bool shows_text(const std::vector<uint32_t>& frame, const std::string& text, int x, int y) {
    return text_matches(frame, text, x, y, false);
}

// White dots in rows y0..y1 - 1.
inline int count_white(const std::vector<uint32_t>& frame, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < screen_width; ++x) n += pixel(frame, x, y) == white;
    return n;
}

// 4 bytes, least significant first.
inline std::string le_bytes(int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
