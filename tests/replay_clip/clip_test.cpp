// A replay's clip, read back with giflib: its size at each scale, a frame for every other frame of
// the span, the picture after each frame the game's own, only what changed in each frame, and the
// command lines and files that give no clip, each with its line and no GIF left behind.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "gif_clip.h"
#include "kit/app.h"
#include "kit/headless.h"
#include "replay/replay_runner.h"
#include "replay_clip.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Both paths start at folders the build defines, so the tests do not depend on the directory they
// are started from.
const std::string kReplay =
    std::string(SOURCE_DIR) + "/tests/replays/gridsiege-two-games-pause-focus.gsreplay";
const std::string kData = std::string(BINARY_DIR) + "/gridsiege";

// A GIF as a viewer sees it: each frame laid over the picture before it.
struct Decoded {
    // Stays false when the file cannot be opened or giflib cannot read it to the end; check it
    // before trusting the other fields.
    bool read = false;
    int width = 0, height = 0;
    bool loops = false;  // the application extension that repeats it forever
    bool global_palette = false;
    // Whole canvases of width × height, not just the part a frame carries, so any entry can be
    // compared directly with a scaled game frame.
    std::vector<std::vector<uint32_t>> pictures;  // 0x00RRGGBB after each frame
    // In hundredths of a second, GIF's unit. A thirtieth of a second is 3.33, hence the pattern 3,
    // 3, 4, which adds up to 10 for three frames.
    std::vector<int> delays;
    // Only the rectangle may be used after decode() returns: the ColorMap pointer in each copy
    // belongs to giflib, which frees it when the file is closed.
    std::vector<GifImageDesc> parts;
};

Decoded decode(const std::string& path) {
    Decoded d;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return d;
    if (DGifSlurp(gif) == GIF_OK) {
        d.read = true;
        d.width = gif->SWidth, d.height = gif->SHeight;
        d.global_palette = gif->SColorMap != nullptr;
        // Declared outside the loop because each frame paints over what the earlier ones left.
        // Pixels no frame has painted yet are 0, black.
        std::vector<uint32_t> picture(size_t(d.width) * size_t(d.height));
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            for (int e = 0; e < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = image.ExtensionBlocks[e];
                // The repeat count sits in the sub-block after the name: three bytes, the last two
                // being the count, where 0 means for ever. A name block with nothing after it
                // leaves loops false, and the bounds test comes first so that nothing past the
                // last block is read.
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    std::string(reinterpret_cast<char*>(block.Bytes), 11) == "NETSCAPE2.0")
                    d.loops = e + 1 < image.ExtensionBlockCount &&
                              image.ExtensionBlocks[e + 1].ByteCount == 3 &&
                              image.ExtensionBlocks[e + 1].Bytes[1] == 0 &&
                              image.ExtensionBlocks[e + 1].Bytes[2] == 0;
            }
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            // Laying frames over one another without clearing is right only if each frame is left
            // in place, so any other disposal fails here.
            EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
            d.delays.push_back(control.DelayTime);
            const GifImageDesc& desc = image.ImageDesc;
            d.parts.push_back(desc);
            // A frame's own palette takes precedence over the file's global one, as the GIF format
            // has it.
            const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            for (int y = 0; y < desc.Height; ++y)
                for (int x = 0; x < desc.Width; ++x) {
                    int index = image.RasterBits[y * desc.Width + x];
                    // A transparent index keeps the pixel of the picture before.
                    if (index == control.TransparentColor) continue;
                    const GifColorType& c = map->Colors[index];
                    // The raster is numbered within the frame's rectangle and has to be shifted to
                    // the canvas. With a rectangle at (5,3) on a canvas 16 wide, raster pixel 0
                    // lands at 3 * 16 + 5 = 53.
                    picture[size_t(desc.Top + y) * size_t(d.width) + size_t(desc.Left + x)] =
                        uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
                }
            d.pictures.push_back(picture);
        }
    }
    DGifCloseFile(gif, &error);
    return d;
}

