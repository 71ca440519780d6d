// What a replay of Gridsiege checks, every second and at a game's end (kit/replay.h).
#pragma once
#include "kit/replay.h"

kit::ReplayState replaystate();
