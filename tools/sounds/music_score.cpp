// The piece: A minor, 48 bars in seven sections (intro, A, B, A', bridge, B', tag). The tag
// ends on E major and stops for one eighth, so the loop falls back onto the intro's A minor
// like a cadence.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "music.h"

namespace snd {

namespace {

struct Chord {
    const char* name;
    int root;  // pitch class, C = 0
    int third;
    int fifth;  // intervals above the root
};

const Chord kChords[] = {
    {"Am", 9, 3, 7}, {"F", 5, 4, 7},  {"C", 0, 4, 7},  {"G", 7, 4, 7},
    {"E", 4, 4, 7},  {"Em", 4, 3, 7}, {"Dm", 2, 3, 7}, {"Esus4", 4, 5, 7},
};

enum class Groove { main, main_open, drive, half, tag };
enum class Bass { octave, drive, long_notes };
enum class Arp { broken, rolling, slow };

struct Section {
    const char* chords;  // one chord a bar
    const char* melody;  // bars separated by '|'; "" for none
    Groove groove;
    Bass bass;
    Arp arp;
    Voice lead;
    double duty;
    bool counter;
    double pad;  // pad level, 0 for none
    bool crash;  // cymbal on the first beat
};

// clang-format off
const Section kSections[] = {
    // Intro: the groove alone, four bars.
    {"Am F C G", "", Groove::main, Bass::octave, Arp::broken, Voice::lead, 0.25, false, 0, true},
    // A: the theme.
    {"Am F C G Am F G E",
     "E5:4 A5:2 B5:2 C6:3 B5:1 A5:2 E5:2 | F5:2 A5:2 C6:4 B5:2 A5:2 G5:2 A5:2 |"
     "G5:6 E5:2 C5:2 E5:2 G5:2 C6:2 | B5:4 A5:2 G5:2 D5:6 r:2 |"
     "E5:4 A5:2 B5:2 C6:3 B5:1 A5:2 C6:2 | D6:4 C6:2 A5:2 F5:4 A5:2 C6:2 |"
     "B5:3 C6:1 D6:2 B5:2 G5:4 A5:2 B5:2 | G#5:6 E5:2 B4:2 D5:2 G#5:2 B5:2",
     Groove::main, Bass::octave, Arp::broken, Voice::lead, 0.25, false, 0, true},
    // B: longer notes climbing in sequence, thinner lead, driving bass.
    {"F G Em Am Dm G C E",
     "A5:6 G5:2 F5:2 G5:2 A5:4 | B5:6 A5:2 G5:2 A5:2 B5:4 |"
     "C6:6 B5:2 G5:4 E5:4 | A5:12 r:2 E5:2 |"
     "F5:4 A5:4 D6:6 C6:2 | B5:4 D6:2 B5:2 G5:6 A5:2 |"
     "G5:4 E6:4 D6:2 C6:2 B5:2 C6:2 | B5:8 G#5:4 E5:4",
     Groove::drive, Bass::drive, Arp::rolling, Voice::lead, 0.125, false, 0, true},
    // A': the theme varied and lifted, with a second voice.
    {"Am F C G Am F G E",
     "E5:2 A5:2 B5:2 C6:2 E6:3 D6:1 C6:2 B5:2 | C6:2 A5:2 F5:2 A5:2 C6:4 D6:2 C6:2 |"
     "E6:6 D6:2 C6:2 B5:2 C6:2 G5:2 | D6:4 B5:2 G5:2 A5:2 B5:2 D6:2 B5:2 |"
     "C6:4 B5:2 A5:2 E5:4 A5:2 C6:2 | F6:4 E6:2 D6:2 C6:4 A5:2 F5:2 |"
     "D6:2 E6:2 D6:2 B5:2 G5:4 B5:2 D6:2 | E6:8 D6:2 C6:2 B5:2 G#5:2",
     Groove::main_open, Bass::octave, Arp::broken, Voice::lead, 0.25, true, 0, true},
    // Bridge: half time, a soft low lead over a pad, building up in its last two bars.
    {"Dm Am G C F Dm Esus4 E",
     "r:2 F5:6 E5:4 D5:4 | E5:8 C5:4 A4:4 | B4:4 D5:4 G5:8 | E5:12 r:4 |"
     "A5:8 G5:4 F5:4 | A5:4 F5:4 D5:8 | E5:4 A5:8 B5:4 | G#5:12 r:4",
     Groove::half, Bass::long_notes, Arp::slow, Voice::soft_lead, 0, false, 1.0, false},
    // B': the climb again, an octave reach higher, with the second voice and a quiet pad.
    {"F G Em Am Dm G C E",
     "A5:2 C6:2 F6:2 E6:2 C6:4 A5:4 | B5:2 D6:2 G6:2 F6:2 D6:4 B5:4 |"
     "G5:2 B5:2 E6:4 D6:2 B5:2 G5:2 E5:2 | A5:4 C6:4 E6:4 C6:2 A5:2 |"
     "D6:6 C6:2 A5:4 F5:4 | G5:2 A5:2 B5:2 D6:2 G6:6 F6:2 |"
     "E6:4 C6:2 G5:2 E6:3 D6:1 C6:2 D6:2 | B5:6 C6:2 B5:2 G#5:2 E5:4",
     Groove::drive, Bass::drive, Arp::rolling, Voice::lead, 0.125, true, 0.45, true},
    // Tag: four bars that close on E major and breathe before the intro comes round again.
    {"Am F G E",
     "A5:2 C6:2 E6:4 D6:2 C6:2 B5:2 C6:2 | A5:6 G5:2 F5:2 A5:2 C6:4 |"
     "D6:4 B5:2 G5:2 B5:4 D6:4 | E6:6 D6:2 B5:2 G#5:2 E5:2 r:2",
     Groove::tag, Bass::octave, Arp::broken, Voice::lead, 0.25, false, 0, false},
};
// clang-format on

// The last eighth of the piece is left to the tails of the notes before it.
constexpr int kBreathSteps = 2;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "make_sounds: bad score: %s\n", what.c_str());
    std::exit(1);
}