// The game's frames as the headless backend presented them, by frame of the kept game.
struct GameFrames {
    // Counts frames outside the requested span too, so it ends as the length of the whole kept
    // game.
    int count = 0;  // frames in the kept game
    std::map<int, std::vector<uint32_t>> kept;
};

// Plays the whole replay again and keeps copies of the frames in [from, to). An empty span such as
// (0, 0) keeps no picture and just measures the length.
GameFrames game_frames(int from, int to) {
    GameFrames frames;
    // The hook ignores the number it is given and counts its own calls, so the first frame is 0.
    ReplayRun run = rerun_replay(game_main, kReplay, kData, [&](int) {
        const int now = frames.count++;
        if (now >= from && now < to) frames.kept[now] = kit::headless::presented_frame();
    });
    // EXPECT rather than ASSERT, because gtest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(run.matches) << run.line;
    return frames;
}

// The game's frame as the clip shows it: opaque colours, each pixel scale × scale.
std::vector<uint32_t> scaled(const std::vector<uint32_t>& frame, int width, int scale) {
    // The frame has no height of its own: 327680 pixels at a width of 640 give 512. The size must
    // be a multiple of width.
    const int height = int(frame.size()) / width;
    std::vector<uint32_t> out(frame.size() * size_t(scale * scale));
    // Integer division repeats each source pixel: at scale 2, output pixel (5,3) comes from (2,1).
    // The mask drops the top byte, turning 0xFF102030 into 0x102030, the form decode() produces.
    for (int y = 0; y < height * scale; ++y)
        for (int x = 0; x < width * scale; ++x)
            out[size_t(y) * size_t(width * scale) + size_t(x)] =
                frame[size_t(y / scale) * size_t(width) + size_t(x / scale)] & 0xFFFFFF;
    return out;
}

class ReplayClip : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running; with an empty folder, out would be
    // /clip.gif at the root of the file system.
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    void TearDown() override { fs::remove_all(folder); }

    // The clip the command line asks for (FILE and -o OUT are added), or what it says.
    ClipResult clip(std::vector<std::string> args, const std::string& file = kReplay) {
        // The defaults go in front, so a test's own arguments follow them. The cases that pass a
        // second -o rely on the later one being used, and a bare file name becomes a second FILE.
        args.insert(args.begin(), {"replay-clip", file, "-o", out});
        std::vector<const char*> argv;
        // argv borrows the strings' storage, so args must not change from here on.
        for (const std::string& arg : args) argv.push_back(arg.c_str());
        ClipOptions options;
        std::string why;
        // A refused command line comes back in the same form as a failed clip, so callers check
        // line alike for both.
        if (!read_clip_options(int(argv.size()), argv.data(), &options, &why)) {
            ClipResult refused;
            refused.line = why;
            return refused;
        }
        return clip_replay(game_main, options, kData);
    }

    std::string folder = temp_folder("replay-clip");
    // Initialised from folder, which therefore has to be declared before it.
    std::string out = folder + "/clip.gif";
};

TEST_F(ReplayClip, EachFrameIsTheGamesAtItsMomentAtEitherScale) {
    // Seconds 1 to 2 of the kept game: 60 of its frames, 30 in the clip.
    const GameFrames game = game_frames(60, 120);
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ClipResult made = clip({"--from", "1", "--to", "2", "--scale", std::to_string(scale)});
        ASSERT_TRUE(made.written) << made.line;
        Decoded gif = decode(out);
        ASSERT_TRUE(gif.read);
        EXPECT_EQ(gif.width, 640 * scale);
        EXPECT_EQ(gif.height, 512 * scale);
        EXPECT_TRUE(gif.loops);
        ASSERT_EQ(gif.pictures.size(), 30u);
        ASSERT_EQ(made.exact.size(), 30u);
        // Three frames in a tenth of a second, as 60 a second shows six.
        for (size_t i = 0; i < gif.delays.size(); ++i) EXPECT_EQ(gif.delays[i], i % 3 == 2 ? 4 : 3);
        int exact = 0;
        for (size_t i = 0; i < gif.pictures.size(); ++i) {
            // A quantised frame only approximates the game's colours, so it is left out of the
            // pixel comparison.
            if (!made.exact[i]) continue;
            ++exact;
            // Clip frame i shows game frame 60 + 2i, so the last one, 29, is game frame 118.
            EXPECT_TRUE(gif.pictures[i] == scaled(game.kept.at(60 + 2 * int(i)), 640, scale))
                << "frame " << i << " is not the game's frame " << 60 + 2 * i;
        }
        // Without a minimum, a clip with every frame quantised would pass having compared nothing.
        EXPECT_GE(exact, 15) << made.line;
        EXPECT_EQ(exact + made.quantised, 30) << made.line;
    }
}

