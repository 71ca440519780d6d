// The millisecond clock.
#pragma once

namespace kit {

int millisecs();     // milliseconds since the machine started, 32 bits, wrapping
void delay(int ms);  // sleeps (the headless backend advances its virtual clock instead)

}  // namespace kit
