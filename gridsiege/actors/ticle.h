// Particles: shots, debris, sparks, pickups, dust and the falling dots.
#pragma once
#include <string>

struct Ticle {
    float x = 0;   // column; painted at trunc(x) + 1
    float y = 0;   // row; painted at trunc(y)
    float xd = 0;  // columns per frame
    float yd = 0;  // rows per frame, positive down
    std::string ch;
    int col = 0;   // palette row
    float a = 0;   // alpha; the particle dies below 0
    float ad = 0;  // fade step handed to the painted cell
    float al = 0;  // alpha lost per frame
    int dmg = 0;   // above 0: takes part in collisions
    void updt();
    void drawme() {}  // painting is part of updt
};

void addticle(float x, float y, float xd, float yd, const std::string& ch, int col, float a,
              float ad, float al, int dmg);
void shoot(int x, int row, float yd, int colrow, float xd);
float rndup();    // U(-0.4, -0.1)
float rndside();  // U(-0.1, 0.1)
