// Not a check: captures the title and result screens of the real game for the README.
// Run: gridsiege_tests --gtest_also_run_disabled_tests --gtest_filter='*Capture*'
// (GS_CAPTURE_DIR picks the folder; the default is docs/ of the source tree).
#include <gtest/gtest.h>

#include <cstdlib>

#include "gs_helpers.h"
#include "kit/keys.h"

namespace {

using namespace kit::headless;

std::string capture_dir() {
    const char* dir = std::getenv("GS_CAPTURE_DIR");
    return dir ? dir : std::string(SOURCE_DIR) + "/docs";
}

TEST(ScreensCapture, DISABLED_TitleAndResult) {
    std::string out = capture_dir();
    gs::fs::create_directories(out);

    const int title_frame = 50;  // the noise half gone, the title standing out of it
    on_present([&](int frame) {
        if (frame == title_frame) {
            save_png(out + "/gridsiege-title.png");
            stop();
        }
    });
    gs::play(gs::shipped_data(), 1000);

    // A short game: fire, roll right, fire again, then quit from the pause screen.
    hold(30, kit::KEY_ENTER, 1);
    for (int f = 40; f < 300; f += 4) tap(f, kit::KEY_LCONTROL);
    hold(80, kit::KEY_RIGHT, 20);
    tap(320, kit::KEY_ESCAPE);
    tap(325, kit::KEY_ESCAPE);
    const int result_frame = 345;
    on_present([&](int frame) {
        if (frame == result_frame) {
            save_png(out + "/gridsiege-result.png");
            stop();
        }
    });
    gs::play(gs::shipped_data(), 1000);
    EXPECT_TRUE(gs::fs::exists(out + "/gridsiege-result.png"));
}

}  // namespace
