// The player's gun: drawing, regeneration, the edge jump, firing and the status lines.
#pragma once

void drawgun(int d);     // 0 standing; 2 / -2 the dust of a gun moving left / right
void edgejump(int dir);  // 1 to column 0, anything else to column 52
void fire();             // one volley from every slot
void drawhud();          // both status lines and the bars