const Chord& chord_named(const std::string& name) {
    for (const Chord& c : kChords)
        if (name == c.name) return c;
    fail("unknown chord " + name);
}

// "G#5" -> 80; the octave digit follows the letter and an optional '#' or 'b'.
int parse_pitch(const std::string& s) {
    static const int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A..G
    if (s.size() < 2 || s[0] < 'A' || s[0] > 'G') fail("bad pitch " + s);
    int pc = kLetters[s[0] - 'A'];
    size_t at = 1;
    if (s[at] == '#') pc += 1, ++at;
    if (s[at] == 'b') pc -= 1, ++at;
    if (at + 1 != s.size() || s[at] < '0' || s[at] > '9') fail("bad pitch " + s);
    return 12 * (s[at] - '0' + 1) + pc;
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) out.push_back(item);
    return out;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

struct Writer {
    Score& score;
    void add(Voice v, int step, int len, int note, double vel, double timbre = 0) {
        score.events.push_back({v, step, len, note, vel, timbre});
    }
};

void melody(Writer& w, const Section& s, int first_bar, int bars) {
    if (!*s.melody) return;
    auto bar_texts = split(s.melody, '|');
    if (static_cast<int>(bar_texts.size()) != bars) fail("melody bar count");
    for (int b = 0; b < bars; ++b) {
        int pos = 0;
        for (const std::string& tok : words(bar_texts[b])) {
            size_t colon = tok.find(':');
            if (colon == std::string::npos) fail("note without length: " + tok);
            int len = std::atoi(tok.c_str() + colon + 1);
            std::string pitch = tok.substr(0, colon);
            int step = (first_bar + b) * kStepsPerBar + pos;
            // Notes on the beat lean a little harder, which keeps the line from sounding typed.
            double vel = pos % 4 == 0 ? 1.0 : 0.86;
            if (pitch != "r") w.add(s.lead, step, len, parse_pitch(pitch), vel, s.duty);
            pos += len;
        }
        if (pos != kStepsPerBar) fail("bar of " + std::to_string(pos) + " sixteenths");
    }
}

