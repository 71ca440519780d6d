// Screenshots on Linux: the pictures folder xdg-user-dir names, the file F12 writes there, and a
// failure that the game plays through.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "backend.h"
#include "core/internal.h"
#include "kit/draw.h"
#include "kit/headless.h"
#include "kit/keys.h"
#include "kit/window.h"
#include "png/png.h"
#include "posix/pictures_posix.h"
#include "temp_folder.h"

namespace {

using namespace kit;
namespace hl = kit::headless;

// Each row gives the helper a finished answer, so no tool runs here. The printed path is taken
// only if the tool ran and printed one absolute line that is not the home folder; otherwise the
// result is Pictures under home. So "/home/p/\n" with home "/home/p" gives "/home/p/Pictures", the
// slash at the end making no difference. With no home to fall back on, the result is empty.
TEST(PicturesFolder, XdgUserDirsAnswerIsTakenAsAPathOnly) {
    struct Case {
        const char* name;
        bool ran;
        const char* printed;
        const char* home;
        const char* folder;
    } cases[] = {
        {"its folder", true, "/home/p/Bilder\n", "/home/p", "/home/p/Bilder"},
        {"none set: it names the home folder", true, "/home/p/\n", "/home/p", "/home/p/Pictures"},
        {"not installed or failed", false, "/elsewhere\n", "/home/p", "/home/p/Pictures"},
        {"a relative path", true, "Pictures\n", "/home/p", "/home/p/Pictures"},
        {"more than one line", true, "/a\n/b\n", "/home/p", "/home/p/Pictures"},
        {"nothing", true, "", "/home/p", "/home/p/Pictures"},
        {"shell words are only a name", true, "/tmp/$(x); y\n", "/home/p", "/tmp/$(x); y"},
        {"no home folder either", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::pictures_folder_from(c.ran, c.printed, c.home), c.folder);
    }
}

// The loop has no exit of its own, so the frame limit given to the headless run is what stops it.
// The 48 by 32 size is repeated in play() and in the PNG comparison, and must change in all three
// places.
int picture_game() {
    open_graphics(48, 32);
    set_cls_color(200, 40, 10);
    while (true) {
        cls();
        set_color(255, 255, 255);
        draw_text("Hi", 4, 4);
        present();
    }
}

// Each test gets its own temporary folder as HOME and a PATH that begins inside it, so the
// player's real pictures folder is never asked for. play() runs the game and leaves its outcome in
// result_ for the test to check.
class Screenshot : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_folder("kit-shot");
        ASSERT_FALSE(dir_.empty());
        for (const char* name : {"PATH", "HOME"})
            if (const char* value = getenv(name)) saved_[name] = value;
        // A stand-in for xdg-user-dir that names dir_/pics, found first on the PATH.
        std::filesystem::create_directory(dir_ + "/bin");
        const std::string tool = dir_ + "/bin/xdg-user-dir";
        // The script prints a path only when its first argument is PICTURES. A call with another
        // argument prints nothing and fails.
        std::ofstream(tool) << "#!/bin/sh\n[ \"$1\" = PICTURES ] && echo '" << dir_ << "/pics'\n";
        chmod(tool.c_str(), 0755);
        setenv("PATH", (dir_ + "/bin:" + saved_["PATH"]).c_str(), 1);
        setenv("HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Plays 20 frames with F12 at frame 5; stderr, and the picture of frame 5 in *shown.
    std::string play(std::vector<uint32_t>* shown) {
        hl::tap(5, KEY_F12);
        hl::on_present([shown](int frame) {
            // The pixels are copied during the present, because the game draws the next frame into
            // the back buffer afterwards. The count is 48 * 32 = 1536 pixels.
            if (frame == 4) shown->assign(back_buffer(), back_buffer() + 48 * 32);
        });
        hl::RunOptions options;
        options.max_frames = 20;
        testing::internal::CaptureStderr();
        result_ = hl::run(picture_game, options);
        return testing::internal::GetCapturedStderr();
    }

    std::string dir_;
    std::map<std::string, std::string> saved_;
    hl::RunResult result_;
};

TEST_F(Screenshot, F12WritesThePictureAt1xInTheGamesOwnFolder) {
    std::vector<uint32_t> shown;
    EXPECT_EQ(play(&shown), "");
    const std::string folder = dir_ + "/pics/" + backend::program_name();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    // One tap must leave exactly one file, and files[0] below relies on it.
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind(backend::program_name() + "-20", 0), 0u) << name;
    EXPECT_EQ(files[0].extension(), ".png");
    std::ifstream in(files[0], std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // Encoding the copied pixels again at 48 by 32 must give the file byte for byte, so any
    // scaling or a picture of another frame would show.
    EXPECT_EQ(bytes.str(), detail::encode_png(shown.data(), 48, 32));
    EXPECT_EQ(detail::shown_note(), "Saved " + files[0].string());
}

TEST_F(Screenshot, AFailureSaysWhyAndTheGamePlaysOn) {
    // The tool still names dir_/pics, but with a plain file there the game's folder cannot be made
    // beneath it.
    std::ofstream(dir_ + "/pics") << "a file where the folder should be";
    std::vector<uint32_t> shown;
    std::string err = play(&shown);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("no screenshot: " + dir_ + "/pics/"), std::string::npos) << err;
    EXPECT_EQ(detail::shown_note().rfind("No screenshot: ", 0), 0u) << detail::shown_note();
    // Not ended, with all 20 frames played, means the limit stopped the run and not the failed
    // save.
    EXPECT_FALSE(result_.ended);
    EXPECT_EQ(result_.frames, 20);
}

}  // namespace
