// Readers of the three text tables (l.txt, c.txt, m.txt) and the sound loader.
#include <cstdio>
#include <memory>
#include <string>

#include "kit/app.h"
#include "kit/audio.h"
#include "kit/stream.h"
#include "kit/text.h"
#include "tables.h"

namespace {

// A table that cannot be read leaves the game without texts, colours or waves, so it stops
// with the file's name and the cause: missing, not a regular file, too large, or what the
// system said ("cannot be read: permission denied").
std::unique_ptr<kit::ReadStream> opentable(const std::string& path) {
    kit::FileError why;
    auto in = kit::ReadStream::open(path, &why);
    if (!in) {
        bool refused = why.kind == kit::FileError::Kind::Unreadable;
        kit::stop_with_message("Gridsiege cannot start: the data file \"" + path + "\" " +
                               (refused ? "cannot be read: " : "is ") + why.words + ".");
    }
    return in;
}

}  // namespace

// 256 lines, no end-of-file test: the last three characters are the palette row, the first 63
// the text, so a short line's number is part of its text too. Nothing else of a line is kept,
// however long it is.
void readtexts(const std::string& path) {
    readtexts(*opentable(path));
}

void readtexts(kit::ReadStream& in) {
    for (int i = 0; i < 256; ++i) {
        kit::LinePart line = in.read_line_part(0, 63, 3);
        txtcol[i] = kit::to_int(line.tail);
        txt[i] = line.text;
    }
}

// Row number, then six three-character fields; a later line for a row replaces it in full.
// Characters after the 21st are never read into memory.
void readpalette(const std::string& path) {
    readpalette(*opentable(path));
}

void readpalette(kit::ReadStream& in) {
    while (!in.eof()) {
        std::string line = in.read_line_part(0, 21).text;
        int row = kit::to_int(kit::mid(line, 1, 3));
        if (row < 0 || row > 255) continue;  // no such row in the palette
        for (int k = 0; k < 6; ++k) pal[row][k] = kit::to_int(kit::mid(line, 3 * k + 4, 3));
    }
}

// 100 raw lines; wave n is line n, line 0 is never a wave. A wave reads its fields from the
// first 36 characters alone, so only those are kept.
void readwaves(const std::string& path) {
    auto in = opentable(path);
    for (std::string& w : waves) w = in->read_line_part(0, 36).text;
}

// A sound that is missing or does not load leaves its slot empty, and playing it does nothing;
// one that is no regular file or too large is not even read. The game plays on without it, and
// says so in a line naming the file and the cause, for whoever replaced it.
void loadsounds() {
    for (int n = 0; n < 8; ++n) {
        std::string path = "wav/" + kit::to_text(n) + ".wav";
        kit::FileError why;
        snd[n] = kit::load_sound(path, 0, &why);
        if (!snd[n])
            std::fprintf(stderr, "Gridsiege plays without the sound \"%s\": %s\n", path.c_str(),
                         why.words.c_str());
    }
}
