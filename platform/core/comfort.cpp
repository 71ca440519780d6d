// The kit's comfort commands: volume (F7, F8), sound off and on (F9), calm mode (F6) and
// screenshots (F12), each shown for about a second in a short note drawn over the presented
// picture, never into the game's back buffer.
#include "kit/comfort.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "backend.h"
#include "core/internal.h"
#include "core/mixer.h"
#include "kit/draw.h"
#include "kit/font.h"
#include "kit/kept_files.h"
#include "kit/stream.h"
#include "kit/window.h"

namespace kit {

namespace {

constexpr int kNoteFrames = 60;  // presents the note stays: about a second
constexpr int kNoteMargin = 8;   // from the picture's top left corner
constexpr int kNotePadding = 4;  // between the box's border and the text
constexpr uint32_t kNoteBox = 0xFF101010u;
constexpr uint32_t kNoteBorder = 0xFF909090u;
constexpr uint32_t kNoteText = 0xFFFFFFFFu;

constexpr size_t kSettingsLimit = 4096;

int volume = 10;  // in tenths of full volume
bool muted = false;
bool calm = false;
std::string settings_path;             // "" while the settings are not kept
std::vector<std::string> other_lines;  // of the settings file, kept as they are
std::string note;
int note_left = 0;
std::vector<uint32_t> noted;  // the presented copy while a note shows
bool note_on_screen = false;  // the frame presented last showed the note

void apply_gain() {
    detail::AudioOutput& out = detail::audio_output();
    double gain = muted ? 0.0 : volume / 10.0;
    if (out.open) backend::lock_sound(true);
    out.mixer.set_master_gain(gain);
    if (out.open) backend::lock_sound(false);
}

// Saves the settings when they are kept; a failed save says why on stderr.
void save_settings() {
    if (settings_path.empty()) return;
    // The kit's own file: kept while a replay plays too, which writes nothing of the game's.
    backend::save_file_whole(settings_path,
                             detail::format_settings({volume, muted, calm}, other_lines));
}

bool on_off(const std::string& value, bool* out) {
    if (value != "on" && value != "off") return false;
    *out = value == "on";
    return true;
}

void show_note(const std::string& text, int frames = kNoteFrames) {
    note = text;
    note_left = frames;
}

void fill(uint32_t* pixels, int width, int height, int x0, int y0, int w, int h, uint32_t c) {
    int x1 = std::min(width, x0 + w), y1 = std::min(height, y0 + h);
    for (int y = std::max(0, y0); y < y1; ++y)
        for (int x = std::max(0, x0); x < x1; ++x) pixels[size_t(y) * size_t(width) + x] = c;
}

void draw_note(uint32_t* pixels, int width, int height) {
    // A note too wide for the picture (a long path) keeps its end.
    const size_t room =
        size_t(std::max(4, (width - 2 * (kNoteMargin + kNotePadding + 1)) / FONT_WIDTH));
    std::string text = note;
    if (text.size() > room) text = "..." + text.substr(text.size() - (room - 3));
    const int text_w = int(text.size()) * FONT_WIDTH;
    const int box_w = text_w + 2 * (kNotePadding + 1), box_h = FONT_HEIGHT + 2 * (kNotePadding + 1);
    fill(pixels, width, height, kNoteMargin, kNoteMargin, box_w, box_h, kNoteBorder);
    fill(pixels, width, height, kNoteMargin + 1, kNoteMargin + 1, box_w - 2, box_h - 2, kNoteBox);
    const int tx = kNoteMargin + 1 + kNotePadding, ty = kNoteMargin + 1 + kNotePadding;
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t* rows = font_glyph(static_cast<unsigned char>(text[i]));
        if (!rows) continue;
        for (int r = 0; r < FONT_HEIGHT; ++r)
            for (int c = 0; c < FONT_WIDTH; ++c)
                if (rows[r] & (0x80 >> c))
                    fill(pixels, width, height, tx + int(i) * FONT_WIDTH + c, ty + r, 1, 1,
                         kNoteText);
    }
}

// The picture as the game drew it, at 1x: the back buffer holds the frame last presented while
// the backend reads the events after it.
void take_screenshot() {
    const std::string program = backend::program_name();
    std::string where, why;
    if (backend::save_screenshot(back_buffer(), graphics_width(), graphics_height(), program,
                                 &where, &why)) {
        show_note("Saved " + where);
    } else {
        std::fprintf(stderr, "%s: no screenshot: %s\n", program.c_str(), why.c_str());
        show_note("No screenshot: " + why);
    }
}

}  // namespace