// Chord tones between low and high (inclusive), ascending.
std::vector<int> chord_tones(const Chord& c, int low, int high) {
    std::vector<int> out;
    for (int n = low; n <= high; ++n) {
        int rel = ((n - c.root) % 12 + 12) % 12;
        if (rel == 0 || rel == c.third || rel == c.fifth) out.push_back(n);
    }
    return out;
}

// A second voice under the lead: chord tones, each moving to the nearest one of the next chord.
void counter(Writer& w, const Chord& c, int bar, int& last, const std::vector<int>& rhythm) {
    auto tones = chord_tones(c, 64, 76);
    size_t i = 0;
    for (size_t k = 1; k < tones.size(); ++k)
        if (std::abs(tones[k] - last) < std::abs(tones[i] - last)) i = k;
    int pos = 0;
    for (size_t r = 0; r < rhythm.size(); ++r) {
        w.add(Voice::counter, bar * kStepsPerBar + pos, rhythm[r], tones[i], 0.9);
        pos += rhythm[r];
        last = tones[i];
        // Up one chord tone, then back down: a small turn inside the bar.
        i = r % 2 == 0 ? std::min(i + 1, tones.size() - 1) : (i > 0 ? i - 1 : 0);
    }
}

int bass_root(const Chord& c) {
    return 36 + c.root + (c.root < 4 ? 12 : 0);
}  // E2..D#3

void bass(Writer& w, const Section& s, const Chord& c, const Chord& next, int bar, bool last) {
    int r = bass_root(c);
    int at = bar * kStepsPerBar;
    if (s.bass == Bass::long_notes) {
        w.add(Voice::bass, at, 8, r, 1.0);
        w.add(Voice::bass, at + 8, 4, r + 7, 0.9);
        w.add(Voice::bass, at + 12, 4, r + 12, 0.9);
        return;
    }
    int n = bass_root(next);
    // The last eighth of a driving bar leans into the next root from a semitone below.
    int approach = n != r ? n - 1 : r + 7;
    const int octave[8] = {0, 12, 0, 12, 0, 12, 7, 12};
    const int drive[8] = {0, 0, 12, 0, 0, 0, 12, approach - r};
    for (int e = 0; e < 8; ++e) {
        if (last && e * 2 >= kStepsPerBar - kBreathSteps) break;
        int off = s.bass == Bass::octave ? octave[e] : drive[e];
        w.add(Voice::bass, at + e * 2, 2, r + off, e % 2 == 0 ? 1.0 : 0.85);
    }
}

void arp(Writer& w, const Section& s, const Chord& c, int bar, bool last) {
    int base = 57 + ((c.root - 57) % 12 + 12) % 12;  // root between A3 and G#4
    const int tones[6] = {base,      base + c.third,      base + c.fifth,
                          base + 12, base + 12 + c.third, base + 12 + c.fifth};
    const int broken[16] = {0, 2, 3, 2, 4, 2, 3, 2, 0, 2, 3, 2, 5, 4, 3, 1};
    const int rolling[16] = {0, 1, 2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4, 3, 2, 1};
    const int slow[8] = {0, 2, 3, 4, 5, 4, 3, 2};
    int at = bar * kStepsPerBar;
    if (s.arp == Arp::slow) {
        for (int e = 0; e < 8; ++e) w.add(Voice::arp, at + e * 2, 2, tones[slow[e]], 0.8);
        return;
    }
    const int* pattern = s.arp == Arp::broken ? broken : rolling;
    for (int k = 0; k < kStepsPerBar; ++k) {
        if (last && k >= kStepsPerBar - kBreathSteps) break;
        w.add(Voice::arp, at + k, 1, tones[pattern[k]], k % 4 == 0 ? 1.0 : 0.75);
    }
}

void pad(Writer& w, const Chord& c, int bar, double level) {
    int base = 48 + c.root;
    for (int n : {base, base + c.third, base + c.fifth, base + 12})
        w.add(Voice::pad, bar * kStepsPerBar, kStepsPerBar, n, level);
}

