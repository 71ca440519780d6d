// Character-art images: their size and handle, the cells they cover and the colour falloff.
#include <set>

#include "gr_helpers.h"
#include "model.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Renders each art text as art_image does in the running game, all in one run.
std::vector<kit::ImageRef> render(const std::vector<std::pair<std::string, Rgb>>& arts) {
    GameFolder folder = glyphraid_folder();
    for (size_t i = 0; i < arts.size(); ++i)
        folder.write("t/test" + std::to_string(i), arts[i].first);
    std::vector<kit::ImageRef> images;
    Scenario game = title_run(folder);
    game.at(0, [&] {
        for (size_t i = 0; i < arts.size(); ++i) {
            const Rgb& c = arts[i].second;
            images.push_back(art_image("t/test" + std::to_string(i), c.r, c.g, c.b));
        }
    });
    game.run(1);
    return images;
}

uint32_t image_pixel(const kit::Image& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * image.width + x];
}

// The colours of the opaque pixels of one cell, the backdrop left out.
std::set<uint32_t> glyph_colours(const kit::Image& image, int column, int row) {
    std::set<uint32_t> out;
    for (int y = row * 10; y < row * 10 + 10; ++y)
        for (int x = column * 8; x < column * 8 + 8; ++x) {
            uint32_t p = image_pixel(image, x, y);
            if (p >> 24 && p != background) out.insert(p);
        }
    return out;
}

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

bool fully_transparent(const kit::Image& image) {
    for (uint32_t p : image.pixels)
        if (p >> 24) return false;
    return true;
}

}  // namespace

TEST(ArtImage, SizeIsAnEvenNumberOfCellsWithTheHandleAtTheCentre) {
    struct Case {
        const char* what;
        std::string art;
        int width, height;
    };
    const Case cases[] = {
        {"5 wide, 3 lines", "#####\n#\n#", 48, 40},
        {"a trailing line feed adds no line", "#\n#\n", 16, 20},
        {"an empty last line counts", "#\n#\n\n", 16, 40},
        {"trailing spaces widen", "#   \n", 32, 20},
        {"carriage returns are dropped", "#\r\n##\r\n", 16, 20},
        {"spaces only: sized by its lines", "   \n\n  ", 32, 40},
        {"empty file", "", 16, 20},
        {"empty lines only", "\n\n\n", 16, 20},
    };
    std::vector<std::pair<std::string, Rgb>> arts;
    for (const Case& c : cases) arts.push_back({c.art, {255, 255, 255}});
    auto images = render(arts);
    ASSERT_EQ(images.size(), std::size(cases));
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(images[i]->width, cases[i].width);
        EXPECT_EQ(images[i]->height, cases[i].height);
        EXPECT_EQ(images[i]->handle_x, cases[i].width / 2);
        EXPECT_EQ(images[i]->handle_y, cases[i].height / 2);
    }
    for (size_t i : {5, 6, 7}) EXPECT_TRUE(fully_transparent(*images[i])) << cases[i].what;
}

TEST(ArtImage, CarriageReturnsLeaveThePictureUnchanged) {
    auto images = render({{"#\r\n#\r#\r\n", {0, 255, 0}}, {"#\n##\n", {0, 255, 0}}});
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0]->pixels, images[1]->pixels);
}

TEST(ArtImage, FilledCellsAreOpaqueSpacesTransparent) {
    // Byte 200 has no glyph, yet its cell is filled: the backdrop covers all of it.
    auto images = render({{"\xC8 ", {255, 0, 0}}});
    ASSERT_EQ(images.size(), 1u);
    const kit::Image& image = *images[0];
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(image_pixel(image, x, y), background) << x << "," << y;
            EXPECT_EQ(image_pixel(image, 8 + x, y) >> 24, 0u) << x << "," << y;
        }
}

TEST(ArtImage, EachLineIsOneStepDarkerEvenALineOfSpaces) {
    auto images = render({{"#\n#\n#\n#", {64, 32, 0}}, {"#\n   \n#", {255, 127, 0}}});
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(glyph_colours(*images[0], 0, 0), std::set<uint32_t>{rgb(64, 32, 0)});
    EXPECT_EQ(glyph_colours(*images[0], 0, 3), std::set<uint32_t>{rgb(54, 26, 0)});
    EXPECT_EQ(glyph_colours(*images[1], 0, 2), std::set<uint32_t>{rgb(229, 114, 0)});
}

