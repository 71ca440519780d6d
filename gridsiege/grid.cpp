// The character grid: cell writes, the palette colour rule, and the frame drawing with shake and
// the fading background flash.
#include "grid.h"

#include "kit/audio.h"
#include "kit/draw.h"
#include "kit/random.h"
#include "kit/window.h"
#include "tables.h"

namespace {

// Column 61 is the last that putch and putfade write: the rightmost column only ever shows what
// the title noise writes straight into gridch.
constexpr int WRITTEN_COLUMNS = GRID_COLUMNS - 1;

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
    kit::set_cls_color(flash[0], flash[1], flash[2]);
    for (int& f : flash) f = f > 0 ? f - 10 : f;
    kit::cls();
}

void setflash(int p) {
    const int* row = palrow(p);
    for (int k = 0; k < 3; ++k) flash[k] = palchannel(row, k);
}

void playsnd(int n) {
    if (n >= 0 && n < 9 && snd[n]) kit::play_sound(snd[n]);
}
