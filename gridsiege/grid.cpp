// The character grid: cell writes, the palette colour rule, and the frame drawing with shake and
// the fading background flash.
#include "grid.h"

#include <algorithm>
#include <cmath>

#include "kit/audio.h"
#include "kit/comfort.h"
#include "kit/draw.h"
#include "kit/random.h"
#include "kit/window.h"
#include "tables.h"

namespace {

// Column 61 is the last that putch and putfade write: the rightmost column only ever shows what
// the title noise writes straight into gridch.
constexpr int WRITTEN_COLUMNS = GRID_COLUMNS - 1;

// Calm mode shows a flash at most every 20 frames (three a second) and dims it to this relative
// luminance at most, below the 0.1 change that counts as a flash.
constexpr int CALM_FLASH_FRAMES = 20;
constexpr double CALM_FLASH_LUMINANCE = 0.09;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const int* rgb) {
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        double c = std::clamp(rgb[k], 0, 255) / 255.0;
        sum += weight[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The background calm mode shows: flash's colours and random draws stay the game's own, only
// what reaches the screen is rarer and dimmer.
void calmbackground() {
    if (flashset && calmwait <= 0) {
        int dim[3];
        for (int k = 0; k < 3; ++k) dim[k] = std::clamp(flash[k], 0, 255);
        double scale = 1;
        while (luminance(dim) > CALM_FLASH_LUMINANCE) {
            scale *= 0.95;
            for (int k = 0; k < 3; ++k)
                dim[k] = static_cast<int>(std::clamp(flash[k], 0, 255) * scale);
        }
        for (int k = 0; k < 3; ++k) calmflash[k] = dim[k];
        calmwait = CALM_FLASH_FRAMES;
    }
    if (calmwait > 0) calmwait -= 1;
}

// A palette row outside the table (a stray particle or shot colour) colours like row 0.
const int* palrow(int p) {
    return pal[(p >= 0 && p <= 255) ? p : 0];
}

// Channel k of row p: base plus U(0, spread), cut toward zero; red, green, blue drawn in turn.
int palchannel(const int* row, int k) {
    return static_cast<int>(row[k] + kit::random_real(0, row[k + 3]));
}

}  // namespace

void putch(int x, int y, const std::string& ch) {
    if (x >= 0 && x < WRITTEN_COLUMNS && y >= 0 && y < GRID_ROWS) gridch[x][y] = ch;
}

void putcol(int x, int y, int p) {
    if (x < 0 || x >= GRID_COLUMNS || y < 0 || y >= GRID_ROWS) return;  // before any draw
    const int* row = palrow(p);
    for (int k = 0; k < 3; ++k) gridcol[x][y][k] = palchannel(row, k);
}

void putfade(int x, int y, float a, float fade) {
    if (x < 0 || x >= WRITTEN_COLUMNS || y < 0 || y >= GRID_ROWS) return;
    grida[x][y][0] = a;
    grida[x][y][1] = fade;
}

void puttext(int x, int y, const std::string& text, int p, float fade, float a) {
    for (size_t i = 1; i <= text.size(); ++i) {
        char ch = text[i - 1];
        if (static_cast<unsigned char>(ch) == 0xAF) continue;  // "¯" keeps the cell as it is
        // Columns wrap like every other 32-bit integer in the game.
        int c = static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(i));
        putch(c, y, std::string(1, ch));
        putcol(c, y, p);
        putfade(c, y, a, fade);
    }
}

void drawgrid() {
    int dx = 0;
    int dy = 0;
    if (shake > 0) {
        dx = static_cast<int>(kit::random_real(-1, 1) * 10);
        dy = static_cast<int>(kit::random_real(-1, 1) * 13);
        shake -= 1;
        if (shake > 8) setflash(10);  // only a shake of 10 or more flashes, in its first frame
        if (kit::calm_mode()) dx = dy = 0;  // drawn all the same, so the game plays the same
    }
    // Row by row, down the buffer as the kit fills in its clear, so that each row of glyphs is
    // drawn while its band of pixels is in the cache. This gives the same pixels as any order
    // that draws each column downwards: a cell holds one character at most, and only cells above
    // one another overlap (16-pixel glyphs, 13-pixel rows).
    for (int r = 0; r < GRID_ROWS; ++r) {
        for (int c = 0; c < GRID_COLUMNS; ++c) {
            std::string& ch = gridch[c][r];
            if (ch == " ") continue;
            float* a = grida[c][r];
            kit::set_color(gridcol[c][r][0], gridcol[c][r][1], gridcol[c][r][2]);
            kit::set_alpha(a[0]);
            kit::draw_text(ch, 10 * c + 6 + dx, 13 * r + 8 + dy);
            // A cell at alpha 0 or below is drawn once more, invisibly, and then emptied.
            if (a[0] > 0) {
                a[0] = a[0] - a[1];
            } else {
                ch = " ";
            }
        }
    }
    kit::present();
    clsflash();
}

// The flash stops at black rather than counting down for ever.
void clsflash() {
    calmbackground();
    flashset = 0;
    if (kit::calm_mode()) {
        kit::set_cls_color(calmflash[0], calmflash[1], calmflash[2]);
    } else {
        kit::set_cls_color(flash[0], flash[1], flash[2]);
    }
    for (int& f : flash) f = f > 0 ? f - 10 : f;
    for (int& f : calmflash) f = f > 0 ? f - 10 : f;
    kit::cls();
}

void setflash(int p) {
    const int* row = palrow(p);
    for (int k = 0; k < 3; ++k) flash[k] = palchannel(row, k);
    flashset = 1;
}

void playsnd(int n) {
    if (n >= 0 && n < 9 && snd[n]) kit::play_sound(snd[n]);
}
