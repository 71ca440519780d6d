// Keys held by a scripted player that decides frame by frame, as the balance tool's and the soak
// players do: a key is pressed in the frame it is first wanted and released in the frame it no
// longer is, so the game sees one press however long the key stays wanted.
#pragma once
#include <set>

#include "kit/headless.h"

class HeldKeys {
  public:
    void want(int frame, int key, bool wanted = true) {
        if (wanted == held(key)) return;
        if (wanted) {
            held_.insert(key);
            kit::headless::press(frame, key);
        } else {
            held_.erase(key);
            kit::headless::release(frame, key);
        }
    }
    void release_all(int frame) {
        for (int key : held_) kit::headless::release(frame, key);
        held_.clear();
    }
    bool held(int key) const { return held_.count(key) != 0; }

  private:
    std::set<int> held_;
};