TEST_F(ReplayClip, HoldsAFrameForEveryOtherFrameOfTheSpan) {
    const int frames = game_frames(0, 0).count;
    // The third case starts at 5 s, frame 300, which has to exist.
    ASSERT_GT(frames, 300);
    struct Case {
        std::vector<std::string> args;
        int first, end;  // the span, in frames of the kept game
    };
    // Times become frames at 60 a second: 1.05 s is frame 63. An end past the replay, or none
    // given, means its last frame.
    const Case cases[] = {
        {{"--from", "0", "--to", "0.1"}, 0, 6},
        {{"--from", "1", "--to", "1.05"}, 60, 63},  // an odd span ends with its last frame
        {{"--from", "5", "--to", "500"}, 300, frames},
        {{"--from", "4.5"}, 270, frames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        ClipResult made = clip(c.args);
        ASSERT_TRUE(made.written) << made.line;
        Decoded gif = decode(out);
        // Rounds up for odd spans: frames 60 to 62 give (63 - 60 + 1) / 2 = 2 pictures, of frames
        // 60 and 62.
        EXPECT_EQ(int(gif.pictures.size()), (c.end - c.first + 1) / 2);
    }
}

// Frames drawn by hand: what the clip holds of each follows from what changed.
TEST(GifClip, EachFrameHoldsOnlyTheRectangleThatChanged) {
    const std::string folder = temp_folder("gif-clip");
    const std::string path = folder + "/frames.gif";
    const int w = 16, h = 12;
    std::vector<uint32_t> frame(w * h, 0xFF102030);
    std::vector<std::vector<uint32_t>> frames = {frame};
    frame[3 * w + 5] = 0xFFFFFFFF, frame[6 * w + 9] = 0xFF00FF00;  // corners of (5,3)-(9,6)
    frames.push_back(frame);
    frames.push_back(frame);  // nothing changed
    // The smallest change there can be, one bit of blue, in the last pixel of the canvas.
    frame[11 * w + 15] = 0xFF102030 ^ 1;
    frames.push_back(frame);

    GifClip clip;
    std::string why;
    ASSERT_TRUE(clip.open(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), w, h, 1, &why));
    for (const auto& f : frames) ASSERT_TRUE(clip.add(f.data(), 3, &why)) << why;
    ASSERT_TRUE(clip.finish(&why)) << why;
    Decoded gif = decode(path);
    ASSERT_EQ(gif.parts.size(), 4u);
    EXPECT_TRUE(gif.global_palette);  // four colours in all
    // Left, top, width, height. Corners (5,3) and (9,6) are both included, giving 5 × 4. The
    // unchanged frame still takes a part of 1 × 1, so its time is not lost.
    const int expected[][4] = {{0, 0, 16, 12}, {5, 3, 5, 4}, {0, 0, 1, 1}, {15, 11, 1, 1}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const GifImageDesc& part = gif.parts[i];
        EXPECT_EQ((std::vector<int>{part.Left, part.Top, part.Width, part.Height}),
                  (std::vector<int>(expected[i], expected[i] + 4)));
        EXPECT_TRUE(gif.pictures[i] == scaled(frames[i], w, 1));
    }
    fs::remove_all(folder);
}

