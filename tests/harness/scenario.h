// A test's run of a game: one that goes otherwise than scripted fails the test, or every test
// built on it could pass with a game that never ran.
#pragma once
#include <gtest/gtest.h>

#include "game_folder.h"
#include "game_run.h"

class Scenario : public GameRun {
  public:
    using GameRun::GameRun;
    Scenario(int (*main)(), const GameFolder& folder) : GameRun(main, folder.path().string()) {}

  protected:
    void went_otherwise() override {
        ADD_FAILURE() << "The game did not run as scripted:" << problems();
    }
};
