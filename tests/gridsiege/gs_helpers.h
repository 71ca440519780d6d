// Shared helpers for the Gridsiege tests: data folders, headless runs of the real game or of a
// small body of test code, and the grid printed as text.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/random.h"
#include "kit/window.h"
#include "tables.h"

int game_main();

namespace gs {

namespace fs = std::filesystem;

// The data files that ship with the game.
inline std::string shipped_data() {
    return std::string(SOURCE_DIR) + "/gridsiege/data";
}

inline void write_file(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder for one test's files, removed again when the test is done.
class Folder {
  public:
    explicit Folder(const std::string& name) {
        // The process id keeps parallel runs (plain and sanitizer builds) apart.
        path_ = (fs::temp_directory_path() /
                 ("gridsiege-test-" + name + "-" + std::to_string(getpid())))
                    .string();
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& bytes) const {
        write_file(path_ + "/" + name, bytes);
    }

  private:
    std::string path_;
};

// A short, valid 8-bit mono PCM WAV: enough for the kit to load and for a play to be recorded.
inline std::string tiny_wav() {
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string samples(64, char(128));
    return "RIFF" + u32(36 + samples.size()) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) +
           u32(8000) + u16(1) + u16(8) + "data" + u32(samples.size()) + samples;
}

// Fills folder with copies of the shipped l.txt, c.txt and m.txt (or the given replacements) and
// eight loadable sounds, so that tests can see which sound slot played.
inline void fill_game_folder(const Folder& folder,
                             const std::map<std::string, std::string>& replace = {}) {
    for (const char* file : {"l.txt", "c.txt", "m.txt"}) {
        auto it = replace.find(file);
        folder.write(file,
                     it != replace.end() ? it->second : read_file(shipped_data() + "/" + file));
    }
    for (int n = 0; n < 8; ++n) folder.write("wav/" + std::to_string(n) + ".wav", tiny_wav());
}

// Runs the real game headlessly in folder; the key script must be set up before.
inline kit::headless::RunResult play(const std::string& folder, int max_frames,
                                     std::function<void(int)> each_frame = {}) {
    if (each_frame) kit::headless::on_present(std::move(each_frame));
    kit::headless::RunOptions options;
    options.folder = folder;
    options.max_frames = max_frames;
    return kit::headless::run(game_main, options);
}

// Runs a piece of test code as the program: a 640 x 512 window, alpha blending, fresh tables.
inline std::function<void()>& body_slot() {
    static std::function<void()> body;
    return body;
}
inline kit::headless::RunResult run_body(std::function<void()> body, int max_frames,
                                         std::function<void(int)> each_frame = {},
                                         const std::string& folder = "") {
    body_slot() = std::move(body);
    if (each_frame) kit::headless::on_present(std::move(each_frame));
    kit::headless::RunOptions options;
    options.folder = folder;
    options.max_frames = max_frames;
    return kit::headless::run(
        +[]() {
            kit::open_graphics(640, 512, 0, 60, 1);
            kit::set_blend(kit::ALPHABLEND);
            createtables();
            body_slot()();
            return 0;
        },
        options);
}

// Sound plays of wav/<slot>.wav, by the frame in which they were made.
inline std::vector<int> plays_of(int slot) {
    std::vector<int> frames;
    std::string name = "wav/" + std::to_string(slot) + ".wav";
    for (const auto& e : kit::headless::sound_events())
        if (e.kind == kit::headless::SoundEvent::Play && e.sound == name) frames.push_back(e.frame);
    return frames;
}

// Grid rows r0..r1 and columns c0..c1 as lines of text, one character per cell ("?" for a cell
// never written since the tables were made).
inline std::string grid_text(int c0, int r0, int c1, int r1) {
    std::string out;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) out += gridch[c][r].empty() ? "?" : gridch[c][r];
        out += "\n";
    }
    return out;
}

// The generator's rule written out again, to predict what a sequence of draws must give: a
// Lehmer step s = 48271 s mod (2^31 - 1), a real in [0, 1) from two steps, and U(a, b) from the
// smaller bound (included) to the larger.
struct Lehmer {
    int64_t s;
    explicit Lehmer(int state) : s(state) {}
    int64_t step() { return s = s * 48271 % 2147483647; }
    double unit() {
        int64_t s1 = step();
        int64_t s2 = step();
        return (double(s1 & 0x1FFFFFFC) + double(s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
    }
    double real(double a, double b) {
        double r = unit();
        return b > a ? a + r * (b - a) : b + r * (a - b);
    }
    void skip(int reals) {
        for (int i = 0; i < reals; ++i) unit();
    }
    // A palette row's colour: base plus U(0, spread), cut toward zero, red, green, blue in turn.
    std::array<int, 3> colour(const int* row) {
        std::array<int, 3> c{};
        for (int k = 0; k < 3; ++k) c[k] = static_cast<int>(row[k] + real(0, row[k + 3]));
        return c;
    }
};

// Steps the generator made to get from state a to state b (-1 when more than limit).
inline int random_steps(int a, int b, int limit = 100000) {
    int64_t s = a;
    for (int n = 0; n <= limit; ++n) {
        if (s == b) return n;
        s = s * 48271 % 2147483647;
    }
    return -1;
}

}  // namespace gs
