// Glyphraid's start-up: the window, every image (the star fields and the character-art
// sprites), the highscore, the enemies, the title and the sounds, in this order; then the frame
// loop.
#include <algorithm>

#include "glyphraid.h"
#include "kit/app.h"
#include "kit/clock.h"
#include "kit/draw.h"
#include "kit/keys.h"
#include "kit/random.h"
#include "kit/text.h"
#include "kit/window.h"

kit::ImageRef backdrop_cell;
std::array<kit::SparseImageRef, 4> star_images;
kit::ImageRef ship_image;
std::array<kit::ImageRef, 4> flame_images;
std::array<kit::ImageRef, 10> explosion_images;
kit::ImageRef bullet_image;
std::array<kit::ImageRef, 4> enemy_images;

std::array<int, 2> star_pair;
int star_time;
int ship_column;
int ship_row;
int flame_phase;
int flame_time;
int last_shot;
std::array<std::shared_ptr<TBullet>, bullet_slots> bullets;
std::array<std::shared_ptr<TEnemy>, last_enemy + 1> enemies;
std::array<kit::SoundRef, 4> sounds;
kit::Channel music;
std::unique_ptr<kit::ReadStream> title_text;

int now;
int game_over;
int ship_explosion_nr;
int points;
int highscore;

double pan_for(int column) {
    return std::clamp(2.0 * column / max_column - 1.0, -1.0, 1.0);
}

void build_backdrop_cell() {
    backdrop_cell = kit::create_image(cell_size.x, cell_size.y);
    kit::grab_image(*backdrop_cell, 0, 0);
}

// About one cell in thirty gets a faint dot; the whole window is kept opaque. Each field keeps
// only its dots: the sky between them is the clear colour.
void build_star_images() {
    for (auto& stars : star_images) {
        kit::cls();
        const uint32_t sky = kit::back_buffer_pixel(0, 0);
        for (int c = 0; c <= max_column; ++c) {
            for (int r = 0; r <= max_row; ++r) {
                if (kit::random_int(0, 29) != 0) continue;
                int blue = kit::random_int(0, 255);
                int red = kit::random_int(200, 255);
                kit::set_color(red, 255, blue);
                kit::set_alpha(kit::random_real(0, 1));
                kit::draw_text(".", column_x(c), row_y(r) - 1);
            }
        }
        stars =
            kit::sparse_image(*kit::image_from_back_buffer(0, 0, screen_width, screen_height), sky);
    }
}

// Stops with what a file's failure to load says; the cause follows unless the file is missing.
[[noreturn]] static void stop_naming_cause(const std::string& text, const kit::FileError& why) {
    bool missing = why.kind == kit::FileError::Kind::Missing || why.words.empty();
    kit::stop_with_message(missing ? text : text + ": " + why.words);
}

// Renders a character-art file (art.cpp); a file that cannot be read stops the program. A
// missing one names what is missing, its folder or itself, as the game was installed with both.
kit::ImageRef art_image(const std::string& path, int red, int green, int blue) {
    kit::FileError why;
    auto file = kit::ReadStream::open(path, &why);
    if (file) return art_image(*file, red, green, blue);
    const std::string text = "Glyphraid cannot read its art file " + kit::shown_path(path);
    if (why.kind != kit::FileError::Kind::Missing) stop_naming_cause(text, why);
    const std::string folder = path.substr(0, path.rfind('/'));
    kit::FileError folder_why;
    kit::ReadStream::open(folder, &folder_why);
    const std::string gone = folder_why.kind == kit::FileError::Kind::Missing
                                 ? "the folder " + kit::shown_path(folder) + " is missing"
                                 : "it is missing from the folder " + kit::shown_path(folder);
    kit::stop_with_message(text + ": " + gone + " (reinstalling Glyphraid restores it)");
}

// The files a game's course depends on: every picture's size and shape comes from its art.
static std::vector<std::string> replay_data_files() {
    return {"t/s",  "t/f",  "t/b",  "t/x0", "t/x1", "t/x2", "t/x3", "t/x4", "t/x5",
            "t/x6", "t/x7", "t/x8", "t/x9", "t/e0", "t/e1", "t/e2", "t/e3"};
}

