// make_sounds <repo root>: writes every sound of both games from code alone.
// Gridsiege gets gridsiege/data/wav/0.wav .. 7.wav, Glyphraid glyphraid/data/s/0.ogg .. 3.ogg.
// The output depends on nothing but this program, so every run writes the same bytes.
#include <cstdio>
#include <filesystem>
#include <string>

#include "effects.h"
#include "music.h"
#include "sound_files.h"

namespace fs = std::filesystem;

namespace {

constexpr float kOggQuality = 0.4f;
// Fixed stream serial numbers (the one part of an Ogg file an encoder would otherwise pick at
// random), one per file: "GR" followed by the slot.
constexpr int kOggSerial = 0x47520000;

bool report(const fs::path& path, bool ok) {
    if (!ok) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%-40s %8ju bytes\n", path.c_str(), static_cast<uintmax_t>(fs::file_size(path)));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <repository root>\n");
        return 2;
    }
    const fs::path root = argv[1];
    if (!fs::is_directory(root / "gridsiege") || !fs::is_directory(root / "glyphraid")) {
        std::fprintf(stderr, "make_sounds: %s holds no gridsiege/ and glyphraid/\n", argv[1]);
        return 2;
    }
    const fs::path wav = root / "gridsiege" / "data" / "wav";
    const fs::path ogg = root / "glyphraid" / "data" / "s";
    std::error_code ec;
    fs::create_directories(wav, ec);
    fs::create_directories(ogg, ec);

    bool ok = true;
    for (int slot = 0; slot < 8; ++slot) {
        fs::path path = wav / (std::to_string(slot) + ".wav");
        ok = report(path, snd::write_wav(path, snd::gridsiege_sound(slot))) && ok;
    }
    snd::Stereo music = snd::render_music(snd::compose());
    // Eight decibels or so under the loudest effect, so shots and explosions stand out of it.
    snd::set_level(music, -21.0, -3.0);
    fs::path path = ogg / "0.ogg";
    ok = report(path, snd::write_ogg(path, music, kOggQuality, kOggSerial)) && ok;
    for (int slot = 1; slot < 4; ++slot) {
        path = ogg / (std::to_string(slot) + ".ogg");
        ok = report(path, snd::write_ogg(path, snd::glyphraid_effect(slot), kOggQuality,
                                         kOggSerial + slot)) &&
             ok;
    }
    return ok ? 0 : 1;
}
