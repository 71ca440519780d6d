// The readers of l.txt, c.txt and m.txt, and what happens when a data file or a sound is missing.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "gs_helpers.h"
#include "sound_bytes.h"

namespace {

// The tables the readers fill (txt, txtcol, pal, waves) are globals that outlive a test, so SetUp
// rebuilds them before each one. The folder belongs to the fixture object, and GoogleTest makes a
// new one for every test.
class DataFiles : public ::testing::Test {
  protected:
    void SetUp() override { createtables(); }
    // Returns the path, so a call can sit right inside a reader's argument. Some tests call it
    // twice with the same name to give the reader new contents.
    std::string file(const std::string& name, const std::string& bytes) {
        folder.write(name, bytes);
        return folder.file(name);
    }
    GameFolder folder{"gridsiege-data"};
};

// line is the input without its line end; text and row are what must land in txt and txtcol.
struct TextCase {
    const char* what;
    std::string line;
    std::string text;
    int row;
};

TEST_F(DataFiles, TextLineSplitsIntoTextAndPaletteRow) {
    const std::string long_text(63, 'x');
    // The row comes from the last three characters, whatever else the line holds: "Hello world007"
    // gives 7 and "xyz 42" gives 42 from " 42". Those characters drop out of the text only where
    // they lie beyond the 63rd, as in the first case.
    const TextCase cases[] = {
        {"66 characters: first 63 are text", long_text + "016", long_text, 16},
        {"13 characters: number is part of the text", "Hello world007", "Hello world007", 7},
        {"no number at all", "AB", "AB", 0},
        {"one digit", "5", "5", 5},
        {"blank-led number", "xyz 42", "xyz 42", 42},
        {"transparent bytes kept", "\xAF\xAF#255", "\xAF\xAF#255", 255},
        {"empty line", "", "", 0},
    };
    std::string bytes;
    // All cases share one file, so case i must land in entry i; a line that was split or swallowed
    // would shift every later case.
    for (const TextCase& c : cases) bytes += c.line + "\n";
    readtexts(file("l.txt", bytes));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(txt[i], cases[i].text) << cases[i].what;
        EXPECT_EQ(txtcol[i], cases[i].row) << cases[i].what;
    }
}

TEST_F(DataFiles, ShortTextFileLeavesTheRestEmpty) {
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += "line " + std::to_string(i) + " 009\n";
    // Old values past the tenth line show that the reader itself clears unused entries, rather
    // than relying on freshly made tables.
    txt[200] = "stale";
    txtcol[200] = 3;
    readtexts(file("l.txt", bytes));
    EXPECT_EQ(txt[9], "line 9 009");
    EXPECT_EQ(txtcol[9], 9);
    for (int i = 10; i < 256; ++i) {
        ASSERT_EQ(txt[i], "") << i;
        ASSERT_EQ(txtcol[i], 0) << i;
    }
}

TEST_F(DataFiles, TextFileStopsAfter256Lines) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) bytes += "t" + std::to_string(i) + "\n";
    readtexts(file("l.txt", bytes));
    EXPECT_EQ(txt[255], "t255");
}

struct PaletteCase {
    const char* what;
    std::string lines;
    int row;
    std::array<int, 6> values;
};

TEST_F(DataFiles, PaletteLines) {
    // A line is seven fields of three characters, the row and then six values. "007 16 16 16"
    // splits into "007", " 16", " 16", " 16", while "008x16x16016" has two fields "x16" that read
    // as 0 before "016" gives 16.
    const PaletteCase cases[] = {
        {"full line", "016255255255000000000\n", 16, {255, 255, 255, 0, 0, 0}},
        {"short line: missing fields are 0", "005200\n", 5, {200, 0, 0, 0, 0, 0}},
        {"later line for the same row wins in full",
         "009001002003004005006\n009100\n",
         9,
         {100, 0, 0, 0, 0, 0}},
        {"blank before digits counts", "007 16 16 16\n", 7, {16, 16, 16, 0, 0, 0}},
        {"letter before digits reads as 0", "008x16x16016\n", 8, {0, 0, 16, 0, 0, 0}},
        {"characters after the 21st ignored", "011001002003004005006999\n", 11, {1, 2, 3, 4, 5, 6}},
        {"no line end at the end of the file", "012010020030", 12, {10, 20, 30, 0, 0, 0}},
    };
    for (const PaletteCase& c : cases) {
        // Each case starts from fresh tables, so the zeros it expects owe nothing to the lines of
        // an earlier case.
        createtables();
        readpalette(file("c.txt", c.lines));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(pal[c.row][k], c.values[k]) << c.what << ", k=" << k;
    }
}

