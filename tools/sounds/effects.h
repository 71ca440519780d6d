// The sound effects of both games, each finished: levelled, free of offset, starting and
// ending at zero.
#pragma once
#include "synth.h"

namespace snd {

// Gridsiege's wav/<slot>.wav, slot 0..7.
Mono gridsiege_sound(int slot);

// Glyphraid's s/<slot>.ogg effects, slot 1..3 (slot 0 is the music).
Mono glyphraid_effect(int slot);

// Peak ceilings, in dBFS. Ogg Vorbis can overshoot a little on decoding, so its files keep
// more headroom than the WAVs.
constexpr double kWavCeiling = -1.5;
constexpr double kOggCeiling = -3.0;

}  // namespace snd
