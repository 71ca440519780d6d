// A headless run of a game's main in a folder, scripted by a test or a tool, that must go as
// scripted: a scenario that did not happen checks nothing, so a test's run that goes otherwise
// fails the test that made it (tests/harness/scenario.h).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kit/headless.h"

// How a scripted run must come out. A game that ended early, or stopped waiting for a key the
// script never gives, never reached the frames the test looks at.
enum class Ends {
    Never,      // all max_frames frames are presented with the game still running
    ByItself,   // the game ends itself, in whatever way; the test looks at the result
    WhenHooked  // a hook stops the run (kit::headless::stop), or it runs out of frames
};

// One run of main in a folder. Keys come from the headless backend's script (kit::headless::
// press, tap, hold ...), set before run() or from a hook for the frames still to come. Hooks
// are called after each present with the number of the frame just presented (0 for the first),
// and may read and change the game's globals before the next frame is drawn.
//
// A run goes otherwise than scripted when it does not come out as expect() says (Ends::Never
// unless told), or when a frame that has a hook of its own is never presented; problems() says
// how, and a test's Scenario fails the test.
class GameRun {
  public:
    explicit GameRun(int (*main)(), std::string folder = "");  // "": the current folder
    virtual ~GameRun() = default;

    void at(int frame, std::function<void()> hook) { hooks_[frame].push_back(std::move(hook)); }
    void each_frame(std::function<void(int frame)> hook) { each_frame_ = std::move(hook); }
    void expect(Ends ends) { ends_ = ends; }
    // When the run is to go on (Ends::Never), an end that fine accepts is no fault: the way a
    // player quits, say, or test code that returned.
    void may_end(std::function<bool(const kit::headless::RunResult&)> fine) {
        may_end_ = std::move(fine);
    }
    kit::headless::RunResult run(int max_frames);
    // What went otherwise than scripted in the last run, one line each; "" when nothing did.
    const std::string& problems() const { return problems_; }

    uint32_t clock_start = 1000000;
    bool sound_device = true;

  protected:
    // Called after a run that went otherwise than scripted.
    virtual void went_otherwise() {}

  private:
    std::string find_problems(const kit::headless::RunResult& result, int max_frames,
                              int last_presented, const std::set<int>& hooked) const;

    int (*main_)();
    std::string folder_;
    Ends ends_ = Ends::Never;
    std::function<bool(const kit::headless::RunResult&)> may_end_;
    std::function<void(int)> each_frame_;
    std::map<int, std::vector<std::function<void()>>> hooks_;
    std::string problems_;
};