// One drum line of a bar: 'x' a hit, 'o' a soft hit, '>' a hit that grows through the bar.
void hits(Writer& w, Voice v, int bar, const char* line) {
    for (int k = 0; k < kStepsPerBar && line[k]; ++k) {
        double vel = line[k] == 'x' ? 1.0 : line[k] == 'o' ? 0.55 : 0.45 + 0.55 * k / 15.0;
        if (line[k] != '.') w.add(v, bar * kStepsPerBar + k, 1, 0, vel);
    }
}

void drums(Writer& w, const Section& s, int bar, int index, int bars) {
    bool fill = index == bars - 1;
    switch (s.groove) {
        case Groove::main:
        case Groove::main_open:
            hits(w, Voice::kick, bar, "x.....x.x.......");
            hits(w, Voice::snare, bar, fill ? "....x.....o.>>>>" : "....x.......x...");
            hits(w, Voice::hat, bar, "x.o.x.o.x.o.x.o.");
            if (s.groove == Groove::main_open && !fill)
                hits(w, Voice::open_hat, bar, "..............o.");
            break;
        case Groove::drive:
            hits(w, Voice::kick, bar, "x.....x.x.x.....");
            hits(w, Voice::snare, bar, fill ? "....x.......>>>>" : "....x.......x..o");
            hits(w, Voice::hat, bar, "xoxoxoxoxoxoxoxo");
            break;
        case Groove::half:
            if (index < bars - 2) {
                hits(w, Voice::kick, bar, "x.........x.....");
                hits(w, Voice::snare, bar, "........x.......");
                hits(w, Voice::hat, bar, "o...o...o...o...");
            } else if (index == bars - 2) {
                hits(w, Voice::kick, bar, "x.......x.......");
                hits(w, Voice::snare, bar, "o.o.o.o.o.o.o.o.");
            } else {
                hits(w, Voice::kick, bar, "x...x...x...x...");
                hits(w, Voice::snare, bar, ">>>>>>>>>>>>>>>>");
            }
            break;
        case Groove::tag:
            if (!fill) {
                hits(w, Voice::kick, bar, "x.....x.x.......");
                hits(w, Voice::snare, bar, "....x.......x...");
                hits(w, Voice::hat, bar, "x.o.x.o.x.o.x.o.");
            } else {
                hits(w, Voice::kick, bar, "x.......x.......");
                hits(w, Voice::snare, bar, "....x.....o.xx..");
                hits(w, Voice::hat, bar, "x.o.x.o.x.o.....");
            }
            break;
    }
}

}  // namespace

Score compose() {
    Score score;
    Writer w{score};
    int bar = 0;
    int counter_last = 69;
    const int sections = static_cast<int>(std::size(kSections));
    for (int si = 0; si < sections; ++si) {
        const Section& s = kSections[si];
        auto names = words(s.chords);
        const int bars = static_cast<int>(names.size());
        melody(w, s, bar, bars);
        if (s.crash) w.add(Voice::crash, bar * kStepsPerBar, 1, 0, 1.0);
        for (int i = 0; i < bars; ++i) {
            const Chord& c = chord_named(names[i]);
            // The chord after the last bar of a section is the first of the next one.
            const Section& after = i + 1 < bars ? s : kSections[(si + 1) % sections];
            const Chord& next = chord_named(words(after.chords)[i + 1 < bars ? i + 1 : 0]);
            bool end = si == sections - 1 && i == bars - 1;
            bass(w, s, c, next, bar + i, end);
            arp(w, s, c, bar + i, end);
            drums(w, s, bar + i, i, bars);
            if (s.pad > 0) pad(w, c, bar + i, s.pad);
            if (s.counter) {
                static const std::vector<int> kHalves = {8, 8}, kLilt = {6, 6, 4};
                counter(w, c, bar + i, counter_last, s.groove == Groove::drive ? kLilt : kHalves);
            }
        }
        bar += bars;
    }
    score.steps = bar * kStepsPerBar;
    score.lead_in = kBreathSteps / 2;
    return score;
}

}  // namespace snd
