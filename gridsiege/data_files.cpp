// Readers of the three text tables (l.txt, c.txt, m.txt) and the sound loader.
#include <memory>

#include "kit/app.h"
#include "kit/audio.h"
#include "kit/stream.h"
#include "kit/text.h"
#include "tables.h"

namespace {

// A missing table leaves the game without texts, colours or waves, so it stops with the file's
// name.
std::unique_ptr<kit::ReadStream> opentable(const std::string& path) {
    auto in = kit::ReadStream::open(path);
    if (!in)
        kit::stop_with_message("Gridsiege cannot start: the data file \"" + path +
                               "\" is missing.");
    return in;
}

}  // namespace

// 256 lines, no end-of-file test: the last three characters are the palette row, the first 63
// the text, so a short line's number is part of its text too.
void readtexts(const std::string& path) {
    auto in = opentable(path);
    for (int i = 0; i < 256; ++i) {
        std::string line = in->read_line();
        txtcol[i] = kit::to_int(kit::right(line, 3));
        txt[i] = kit::left(line, 63);
    }
}

// Row number, then six three-character fields; a later line for a row replaces it in full.
void readpalette(const std::string& path) {
    auto in = opentable(path);
    while (!in->eof()) {
        std::string line = in->read_line();
        int row = kit::to_int(kit::mid(line, 1, 3));
        if (row < 0 || row > 255) continue;  // no such row in the palette
        for (int k = 0; k < 6; ++k) pal[row][k] = kit::to_int(kit::mid(line, 3 * k + 4, 3));
    }
}

// 100 raw lines; wave n is line n, line 0 is never a wave.
void readwaves(const std::string& path) {
    auto in = opentable(path);
    for (std::string& w : waves) w = in->read_line();
}

// A sound that is missing or does not load leaves its slot empty, and playing it does nothing.
void loadsounds() {
    for (int n = 0; n < 8; ++n) snd[n] = kit::load_sound("wav/" + kit::to_text(n) + ".wav", 0);
}
