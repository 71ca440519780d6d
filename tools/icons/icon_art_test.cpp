/*
 * Checks the art loaders, the drawing and scaling steps and the two file encoders against values
 * worked out by hand, then puts finished icons of the shipped art through looser checks. Encoded
 * files are taken apart byte by byte here, the PNG data with zlib, so a mistake in the writer is
 * not hidden by a matching reader. Tests that write art files derive from ArtFiles, which gives
 * them a temporary folder and removes it afterwards. The shipped-art test needs SOURCE_DIR from
 * the build and the games' data folders below it.
 */
#include "icon_art.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

icons::Picture picture(int width, int height, std::vector<uint32_t> pixels) {
    return {width, height, std::move(pixels)};
}

// A folder of its own for the art files a test writes.
class ArtFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("icon_art_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::filesystem::path dir_;
};

struct ResampleCase {
    const char* name;
    icons::Picture source;
    int width, height;
    std::vector<uint32_t> expected;
};

// A case is shown by its name, not as a dump of its bytes.
void PrintTo(const ResampleCase& c, std::ostream* out) {
    *out << c.name;
}

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, EachPixelIsTheAlphaWeightedMeanOfTheAreaItCovers) {
    const ResampleCase& c = GetParam();
    icons::Picture result = icons::resample_area(c.source, c.width, c.height);
    ASSERT_EQ(result.width, c.width);
    ASSERT_EQ(result.height, c.height);
    ASSERT_EQ(result.pixels.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ(result.pixels[i], c.expected[i]) << "pixel " << i;
}

// Expected values follow from the shares: half of 255 is 127.5 and rounds up to 128, and two
// thirds of 255 is 170. The function at the end supplies the test names, so the case names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resample,
    ::testing::Values(
        ResampleCase{"same_size_keeps_every_pixel",
                     picture(2, 1, {argb(255, 1, 2, 3), argb(128, 200, 100, 50)}),
                     2,
                     1,
                     {argb(255, 1, 2, 3), argb(128, 200, 100, 50)}},
        ResampleCase{"halving_averages_four",
                     picture(2, 2,
                             {argb(255, 255, 0, 0), argb(255, 0, 0, 255), argb(255, 255, 0, 0),
                              argb(255, 0, 0, 255)}),
                     1,
                     1,
                     {argb(255, 128, 0, 128)}},
        // A transparent pixel's colour must not darken the mean, only lower its alpha.
        ResampleCase{"transparent_pixels_add_no_colour",
                     picture(2, 1, {argb(255, 200, 100, 0), argb(0, 0, 0, 0)}),
                     1,
                     1,
                     {argb(128, 200, 100, 0)}},
        // Three to two: the first target pixel takes all of pixel 0 and half of pixel 1.
        ResampleCase{
            "fractional_shares",
            picture(3, 1, {argb(255, 255, 255, 255), argb(255, 0, 0, 0), argb(255, 255, 255, 255)}),
            2,
            1,
            {argb(255, 170, 170, 170), argb(255, 170, 170, 170)}},
        ResampleCase{"enlarging_repeats_pixels",
                     picture(2, 1, {argb(255, 10, 20, 30), argb(255, 40, 50, 60)}),
                     4,
                     1,
                     {argb(255, 10, 20, 30), argb(255, 10, 20, 30), argb(255, 40, 50, 60),
                      argb(255, 40, 50, 60)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResampleArea, EmptySourceGivesNothing) {
    EXPECT_TRUE(icons::resample_area({}, 4, 4).pixels.empty());
}

TEST(EncodePng, WritesRgbaRowsThatDecodeToThePixels) {
    icons::Picture p = picture(
        2, 2,
        {argb(255, 1, 2, 3), argb(0, 0, 0, 0), argb(128, 10, 20, 30), argb(255, 255, 254, 253)});
    std::string png = icons::encode_png(p);
    // The least a file can take: 8 signature bytes, 25 for the IHDR chunk (length 4, type 4, data
    // 13, CRC 4) and 12 each for IDAT and IEND without data.
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");

    // IHDR: width 2, height 2, 8 bits, colour type 6 (RGBA), with a matching CRC.
    std::string ihdr = png.substr(8 + 4, 4 + 13);
    EXPECT_EQ(ihdr.substr(0, 4), "IHDR");
    EXPECT_EQ(ihdr.substr(4, 10), std::string("\0\0\0\2\0\0\0\2\x08\x06", 10));
    // A chunk's CRC covers type and data but not the length, here 4 + 13 = 17 bytes, and it
    // follows them with the high byte first.
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()));
    std::string stored = png.substr(8 + 4 + 17, 4);
    EXPECT_EQ(stored, std::string({char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)}));

    size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    auto length = [&](size_t at) {
        uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n = n << 8 | uint8_t(png[at + i]);
        return n;
    };
    std::string packed = png.substr(idat + 4, length(idat - 4));
    // Each row is a filter byte and 4 bytes per pixel, so 2 * (1 + 8) = 18. The comparison below
    // also fixes that byte at 0, no filter, and the pixel data in a single IDAT chunk; an encoder
    // that splits or filters would fail here though its file were valid.
    std::vector<uint8_t> raw(2 * (1 + 2 * 4));
    uLongf raw_size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                         uLong(packed.size())),
              Z_OK);
    EXPECT_EQ(raw_size, raw.size());
    EXPECT_EQ(raw, (std::vector<uint8_t>{0, 1, 2, 3, 255, 0, 0, 0, 0,  //
                                         0, 10, 20, 30, 128, 255, 254, 253, 255}));
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(EncodePng, EmptyPictureGivesNoFile) {
    EXPECT_EQ(icons::encode_png({}), "");
}