// A final line end must not be read as one more (blank) line: that would wipe row 0.
TEST_F(DataFiles, FinalLineEndDoesNotClearRowZero) {
    readpalette(file("c.txt", "000100110120001002003\n"));
    EXPECT_EQ(pal[0][0], 100);
    EXPECT_EQ(pal[0][5], 3);

    readpalette(file("c.txt", "000100110120001002003\n\n"));  // a real blank line: row 0, all 0
    EXPECT_EQ(pal[0][0], 0);
}

TEST_F(DataFiles, PaletteRowsOutsideTheTableAreSkipped) {
    // Row 0 keeping 50 and row 255 keeping 0 show that 300 and -1 are not clamped to the nearest
    // end, and that -1 does not wrap round to 255.
    readpalette(file("c.txt", "000050050050000000000\n300255255255000000000\n-01255255255\n"));
    EXPECT_EQ(pal[0][0], 50);
    EXPECT_EQ(pal[255][0], 0);
}

TEST_F(DataFiles, WaveTableReadsExactly100LinesUnchanged) {
    std::string bytes;
    // The leading blank, the \xAF and the trailing blank must all survive, so a reader that
    // trimmed its lines would fail here.
    for (int i = 0; i < 120; ++i) bytes += " w" + std::to_string(i) + "\xAF \n";
    readwaves(file("m.txt", bytes));
    EXPECT_EQ(waves[0], " w0\xAF ");
    EXPECT_EQ(waves[99], " w99\xAF ");

    // A second, shorter file must also clear what the first read left: waves[1] held " w1\xAF "
    // until now.
    readwaves(file("m.txt", "only\n"));
    EXPECT_EQ(waves[0], "only");
    EXPECT_EQ(waves[1], "");
}

// A line of megabytes reads as a line of usual length: the text keeps its first 63 characters
// and its palette row the last three, a palette line its first 21, a wave line its first 36; and
// the next line is read from its own start.
TEST_F(DataFiles, OverlongLinesKeepWhatTheTablesUse) {
    const std::string filler(4 << 20, '9');
    const std::string text(63, 'T');
    // The row must come from the true end of the line. Taken from characters 64 to 66, which are
    // filler, it would be 999.
    readtexts(file("l.txt", text + filler + "016\nnext 007\n"));
    EXPECT_EQ(txt[0], text);
    EXPECT_EQ(txtcol[0], 16);
    EXPECT_EQ(txt[1], "next 007");
    EXPECT_EQ(txtcol[1], 7);

    readpalette(file("c.txt", "005001002003004005006" + filler + "\n006255\n"));
    // The parentheses around the braced list keep its commas from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>(pal[5], pal[5] + 6)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(pal[6][0], 255);

    const std::string wave = "001010020003005000000000100050030196";
    // The blank first line takes entry 0, so the long line is entry 1. Entry 2 shows that the
    // filler was skipped up to the line end and not read as further lines.
    readwaves(file("m.txt", "\n" + wave + filler + "\n" + wave + "\n"));
    EXPECT_EQ(waves[1], wave);
    EXPECT_EQ(waves[2], wave);
    EXPECT_EQ(waves[3], "");
}

