// The character grid: write operations, the colour rule, and the once-a-frame drawing.
#pragma once
#include <string>

void putch(int x, int y, const std::string& ch);  // columns 0..61 only
void putcol(int x, int y, int p);                 // columns 0..62; three random draws
void putfade(int x, int y, float a, float fade);  // columns 0..61 only
// Writes text into row y from column x + 1; "¯" cells are skipped, spaces blank their cell.
void puttext(int x, int y, const std::string& text, int p, float fade, float a);
void drawgrid();       // shake, draw and fade every cell, present, clsflash
void clsflash();       // clear with the flash colour and darken it by 10
void setflash(int p);  // background flash from palette row p
void playsnd(int n);   // plays sound slot n once