// Reads with at(), so an offset beyond the file throws and fails the test instead of reading stray
// memory.
uint32_t little_endian(const std::string& bytes, size_t at, int count) {
    uint32_t n = 0;
    for (int i = count - 1; i >= 0; --i) n = n << 8 | uint8_t(bytes.at(at + size_t(i)));
    return n;
}

// The directory points at each image; small sizes are bitmaps stored bottom up with a mask that
// marks exactly the fully transparent pixels, 256 is a PNG.
TEST(EncodeIco, DirectoryBitmapsAndPng) {
    // The alpha of 1 is there to test the mask's limit: almost clear, yet not to be masked.
    icons::Picture small = picture(2, 2,
                                   {argb(255, 1, 2, 3), argb(0, 0, 0, 0),  //
                                    argb(128, 10, 20, 30), argb(1, 4, 5, 6)});
    icons::Picture large = picture(256, 256, std::vector<uint32_t>(256 * 256, argb(255, 9, 9, 9)));
    std::string ico = icons::encode_ico({small, large});
    ASSERT_GT(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(ico.substr(0, 6), std::string("\0\0\1\0\2\0", 6));

    // First entry: 2 x 2, 32 bits, image right after the two directory entries.
    EXPECT_EQ(uint8_t(ico[6]), 2);
    EXPECT_EQ(uint8_t(ico[7]), 2);
    // Within a 16-byte entry the bit count is at 6, the image's size at 8 and its offset at 12;
    // the 6 in front skips the file header.
    EXPECT_EQ(little_endian(ico, 6 + 6, 2), 32u);
    uint32_t size0 = little_endian(ico, 6 + 8, 4), at0 = little_endian(ico, 6 + 12, 4);
    EXPECT_EQ(at0, 6u + 2 * 16);
    EXPECT_EQ(size0, 40u + 2 * 2 * 4 + 2 * 4);
    EXPECT_EQ(little_endian(ico, at0, 4), 40u);
    EXPECT_EQ(little_endian(ico, at0 + 8, 4), 4u);  // colour rows and mask rows
    // Bottom row first: (0,1) then (1,1), then the top row.
    EXPECT_EQ(little_endian(ico, at0 + 40, 4), argb(128, 10, 20, 30));
    EXPECT_EQ(little_endian(ico, at0 + 44, 4), argb(1, 4, 5, 6));
    EXPECT_EQ(little_endian(ico, at0 + 48, 4), argb(255, 1, 2, 3));
    EXPECT_EQ(little_endian(ico, at0 + 52, 4), argb(0, 0, 0, 0));
    // The mask starts after header and colours, 40 + 16 = 56, and its second row is 4 bytes on.
    EXPECT_EQ(uint8_t(ico[at0 + 56]), 0x00);  // bottom row: nothing fully transparent
    EXPECT_EQ(uint8_t(ico[at0 + 60]), 0x40);  // top row: the second pixel

    // Second entry: 0 stands for 256, and the image is the PNG of the picture.
    EXPECT_EQ(uint8_t(ico[6 + 16]), 0);
    uint32_t size1 = little_endian(ico, 6 + 16 + 8, 4), at1 = little_endian(ico, 6 + 16 + 12, 4);
    EXPECT_EQ(at1, at0 + size0);
    EXPECT_EQ(ico.substr(at1, size1), icons::encode_png(large));
    EXPECT_EQ(ico.size(), size_t(at1) + size1);
}

// One reason each: no pictures, not square, over 256, and a 2 x 2 picture with one pixel.
TEST(EncodeIco, RefusesWhatAnIconCannotHold) {
    EXPECT_EQ(icons::encode_ico({}), "");
    EXPECT_EQ(icons::encode_ico({picture(2, 1, {0, 0})}), "");
    EXPECT_EQ(icons::encode_ico({picture(512, 512, std::vector<uint32_t>(512 * 512))}), "");
    EXPECT_EQ(icons::encode_ico({picture(2, 2, {0})}), "");
}

TEST_F(ArtFiles, GlyphraidArtPlacesCellsAndDarkensEachLine) {
    icons::CellArt art = icons::glyphraid_art(write("s", "A B\n #\n"), 100, 100, 255);
    ASSERT_EQ(art.cells.size(), 3u);
    EXPECT_EQ(art.cells[0].ch, 'A');
    EXPECT_EQ(art.cells[1].ch, 'B');
    EXPECT_EQ(art.cells[1].x, 16);
    EXPECT_EQ(art.cells[1].y, 0);
    const icons::Cell& hash = art.cells[2];
    EXPECT_EQ(hash.x, 8);
    EXPECT_EQ(hash.y, 10);
    EXPECT_EQ(hash.red, 95);
    EXPECT_EQ(hash.blue, 242);
    // Three columns and two lines, rounded up to whole cell pairs as the game does.
    EXPECT_EQ(art.width, 4 * 8);
    EXPECT_EQ(art.height, 2 * 10);
    EXPECT_TRUE(icons::glyphraid_art((dir_ / "missing").string(), 1, 1, 1).cells.empty());
}

TEST_F(ArtFiles, GridsiegeArtSkipsBlanksAndTakesTheMeanPaletteColour) {
    // Palette row 5 has base 100, 50, 0 and spread 20, 10, 0, which gives 110, 55, 0.
    write("c.txt", "005100050000020010000\n");
    // Both rows are padded to 63 characters so that the palette number stands behind the text. Row
    // 0 is there to be skipped, and in row 1 only columns 1 and 3 draw, which makes the width 4 *
    // 10.
    std::string rows = std::string("title") + std::string(58, ' ') + "000\n" + "\xAF" + "o o" +
                       std::string(59, '\xAF') + "005\n";
    write("l.txt", rows);
    icons::CellArt art = icons::gridsiege_art(dir_.string(), 1, 1);
    ASSERT_EQ(art.cells.size(), 2u);
    EXPECT_EQ(art.cells[0].x, 10);
    EXPECT_EQ(art.cells[1].x, 30);
    EXPECT_EQ(art.cells[0].red, 110);
    EXPECT_EQ(art.cells[0].green, 55);
    EXPECT_EQ(art.cells[0].blue, 0);
    EXPECT_EQ(art.width, 4 * 10);
}

TEST(Render, BlackIsClearAndFillMakesSolidCells) {
    icons::CellArt art;
    art.width = art.cell_width = 8;
    art.height = art.cell_height = 10;
    art.glyph_dy = -1;
    art.cells = {{'#', 0, 0, 200, 100, 50}};
    icons::Picture game_look = icons::render(art, 0, 0x000000);
    ASSERT_EQ(game_look.pixels.size(), 80u);
    EXPECT_EQ(game_look.pixels[0], 0u);  // no backdrop: clear where the glyph has no dot
    int dots = 0;
    // Counts pixels in exactly the cell's colour; there must be some, but not all 80, or the glyph
    // would be a block.
    for (uint32_t p : game_look.pixels) dots += p == argb(255, 200, 100, 50);
    EXPECT_GT(dots, 0);
    EXPECT_LT(dots, 80);

    icons::Picture block = icons::render(art, 1, 0x000000);
    for (uint32_t p : block.pixels) ASSERT_EQ(p, argb(255, 200, 100, 50));
}

// The shipped art at every size: a tile with clear corners, and the art drawn on it, centred and
// filling most of its width.
TEST(MakeIcon, ShippedArtShowsOnEveryIconSize) {
    auto sum = [](uint32_t p) { return int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255); };
    for (const char* game : {"glyphraid", "gridsiege"}) {
        auto [art, style] = icons::game_icon(game, std::string(SOURCE_DIR "/") + game + "/data");
        ASSERT_FALSE(art.cells.empty()) << game;
        for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
            SCOPED_TRACE(std::string(game) + " " + std::to_string(size));
            icons::Picture icon = icons::make_icon(art, size, style);
            icons::Picture tile = icons::make_icon({}, size, style);
            ASSERT_EQ(icon.width, size);
            ASSERT_EQ(icon.pixels.size(), size_t(size) * size);
            EXPECT_LT(icon.pixels.front() >> 24, 128u);
            EXPECT_LT(icon.pixels.back() >> 24, 128u);
            int left = size, right = -1, top = size, bottom = -1, changed = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    size_t i = size_t(y) * size + x;
                    // Differences under 60, summed over the three channels, are left out, so the
                    // faintest glyph edges do not widen the measured box.
                    if (std::abs(sum(icon.pixels[i]) - sum(tile.pixels[i])) < 60) continue;
                    ++changed;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            EXPECT_GT(changed, size * size / 40);
            EXPECT_GT(right - left + 1, size / 2);
            // Centred art has left + right + 1 == size, as with columns 2 to 13 of 16. The sum
            // doubles the offset, so the allowance of 3 at size 16 means a shift of one and a half
            // pixels.
            EXPECT_LE(std::abs(left + right + 1 - size), 2 + size / 16);
            EXPECT_LE(std::abs(top + bottom + 1 - size), 2 + size / 16);
        }
    }
}

TEST(MakeIcon, NoArtGivesTheBareTile) {
    icons::Picture tile = icons::make_icon({}, 32, {0x102030, 0x405060});
    // Row 16, column 16: the middle, inside the rim. At size 32 the tile starts 2 pixels in, so
    // pixel 0 is untouched.
    EXPECT_EQ(tile.pixels[16 * 32 + 16], argb(255, 0x10, 0x20, 0x30));
    EXPECT_EQ(tile.pixels[0] >> 24, 0u);
}

}  // namespace