TEST(GifClip, AFrameOfMoreThan255ColoursIsQuantisedAndTheNextRepairsIt) {
    const std::string folder = temp_folder("gif-clip");
    const std::string path = folder + "/colours.gif";
    const int w = 32, h = 32;
    std::vector<uint32_t> many(w * h), few(w * h, 0xFF000000);
    // The products are all different, so the frame has far more colours than the 256 a GIF palette
    // can hold.
    for (int i = 0; i < w * h; ++i) many[i] = 0xFF000000 | uint32_t(i * 37);  // 1024 colours
    // Every fifth pixel gets a colour, up to index 995 of 1024. As i = 0 gives black again, the
    // frame has 200 colours, few enough to be exact.
    for (int i = 0; i < 200; ++i) few[i * 5] = 0xFF000000 | uint32_t(i * 97);
    GifClip clip;
    std::string why;
    ASSERT_TRUE(clip.open(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), w, h, 1, &why));
    ASSERT_TRUE(clip.add(many.data(), 3, &why) && clip.add(few.data(), 3, &why)) << why;
    ASSERT_TRUE(clip.finish(&why)) << why;
    EXPECT_EQ(clip.quantised(), 1);
    EXPECT_EQ(clip.exact(), (std::vector<bool>{false, true}));
    Decoded gif = decode(path);
    ASSERT_EQ(gif.pictures.size(), 2u);
    EXPECT_FALSE(gif.global_palette);
    // Only the second picture is compared: it must be exact although it is laid over an
    // approximated one.
    EXPECT_TRUE(gif.pictures[1] == scaled(few, w, 1));
    fs::remove_all(folder);
}

TEST_F(ReplayClip, ACommandLineOrFileThatGivesNoClipSaysWhyAndLeavesNoGif) {
    const std::string text = folder + "/notes.gsreplay", other = folder + "/sub";
    // A regular file named like a folder, so that a path through it cannot be opened.
    std::ofstream(text) << "not a replay\n";
    std::ofstream(other) << "a file, not a folder\n";
    const std::string glyphraid =
        std::string(SOURCE_DIR) + "/tests/replays/glyphraid-flier.grreplay";
    struct Case {
        std::vector<std::string> args;
        std::string file;
        std::string says;
    };
    const Case cases[] = {
        {{"--from", "ten"}, kReplay, "--from wants seconds of play (such as 12.5), not 'ten'"},
        {{"--to", "-1"}, kReplay, "--to wants seconds of play"},
        {{"--from", ""}, kReplay, "--from wants seconds of play"},
        {{"--to", "nan"}, kReplay, "--to wants seconds of play"},
        {{"--from", "3", "--to", "2"}, kReplay, "--to 0:02.0 is not after --from 0:03.0"},
        {{"--scale", "3"}, kReplay, "--scale is 1 or 2, not '3'"},
        {{"--scale"}, kReplay, "--scale needs a value"},
        {{"--fast"}, kReplay, "no option --fast"},
        {{"second.gsreplay"}, kReplay, "usage: replay-clip FILE"},
        {{},
         folder + "/none.gsreplay",
         "cannot play the replay " + folder + "/none.gsreplay: there is no such file"},
        {{}, text, "it is not a replay"},
        {{}, glyphraid, "it is a replay of glyphraid"},
        {{"--from", "60"}, kReplay, "--from 1:00.0 is past the end of the replay, at 0:06.1"},
        {{"-o", folder + "/missing/clip.gif"},
         kReplay,
         "cannot write " + folder + "/missing/clip.gif: No such file"},
        {{"-o", other + "/clip.gif"}, kReplay, "cannot write " + other + "/clip.gif: Not a "},
        {{"-o", folder}, kReplay, "cannot write " + folder + ": it is a folder"},
    };
    // Written before the cases run, to show that a refused command leaves an existing file at the
    // output path alone.
    std::ofstream(out) << "an older clip\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        ClipResult made = clip(c.args, c.file);
        EXPECT_FALSE(made.written);
        EXPECT_NE(made.line.find(c.says), std::string::npos) << made.line;
        // Either the message is a single line, when both searches give npos, or its first line
        // break is the one before the usage text.
        EXPECT_EQ(made.line.find('\n'), made.line.find("\nusage:")) << made.line;
    }
    // The older clip is as it was, and no part of a new one is beside it.
    std::ifstream older(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(older), {}), "an older clip\n");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"clip.gif", "notes.gsreplay", "sub"}));
}

}  // namespace
