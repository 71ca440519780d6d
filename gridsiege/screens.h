// The four screens and the per-frame steps they share.
#pragma once

void titlescreen();
void playgame();    // one game: set-up, playing loop, result screen
void playframe();   // one frame of the playing loop, keys read and frame presented
void startstate();  // a new game's life, shield, score, weapons, ammunition, dash and wave
void pausescreen();
void ambient();     // one falling dot
void updtticles();  // each particle's updt, first to last
void updtmons();    // each monster's updt, first to last
void cleargrid();   // blanks every cell's character and empties both lists
