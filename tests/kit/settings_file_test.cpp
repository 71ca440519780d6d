// The player's settings file on Linux: where it lives, what a game starts with, and what a change
// writes back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "backend.h"
#include "core/internal.h"
#include "core/mixer.h"
#include "kit/comfort.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "temp_folder.h"

namespace {

using namespace kit;
namespace hl = kit::headless;

// A game on a desktop backend: it takes the kept settings first.
int settings_game() {
    // This comes before the window opens and the first present, so the kept values already hold
    // when the first tapped key arrives.
    detail::keep_comfort_settings();
    open_graphics(32, 32);
    while (true) present();
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// XDG_CONFIG_HOME points into a temporary folder, so the player's own settings are neither read
// nor overwritten. SetUp only works out folder_ and file_; a test that needs a file there makes
// the folder first.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_folder("kit-settings");
        ASSERT_FALSE(dir_.empty());
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* value = getenv(name)) saved_[name] = value;
        setenv("XDG_CONFIG_HOME", (dir_ + "/config").c_str(), 1);
        folder_ = dir_ + "/config/" + backend::program_name();
        file_ = folder_ + "/settings.txt";
    }
    void TearDown() override {
        // A variable that was not set before is unset again, since one of the tests changes HOME
        // and another value would otherwise leak into later tests.
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
            if (saved_.count(name))
                setenv(name, saved_[name].c_str(), 1);
            else
                unsetenv(name);
        }
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Runs the game for a few frames with keys tapped from frame 2 on; its stderr.
    std::string play(const std::vector<int>& keys) {
        // Keys go down one frame apart, the first at frame 2. With one key the tap is at frame 2
        // and the limit is 5, which leaves frames after the last tap for it to take effect.
        for (size_t i = 0; i < keys.size(); ++i) hl::tap(2 + int(i), keys[i]);
        hl::RunOptions options;
        options.max_frames = 4 + int(keys.size());
        testing::internal::CaptureStderr();
        hl::run(settings_game, options);
        return testing::internal::GetCapturedStderr();
    }

    std::string dir_, folder_, file_;
    std::map<std::string, std::string> saved_;
};

TEST_F(SettingsFile, AGameStartsWithTheKeptSettingsAndSavesItsChanges) {
    std::filesystem::create_directories(folder_);
    // The file has no sound line and puts calm first. After F7 takes the volume from 30 to 20, the
    // save writes volume, sound and calm in that order, fills in sound=on, and keeps the player's
    // comment at the end.
    std::ofstream(file_) << "calm=on\nvolume=30\n# the player's own\n";
    EXPECT_EQ(play({KEY_F7}), "");
    EXPECT_TRUE(calm_mode());
    EXPECT_NEAR(detail::audio_output().mixer.master_gain(), 0.2, 1.0 / 32768);
    EXPECT_EQ(read_text(file_), "volume=20\nsound=on\ncalm=on\n# the player's own\n");
}

TEST_F(SettingsFile, AnOddOrUnreadableFileGivesTheDefaultsAndOneLine) {
    struct Case {
        const char* name;
        bool folder_in_its_place;
        const char* text;
        const char* cause;  // in the line on stderr
    } cases[] = {
        {"odd value", false, "volume=loud\nzoom=2\n", "\"volume=loud\" is not a setting"},
        {"a folder in its place", true, "", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last round may have left a file where this one needs a folder of the same name, so
        // the place is emptied first.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        if (c.folder_in_its_place)
            std::filesystem::create_directory(file_);
        else
            std::ofstream(file_) << c.text;
        std::string err = play({});
        // One newline means one line in all, even for the first case, whose file also holds the
        // unknown zoom line.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(file_), std::string::npos) << err;
        EXPECT_NE(err.find(c.cause), std::string::npos) << err;
        EXPECT_FALSE(calm_mode());
        EXPECT_EQ(detail::audio_output().mixer.master_gain(), 1.0);
    }
    // The odd file's unknown line outlives the next save.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::ofstream(file_) << "sound=maybe\nzoom=2\n";
    play({KEY_F9});
    // The bad sound value counts as the default, on, so F9 turns it off and the save replaces that
    // line. The zoom line is carried over as it was.
    EXPECT_EQ(read_text(file_), "volume=100\nsound=off\ncalm=off\nzoom=2\n");
}

// No .config folder exists under the new HOME, so the save has to create the whole path. The empty
// stderr also shows that a missing settings file is not reported.
TEST_F(SettingsFile, WithoutXdgConfigHomeItGoesToTheHomeFoldersConfig) {
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", dir_.c_str(), 1);
    EXPECT_EQ(play({KEY_F6}), "");
    EXPECT_EQ(read_text(dir_ + "/.config/" + backend::program_name() + "/settings.txt"),
              "volume=100\nsound=on\ncalm=on\n");
}

}  // namespace