// Every image of the game is its art file drawn by the rules: the glyphs one pixel above their
// cells, each line 19/20 as bright as the one above, starting from the file's own colour.
TEST(ArtImage, EachImageOfTheGameIsItsFileInItsStartColour) {
    struct Case {
        const kit::ImageRef* image;
        const char* path;
        model::Rgb start;
    };
    const Case cases[] = {
        {&ship_image, "t/s", {100, 100, 255}},
        {&flame_images[0], "t/f", {255, 127, 0}},
        {&flame_images[1], "t/f", {180, 90, 0}},
        {&flame_images[2], "t/f", {128, 64, 0}},
        {&flame_images[3], "t/f", {64, 32, 0}},
        {&explosion_images[0], "t/x0", {255, 255, 255}},
        {&explosion_images[1], "t/x1", {255, 255, 170}},
        {&explosion_images[2], "t/x2", {255, 255, 85}},
        {&explosion_images[3], "t/x3", {255, 255, 0}},
        {&explosion_images[4], "t/x4", {255, 205, 0}},
        {&explosion_images[5], "t/x5", {255, 155, 0}},
        {&explosion_images[6], "t/x6", {255, 105, 0}},
        {&explosion_images[7], "t/x7", {255, 55, 0}},
        {&explosion_images[8], "t/x8", {255, 0, 0}},
        {&explosion_images[9], "t/x9", {255, 0, 0}},
        {&bullet_image, "t/b", {255, 0, 0}},
        {&enemy_images[0], "t/e0", {255, 0, 255}},
        {&enemy_images[1], "t/e1", {0, 255, 0}},
        {&enemy_images[2], "t/e2", {0, 255, 255}},
        {&enemy_images[3], "t/e3", {255, 255, 0}},
    };
    GameFolder folder = glyphraid_folder();
    Scenario game = title_run(folder);
    game.at(0, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.path << " from " << c.start.r << ", " << c.start.g
                                            << ", " << c.start.b);
            const kit::Image& got = **c.image;
            kit::Image want = model::art(folder.read(c.path).value(), c.start);
            EXPECT_TRUE(model::same_pixels(got, want));
            EXPECT_EQ(got.handle_x, want.handle_x);
            EXPECT_EQ(got.handle_y, want.handle_y);
        }
    });
    game.run(1);
}

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

model::Rgb darkened(model::Rgb c, int steps) {
    for (int i = 0; i < steps; ++i) c = {c.r * 19 / 20, c.g * 19 / 20, c.b * 19 / 20};
    return c;
}

}  // namespace

// Art larger than the kit's largest image keeps the middle of its picture, as much as that image
// holds: the image is exactly the picture of those cells, drawn whole (not only what fits in the
// window), with its handle on the picture's centre.
TEST(ArtImage, OversizedArtKeepsAsMuchOfItsMiddleAsTheLargestImageHolds) {
    // 5,000 columns: the middle 2,048 (16,384 pixels), from column 1,476 on.
    std::vector<std::string> wide(3, std::string(5000, ' '));
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 5000; ++i)
            if ((i * 7 + r * 3) % 11 != 0) wide[r][i] = "#%&*+@x"[i % 7];
    // 2,001 lines, made 2,002: the middle 1,638 (16,380 pixels), from line 182 on.
    std::vector<std::string> tall(2001);
    for (int r = 0; r < 2001; ++r) tall[r] = r % 7 == 0 ? " #" : "# ";
    // 600 x 500 cells, too many pixels in all: both sides are cut until it fits. Byte 200 has
    // no glyph, so its cells are plain backdrop.
    std::vector<std::string> big(500, std::string(600, '\xC8'));
    big[250][300] = ' ';  // the picture's centre cell

    const Rgb white{255, 255, 255};
    auto images =
        render({{joined(wide), {0, 255, 0}}, {joined(tall), white}, {joined(big), white}});
    ASSERT_EQ(images.size(), 3u);

    std::vector<std::string> wide_middle;
    for (const std::string& line : wide) wide_middle.push_back(line.substr(1476, 2048));
    kit::Image want = model::art(joined(wide_middle), {0, 255, 0});
    EXPECT_EQ(images[0]->width, 16384);
    EXPECT_TRUE(model::same_pixels(*images[0], want));
    EXPECT_EQ(images[0]->handle_x, 8192);
    EXPECT_EQ(images[0]->handle_y, 20);

    std::vector<std::string> tall_middle(tall.begin() + 182, tall.begin() + 182 + 1638);
    want = model::art(joined(tall_middle), darkened({255, 255, 255}, 182));
    EXPECT_EQ(images[1]->height, 16380);
    EXPECT_TRUE(model::same_pixels(*images[1], want));
    EXPECT_EQ(images[1]->handle_y, 8190);

    const kit::Image& cut = *images[2];
    EXPECT_LE(int64_t{cut.width} * cut.height, kit::max_image_pixels);
    EXPECT_GE(cut.width, 4000);  // taken off the longer side, so neither becomes a strip
    EXPECT_GE(cut.height, 4000);
    EXPECT_EQ(cut.width % 16, 0);
    EXPECT_EQ(cut.height % 20, 0);
    // The handle sits on the top-left of the picture's centre cell, a space between filled ones.
    const int hx = cut.handle_x, hy = cut.handle_y;
    EXPECT_EQ(hx, cut.width / 2);
    EXPECT_EQ(image_pixel(cut, hx + 4, hy + 5) >> 24, 0u);
    EXPECT_EQ(image_pixel(cut, hx - 4, hy + 5), background);
    EXPECT_EQ(image_pixel(cut, hx + 12, hy + 5), background);
    // It collides where it is filled, and only there.
    kit::Image dot;
    dot.width = dot.height = 1;
    dot.pixels = {0xFFFFFFFFu};
    EXPECT_TRUE(kit::images_collide(cut, 500, 300, dot, 500 - 4, 300 + 5));
    EXPECT_FALSE(kit::images_collide(cut, 500, 300, dot, 500 + 4, 300 + 5));
}

// A ship drawn from art far wider than the largest image is still there to crash into.
TEST(ArtImage, AnOversizedShipStillCrashes) {
    GameFolder folder = glyphraid_folder();
    folder.write("t/s", joined(std::vector<std::string>(3, std::string(5000, '#'))));
    Scenario game = playing_run(folder);
    game.at(1, [] {
        EXPECT_GT(ship_image->width, 0);
        park_enemies();
        place_enemy(5, ship_row, 1);
    });
    game.at(2, [] { EXPECT_EQ(game_over, 1); });
    game.run(3);
}