// Tests run the game many times in one process, so each run starts from nothing.
void reset_globals() {
    backdrop_cell.reset();
    star_images = {};
    ship_image.reset();
    flame_images = {};
    explosion_images = {};
    bullet_image.reset();
    enemy_images = {};
    star_pair = {0, 1};
    star_time = 0;
    ship_column = max_column / 2;
    ship_row = max_row * 3 / 4;
    flame_phase = 0;
    flame_time = 0;
    last_shot = 0;
    bullets = {};
    enemies = {};
    sounds = {};
    music = 0;
    title_text.reset();
    now = 0;
    game_over = 0;
    ship_explosion_nr = -1;
    points = 0;
    highscore = 0;
}

// The art files with the colour of their first line.
struct ArtFile {
    const char* path;
    int red, green, blue;
};
constexpr ArtFile flame_art[4] = {
    {"t/f", 255, 127, 0}, {"t/f", 180, 90, 0}, {"t/f", 128, 64, 0}, {"t/f", 64, 32, 0}};
constexpr ArtFile explosion_art[10] = {
    {"t/x0", 255, 255, 255}, {"t/x1", 255, 255, 170}, {"t/x2", 255, 255, 85}, {"t/x3", 255, 255, 0},
    {"t/x4", 255, 205, 0},   {"t/x5", 255, 155, 0},   {"t/x6", 255, 105, 0},  {"t/x7", 255, 55, 0},
    {"t/x8", 255, 0, 0},     {"t/x9", 255, 0, 0}};
constexpr ArtFile enemy_art[4] = {
    {"t/e0", 255, 0, 255}, {"t/e1", 0, 255, 0}, {"t/e2", 0, 255, 255}, {"t/e3", 255, 255, 0}};

static kit::ImageRef art(const ArtFile& file) {
    return art_image(file.path, file.red, file.green, file.blue);
}

// Builds everything up to the title frame, which it presents.
static void start_up() {
    reset_globals();
    kit::set_app_title("Glyphraid");
    // Every game is recorded; the art files shape it.
    kit::keep_replays({"glyphraid", "grreplay", replay_data_files(), replay_state});
    kit::seed_random(kit::millisecs());
    kit::open_graphics(screen_width, screen_height, 0, 60, 0);
    kit::set_blend(kit::ALPHABLEND);
    // A game controller plays as the keys: D-pad or stick fly, A fires, Y pauses.
    kit::map_pad_stick(kit::KEY_LEFT, kit::KEY_RIGHT, kit::KEY_UP, kit::KEY_DOWN);
    kit::map_pad_button(kit::PadButton::Left, kit::KEY_LEFT);
    kit::map_pad_button(kit::PadButton::Right, kit::KEY_RIGHT);
    kit::map_pad_button(kit::PadButton::Up, kit::KEY_UP);
    kit::map_pad_button(kit::PadButton::Down, kit::KEY_DOWN);
    kit::map_pad_button(kit::PadButton::A, kit::KEY_SPACE);
    kit::map_pad_button(kit::PadButton::Y, kit::KEY_W);
    kit::map_pad_button(kit::PadButton::Start, kit::KEY_ENTER);
    kit::map_pad_button(kit::PadButton::Back, kit::KEY_ESCAPE);
    kit::set_cls_color(0, 0, 24);
    kit::cls();
    build_backdrop_cell();
    build_star_images();
    kit::set_alpha(1);
    star_pair = {0, 1};
    star_time = kit::millisecs();

    ship_image = art_image("t/s", 100, 100, 255);
    ship_column = max_column / 2;
    ship_row = max_row * 3 / 4;
    for (int k = 0; k < 4; ++k) flame_images[k] = art(flame_art[k]);
    flame_time = kit::millisecs();
    load_highscore();
    for (int k = 0; k < 10; ++k) explosion_images[k] = art(explosion_art[k]);
    kit::add_exit_function(save_highscore);
    bullet_image = art_image("t/b", 255, 0, 0);
    bullets = {};
    for (int k = 0; k < 4; ++k) enemy_images[k] = art(enemy_art[k]);
    for (int i = 0; i <= last_enemy; ++i) enemies[i] = TEnemy::build(i);

    kit::set_color(255, 255, 255);
    kit::set_cls_color(0, 0, 24);
    kit::cls();
}

// Loads the four sounds while the title is on view; one that does not load stops the program.
static void load_sounds() {
    for (int i = 0; i < 4; ++i) {
        std::string path = "s/" + kit::to_text(i) + ".ogg";
        kit::FileError why;
        sounds[i] = kit::load_sound(path, 0, &why);
        if (!sounds[i]) stop_naming_cause("Glyphraid cannot load its sound file " + path, why);
    }
}

int game_main() {
    start_up();
    title_screen();
    load_sounds();
    leave_title();
    frame_loop();
    return 0;
}
