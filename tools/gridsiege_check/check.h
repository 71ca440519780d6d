// Checks Gridsiege's data files (l.txt, c.txt, m.txt) for values the game does not expect, and
// reports each one as "file:line: message", line numbers counted from 1 as in an editor.
// Header-only so that the tool and its tests share one copy.
#pragma once
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kit/stream.h"
#include "kit/text.h"

namespace gscheck {

struct Tables {
    std::string txt[256];
    int txtcol[256] = {};
    int64_t textlength[256] = {};  // length of each l.txt line, before the 63-column cut
    std::set<int> palrows;         // rows that c.txt sets
    std::string waves[100];
    int wavelines = 0;  // lines m.txt holds, up to 100
};

inline const char* const kClear = "\xAF";

// The field of three characters that starts at 1-based position p, as the game reads it.
inline int field(const std::string& line, int p) {
    return kit::to_int(kit::mid(line, p, 3));
}

// A field is a number when it is blanks, an optional sign and digits (or "$" hex, "%" binary).
inline bool isnumber(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::string digits = "0123456789";
    if (i < text.size() && text[i] == '$') {
        digits += "abcdefABCDEF";
        ++i;
    } else if (i < text.size() && text[i] == '%') {
        digits = "01";
        ++i;
    }
    size_t first = i;
    while (i < text.size() && digits.find(text[i]) != std::string::npos) ++i;
    size_t last = i;
    while (i < text.size() && text[i] == ' ') ++i;
    return last > first && i == text.size();
}

// Reads the three files the way the game does; a missing file is a problem of its own.
inline bool readtables(const std::string& folder, Tables& t, std::vector<std::string>& out) {
    std::string base = folder.empty() ? "" : folder + "/";
    auto l = kit::ReadStream::open(base + "l.txt");
    auto c = kit::ReadStream::open(base + "c.txt");
    auto m = kit::ReadStream::open(base + "m.txt");
    if (!l) out.push_back(base + "l.txt: cannot be opened");
    if (!c) out.push_back(base + "c.txt: cannot be opened");
    if (!m) out.push_back(base + "m.txt: cannot be opened");
    if (!l || !c || !m) return false;

    // Only what the game uses of a line is kept: a line may be of any length.
    for (int i = 0; i < 256; ++i) {
        kit::LinePart line = l->read_line_part(0, 63, 3);
        t.txtcol[i] = kit::to_int(line.tail);
        t.txt[i] = line.text;
        t.textlength[i] = line.length;
    }
    for (int n = 1; !c->eof(); ++n) {
        std::string line = c->read_line_part(0, 21).text;
        std::string where = "c.txt:" + std::to_string(n) + ": ";
        if (line.empty()) {
            out.push_back(where + "blank line: it sets palette row 0 to black");
            t.palrows.insert(0);
            continue;
        }
        std::string head = kit::left(line, 3);
        int row = kit::to_int(head);
        if (!isnumber(head)) {
            out.push_back(where + "no row number in characters 1-3 (\"" + head +
                          "\"): the line sets palette row 0");
        } else if (row < 0 || row > 255) {
            out.push_back(where + "row " + std::to_string(row) +
                          " lies outside the palette (0..255)");
            continue;
        }
        if (line.size() < 21)
            out.push_back(where + "only " + std::to_string(line.size()) +
                          " characters: the values from character " +
                          std::to_string(line.size() + 1) + " on read as 0");
        for (int k = 0; k < 6; ++k) {
            std::string value = kit::mid(line, 3 * k + 4, 3);
            if (!value.empty() && !isnumber(value))
                out.push_back(where + "value " + std::to_string(k + 1) + " (\"" + value +
                              "\") is not a number: it reads as " +
                              std::to_string(kit::to_int(value)));
        }
        if (row >= 0 && row <= 255) t.palrows.insert(row);
    }
    for (int n = 0; n < 100; ++n) {
        if (!m->eof()) t.wavelines = n + 1;
        t.waves[n] = m->read_line_part(0, 36).text;
    }
    return true;
}

// A number as short as it can be written: 65, 65.3, -3.25.
inline std::string shortnumber(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// Spawn fields whose monsters start out of reach of every shot. A shot hits a monster whose x
// lies within 4 columns of its own and whose top row y lies within the 8 rows above it, and
// shots live in columns 1..61 and rows 1..36, so a monster can be hit only while x lies
// between -3 and 65 and y between -7 and 36. A monster that starts beyond its turning bounds
// (x 3..59, y 2..12) turns back in every frame it is still beyond them; it jitters where it
// started, never coming further in than its first move, which is at most the speed spread.
// Starting out of reach, it can never be hit and the wave never ends. x = U(low, high) takes
// the lower value but never the higher one (unless both are equal).
inline void checkspawn(const std::string& line, const std::string& where, int p,
                       const char* const names[2], double reach_low, double reach_high, int spread,
                       std::vector<std::string>& out) {
    double move = spread < 0 ? -(spread / 100.0) : spread / 100.0;
    double low = reach_low - move, high = reach_high + move;
    int a = field(line, p), b = field(line, p + 3);
    for (int k = 0; k < 2; ++k) {
        int v = k == 0 ? a : b;
        bool taken = v == std::min(a, b);  // the range's lower end is a start position itself
        if (v > low && (taken ? v < high : v <= high)) continue;
        out.push_back(where + names[k] + " " + std::to_string(v) +
                      " starts monsters out of reach of every shot (the start must lie above " +
                      shortnumber(low) + " and below " + shortnumber(high) +
                      "): there they turn back every frame, and the wave never ends");
    }
}

// Everything wrong with one wave line (wave n, file line n + 1).
inline void checkwave(const Tables& t, int n, std::vector<std::string>& out) {
    const std::string& line = t.waves[n];
    std::string where = "m.txt:" + std::to_string(n + 1) + ": wave " + std::to_string(n) + ": ";
    if (n >= t.wavelines) {
        out.push_back(where + "missing: the wave is one monster with every value 0");
        return;
    }
    if (line.empty()) {
        out.push_back(where + "blank line: the wave is one monster with every value 0");
        return;
    }
    if (line.size() < 36)
        out.push_back(where + "only " + std::to_string(line.size()) +
                      " characters: the fields from position " + std::to_string(line.size() + 1) +
                      " on read as 0");
    static const char* const names[12] = {"count",          "x low",      "x high",
                                          "y low",          "y high",     "sideways speed",
                                          "vertical speed", "hit points", "first art row",
                                          "aggression",     "shot speed", "shot colour"};
    for (int f = 0; f < 12; ++f) {
        std::string text = kit::mid(line, 3 * f + 1, 3);
        if (!text.empty() && !isnumber(text))
            out.push_back(where + names[f] + " (\"" + text + "\") is not a number: it reads as " +
                          std::to_string(kit::to_int(text)));
    }
    int count = field(line, 1);
    if (count < 0) out.push_back(where + "count " + std::to_string(count) + " gives no monster");
    if (count >= 0) {
        static const char* const xnames[2] = {"x low", "x high"};
        static const char* const ynames[2] = {"y low", "y high"};
        checkspawn(line, where, 4, xnames, -3, 65, field(line, 16), out);
        checkspawn(line, where, 10, ynames, -7, 36, field(line, 19), out);
    }

    int fl = field(line, 25);
    if (fl < 0 || fl > 248) {
        out.push_back(where + "first art row " + std::to_string(fl) + ": rows " +
                      std::to_string(fl) + ".." + std::to_string(fl + 7) +
                      " run past the text table (0..255)");
    } else {
        bool visible = false;
        for (int i = 0; i < 8; ++i) {
            const std::string& row = t.txt[fl + i];
            bool drawn = row.find_first_not_of(std::string(kClear) + " ") != std::string::npos;
            visible = visible || drawn;
            if (!drawn) continue;
            std::string art =
                "art row " + std::to_string(fl + i) + " (l.txt:" + std::to_string(fl + i + 1) + ")";
            int col = t.txtcol[fl + i];
            if (!t.palrows.count(col))
                out.push_back(where + art + " uses palette row " + std::to_string(col) +
                              ", which c.txt does not set");
            if (t.textlength[fl + i] < 66)
                out.push_back(where + art + " is only " + std::to_string(t.textlength[fl + i]) +
                              " characters: its palette number is drawn as part of the art");
        }
        if (!visible)
            out.push_back(where + "empty art: rows " + std::to_string(fl) + ".." +
                          std::to_string(fl + 7) +
                          " hold only transparent cells (byte 175) and blanks");
    }
    int bc = field(line, 34);
    if (bc < 0 || bc > 255)
        out.push_back(where + "shot colour " + std::to_string(bc) +
                      " lies outside the palette (0..255)");
    else if (!t.palrows.count(bc))
        out.push_back(where + "shot colour " + std::to_string(bc) +
                      " is a palette row c.txt does not set");
}

// All problems of the data in folder; empty when the files are fit to play.
inline std::vector<std::string> checkfolder(const std::string& folder) {
    std::vector<std::string> out;
    Tables t;
    if (!readtables(folder, t, out)) return out;
    for (int i = 0; i < 256; ++i) {
        if (t.txtcol[i] < 0 || t.txtcol[i] > 255)
            out.push_back("l.txt:" + std::to_string(i + 1) + ": palette row " +
                          std::to_string(t.txtcol[i]) + " lies outside the palette (0..255)");
    }
    for (int n = 1; n < 100; ++n) checkwave(t, n, out);
    return out;
}

}  // namespace gscheck
