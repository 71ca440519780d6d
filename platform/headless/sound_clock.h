// The headless sound device's clock, moved by the virtual clock (headless.cpp).
#pragma once
#ifndef KIT_INTERNAL
#error "headless/sound_clock.h belongs to the kit"
#endif

namespace kit::headless {

void restart_sound_clock();  // at the start of a run: no time passed, no calls recorded
void advance_sound(int ms);  // the virtual clock moved on by ms: the channels move on with it

}  // namespace kit::headless
