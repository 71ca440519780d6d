// A game's game-controller mapping as the player meets it: each button, pressed alone, holds
// the game's key for it and no other.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "kit/headless.h"
#include "kit/keys.h"

// From a present hook, once the game has declared its mapping; buttons missing from keys are
// to hold nothing.
inline void expect_pad_map(const std::map<kit::PadButton, int>& keys) {
    static const char* const names[kit::PAD_BUTTONS] = {"A",
                                                        "B",
                                                        "X",
                                                        "Y",
                                                        "Back",
                                                        "Start",
                                                        "LeftShoulder",
                                                        "RightShoulder",
                                                        "LeftTrigger",
                                                        "RightTrigger",
                                                        "Up",
                                                        "Down",
                                                        "Left",
                                                        "Right"};
    for (int b = 0; b < kit::PAD_BUTTONS; ++b) {
        const auto button = kit::PadButton(b);
        const auto it = keys.find(button);
        const std::string want = it == keys.end() ? "" : std::to_string(it->second);
        kit::headless::pad_button(button, true);
        std::string down;
        for (int code = 1; code <= 255; ++code)
            if (kit::key_down(code)) down += (down.empty() ? "" : " ") + std::to_string(code);
        kit::headless::pad_button(button, false);
        EXPECT_EQ(down, want) << "the keys held by the pad's " << names[b];
        EXPECT_FALSE(kit::key_down(it == keys.end() ? 0 : it->second));
    }
}