TEST_F(DataFiles, CrLfReadsLikeLf) {
    // With a \r left on the line, the last three characters of "last 255" would be "55\r" and the
    // row would no longer be 255.
    const std::string l = "first line 001\nsecond 020\n\nlast 255\n";
    const std::string c = "001010020030001002003\n002200\n";
    const std::string m = "000001002003\n001\n";
    auto crlf = [](std::string s) {
        std::string out;
        for (char ch : s) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        return out;
    };
    readtexts(file("l.txt", l));
    readpalette(file("c.txt", c));
    readwaves(file("m.txt", m));
    // Copies are needed because the second read overwrites the same global tables.
    std::array<std::string, 4> t{txt[0], txt[1], txt[2], txt[3]};
    std::array<int, 4> tc{txtcol[0], txtcol[1], txtcol[2], txtcol[3]};
    // Palette row 1 goes in places 0 to 5 and row 2 in places 6 to 11.
    std::array<int, 12> p{};
    for (int k = 0; k < 6; ++k) {
        p[k] = pal[1][k];
        p[6 + k] = pal[2][k];
    }
    std::array<std::string, 2> w{waves[0], waves[1]};

    // Without this reset, a CRLF read that stored nothing would still pass on the values left by
    // the LF read.
    createtables();
    readtexts(file("l.txt", crlf(l)));
    readpalette(file("c.txt", crlf(c)));
    readwaves(file("m.txt", crlf(m)));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(txt[i], t[i]);
        EXPECT_EQ(txtcol[i], tc[i]);
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(pal[1][k], p[k]);
        EXPECT_EQ(pal[2][k], p[6 + k]);
    }
    EXPECT_EQ(waves[0], w[0]);
    EXPECT_EQ(waves[1], w[1]);
}

// The game cannot run without its tables: it stops and names the file that is missing.
TEST(DataFilesMissing, StopsNamingTheFile) {
    for (const char* missing : {"l.txt", "c.txt", "m.txt"}) {
        GameFolder folder("gridsiege-missing");
        // A complete folder is made on each pass and then loses one file, so that file is the only
        // possible cause of the stop.
        gs::fill_game_folder(folder);
        std::filesystem::remove(folder.file(missing));
        // The 50 frames are only a ceiling: the run has to end on its own, and before it presents
        // its first frame.
        auto result = gs::play(folder, 50, {}, gs::Ends::ByItself);
        EXPECT_TRUE(result.ended) << missing;
        EXPECT_EQ(result.exit_code, 1) << missing;
        EXPECT_NE(result.message.find(missing), std::string::npos) << result.message;
        EXPECT_EQ(result.frames, 0) << missing;
    }
}

// Missing or broken sounds leave their slots silent and the game runs on, with one line each
// naming the file and what is wrong with it.
TEST(DataFilesMissing, SoundsThatDoNotLoadStaySilentAndSayWhy) {
    using namespace sound_bytes;
    // The WAV cases share this valid data chunk, so only their format chunk can be what is
    // refused.
    const std::string data = chunk("data", std::string(64, '\0'));
    const struct {
        int n;
        std::string bytes;  // "-": no file
        std::string words;
    } broken[] = {
        {1, riff(chunk("fmt ", fmt_body(1, 1, 1000, 16)) + data),
         "sample rate 1000 Hz is outside 4000 to 192000 Hz"},
        {2, "RIFF....WAVEjunk", "not a PCM WAV sound"},
        {3, riff(chunk("fmt ", fmt_body(1, 8, 44100, 16)) + data), "8 channels, not 1 or 2"},
        {4, riff(chunk("fmt ", fmt_body(3, 1, 44100, 32)) + data),
         "format 3 (floating point), not PCM"},
        {5, "", "empty"},
        {6, "-", "missing"},
    };
    GameFolder folder("gridsiege-nosound");
    gs::fill_game_folder(folder);
    std::string expected;
    for (const auto& b : broken) {
        std::string name = "wav/" + std::to_string(b.n) + ".wav";
        if (b.bytes == "-")
            std::filesystem::remove(folder.file(name));
        else
            folder.write(name, b.bytes);
        // The whole error output is compared, so the lines must come in slot order, with nothing
        // before, between or after them.
        expected += "Gridsiege plays without the sound \"" + name + "\": " + b.words + "\n";
    }
    testing::internal::CaptureStderr();
    auto result = gs::play(folder, 20);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
    // The game was still running when the 20 frames were up.
    EXPECT_FALSE(result.ended);
    EXPECT_EQ(result.frames, 20);
    for (const auto& b : broken) EXPECT_EQ(snd[b.n], nullptr) << b.n;
    // Slot 7 still has its good file from fill_game_folder, so the failures before it did not stop
    // the loading. That helper writes sounds 0 to 7 only, which leaves slot 8 null without any
    // message.
    EXPECT_NE(snd[7], nullptr);
    EXPECT_EQ(snd[8], nullptr);
    EXPECT_TRUE(gs::plays_of(6).empty());
}

}  // namespace
