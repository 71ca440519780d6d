// Headless runs of Glyphraid in a temporary copy of its data folder, and ways to look at what
// the player would see and hear.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "glyphraid.h"
#include "kit/headless.h"

std::string standin_sound();  // a short valid Ogg Vorbis file

// A fresh copy of glyphraid/data in a temporary folder; sounds it lacks get short stand-ins.
// The music, which takes long to decode, is replaced by one too unless the real one is asked for.
class GameFolder {
  public:
    explicit GameFolder(bool real_music = false);
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& name, const std::string& bytes) const;
    std::optional<std::string> read(const std::string& name) const;
    void remove(const std::string& name) const;

  private:
    std::filesystem::path dir_;
};

// One game in its own folder. Hooks are keyed by the number of the frame just presented
// (0 is the title; Enter is tapped for frame 1, so frame 1 is the first frame of play) and
// may read and change the game's globals before the next frame is drawn. Keys come from the
// headless backend's script (kit::headless::press, tap, hold ...), which making a GameRun
// empties: script them after that, for the frame drawn after the present of frame - 1.
//
// A run must go as scripted, or the test fails: every hooked frame is presented, and the game
// makes all max_frames frames without ending. Only a run that expects an end may end, and one
// may end the way Escape ends the game: with Escape held, exit code 0 and no message.
class GameRun {
  public:
    explicit GameRun(const GameFolder& folder) : folder_(folder) { kit::headless::clear_script(); }

    void at(int frame, std::function<void()> fn) { hooks_[frame].push_back(std::move(fn)); }
    // The game must end by itself in this run, in whatever way; the test looks at the result.
    void expect_end() { end_expected_ = true; }
    kit::headless::RunResult run(int max_frames, bool start_playing = true);

    uint32_t clock_start = 1000000;

  private:
    std::string problems(const kit::headless::RunResult& result, int max_frames,
                         const std::set<int>& presented) const;

    const GameFolder& folder_;
    bool end_expected_ = false;
    std::map<int, std::vector<std::function<void()>>> hooks_;
};

// Puts every enemy far above the screen and keeps it there, out of every test's way.
void park_enemies();
// Puts enemy i alive at (its lane, row) with the given shape, so that it stays still.
void place_enemy(int i, int row, int shape);

// The sounds played, by file name ("s/1.ogg"), and the pans set on channels.
std::vector<kit::headless::SoundEvent> plays_of(const std::string& sound);
std::vector<double> pans_of(kit::Channel channel);

// Makes the four star fields plain background, so that a frame shows only what is drawn over it.
void plain_sky();

// The last presented frame; pixel() gives 0 outside the screen and for a frame never captured.
std::vector<uint32_t> frame_pixels();
uint32_t pixel(const std::vector<uint32_t>& frame, int x, int y);
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t background = 0xFF000018u;

// True when text stands at (x, y) as boxed_text draws it: white glyph dots on a band of
// background-coloured cells.
bool shows_boxed_text(const std::vector<uint32_t>& frame, const std::string& text, int x, int y);
// True when every dot of text at (x, y) is white (the title's texts have no band).
bool shows_text(const std::vector<uint32_t>& frame, const std::string& text, int x, int y);
int count_white(const std::vector<uint32_t>& frame, int y0, int y1);  // in rows y0..y1 - 1

std::string le_bytes(int32_t value);  // 4 bytes, least significant first
