// Monsters and the waves that bring them.
#pragma once
#include <string>

struct mon {
    float x = 0;  // reference column; art row i is painted at column trunc(x - 4)
    float y = 0;  // top row
    float xd = 0;
    float yd = 0;
    int hp = 0;         // each hit takes 10; dies below 0
    float bs = 0;       // shot speed, rows per frame
    float bc = 0;       // shot palette row, used as trunc(bc)
    int fl = 0;         // first art row in the text table
    std::string ls[8];  // art rows, holed by hits
    int ag = 0;         // chance to fire per frame in ten-thousandths; also the kill score
    void updt();
};

void addmon(float x, float y, float xd, float yd, int hp, int fl, int ag, float bs, int bc);
void nextwave();
