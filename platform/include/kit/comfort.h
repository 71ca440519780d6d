// The player's comfort settings that a game follows in its own drawing.
#pragma once

namespace kit {

// Calm mode, which the player turns on and off with F6: a game then keeps its full-screen
// flashes rare and dim and does not shake the screen, without changing how it plays.
bool calm_mode();

}  // namespace kit