bool calm_mode() {
    return calm;
}

namespace detail {

bool run_comfort_key(WindowKey key) {
    switch (key) {
        case WindowKey::Calm:
            calm = !calm;
            show_note(calm ? "Calm mode on" : "Calm mode off");
            save_settings();
            return true;
        case WindowKey::Quieter:
        case WindowKey::Louder:
            // A change of volume is meant to be heard: it turns the sound back on.
            volume = std::clamp(volume + (key == WindowKey::Louder ? 1 : -1), 0, 10);
            muted = false;
            apply_gain();
            show_note("Volume " + std::to_string(volume * 10) + " %");
            save_settings();
            return true;
        case WindowKey::Mute:
            muted = !muted;
            apply_gain();
            show_note(muted ? "Sound off" : "Sound on");
            save_settings();
            return true;
        case WindowKey::Screenshot:
            take_screenshot();
            return true;
        default:
            return false;
    }
}

const uint32_t* frame_with_note(const uint32_t* pixels, int width, int height) {
    note_on_screen = note_left > 0 && pixels && width > 0 && height > 0;
    if (!note_on_screen) return pixels;
    --note_left;
    noted.assign(pixels, pixels + size_t(width) * size_t(height));
    draw_note(noted.data(), width, height);
    return noted.data();
}

bool parse_settings(const std::string& text, ComfortSettings* settings,
                    std::vector<std::string>* others, std::string* why) {
    *settings = {};
    others->clear();
    why->clear();
    if (text.size() > kSettingsLimit) {
        *why = "longer than " + std::to_string(kSettingsLimit) + " bytes";
        return false;
    }
    ComfortSettings read;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
        bool sound_on = true, fits = true;
        if (key == "volume") {
            char* rest = nullptr;
            long percent = value.empty() ? -1 : std::strtol(value.c_str(), &rest, 10);
            fits = rest && *rest == 0 && percent >= 0 && percent <= 100 && percent % 10 == 0 &&
                   std::isdigit(static_cast<unsigned char>(value[0]));
            read.volume = int(percent / 10);
        } else if (key == "sound") {
            fits = on_off(value, &sound_on);
            read.muted = !sound_on;
        } else if (key == "calm") {
            fits = on_off(value, &read.calm);
        } else {
            others->push_back(line);
            continue;
        }
        if (!fits && why->empty()) *why = "\"" + line + "\" is not a setting it can have";
    }
    if (!why->empty()) return false;  // the lines it does not know are kept all the same
    *settings = read;
    return true;
}

std::string format_settings(const ComfortSettings& settings,
                            const std::vector<std::string>& others) {
    std::string text = "volume=" + std::to_string(settings.volume * 10) + "\n";
    text += std::string("sound=") + (settings.muted ? "off" : "on") + "\n";
    text += std::string("calm=") + (settings.calm ? "on" : "off") + "\n";
    for (const std::string& line : others) text += line + "\n";
    return text;
}

void keep_comfort_settings() {
    const std::string program = backend::program_name();
    settings_path = backend::settings_file_path(program);
    if (settings_path.empty()) return;
    FileError error;
    std::optional<std::string> text = read_file(settings_path, &error);
    std::string why;
    ComfortSettings settings;
    if (text)
        parse_settings(*text, &settings, &other_lines, &why);
    else if (error.kind != FileError::Kind::Missing)  // a first run has no file yet
        why = error.words;
    if (!why.empty())
        std::fprintf(stderr, "%s: %s: %s; the settings start at their defaults\n", program.c_str(),
                     settings_path.c_str(), why.c_str());
    volume = settings.volume;
    muted = settings.muted;
    calm = settings.calm;
    apply_gain();
}

std::string screenshot_name(const std::string& program, const std::tm& when, int count) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
    std::string name = program + "-" + stamp;
    if (count > 1) name += "-" + std::to_string(count);
    return name + ".png";
}

bool note_showing() {
    return note_left > 0 || note_on_screen;
}

void show_kit_note(const std::string& text, int frames) {
    show_note(text, frames);
}

const std::string& shown_note() {
    static const std::string none;
    return note_left > 0 ? note : none;
}

void reset_comfort() {
    volume = 10;
    muted = false;
    calm = false;
    note.clear();
    note_left = 0;
    noted.clear();
    note_on_screen = false;
    settings_path.clear();
    other_lines.clear();
    apply_gain();
}

}  // namespace detail

}  // namespace kit
