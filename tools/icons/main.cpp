// make_icons GAME DATA_DIR OUT_DIR NAME: writes OUT_DIR/NxN/apps/NAME.png at the hicolor sizes
// 16, 24, 32, 48, 64, 128, 192, 256 and 512 for GAME (gridsiege or glyphraid), rendered from the
// art in its data folder DATA_DIR (192 and 512 are the sizes a browser installs a web app with).
// make_icons --source GAME DATA_DIR FILE: writes the 64 x 64 icon as a C++ source file that
// defines the kit's kit_app_icon, the window icon of the program it is compiled into.
// make_icons --ico GAME DATA_DIR FILE: writes the Windows icon file, sizes 16 to 256.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon_art.h"

namespace {

// The sizes of a Windows icon file (256 at most).
const int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

int write_file(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary);
    if (bytes.empty() || !file.write(bytes.data(), std::streamsize(bytes.size())) ||
        !file.flush()) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

int write_source(const icons::GameIcon& icon, const std::string& path) {
    const int size = 64;
    icons::Picture picture = icons::make_icon(icon.art, size, icon.style);
    std::string text =
        "// Made by tools/icons/make_icons from the game's art; not edited by hand.\n"
        "#include <cstdint>\n\n"
        "extern \"C\" const int kit_app_icon_size = " +
        std::to_string(size) + ";\nextern \"C\" const uint32_t kit_app_icon[] = {";
    char number[16];
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        std::snprintf(number, sizeof number, "0x%08X,", unsigned(picture.pixels[i]));
        text += (i % 8 == 0 ? "\n    " : " ") + std::string(number);
    }
    text += "\n};\n";
    return write_file(path, text);
}

int write_ico(const icons::GameIcon& icon, const std::string& path) {
    std::vector<icons::Picture> pictures;
    for (int size : icon_sizes) pictures.push_back(icons::make_icon(icon.art, size, icon.style));
    return write_file(path, icons::encode_ico(pictures));
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc == 5 ? argv[1] : "";
    if (mode == "--source" || mode == "--ico") {
        icons::GameIcon icon = icons::game_icon(argv[2], argv[3]);
        if (icon.art.cells.empty()) {
            std::fprintf(stderr, "make_icons: no art for %s in %s\n", argv[2], argv[3]);
            return 1;
        }
        return mode == "--ico" ? write_ico(icon, argv[4]) : write_source(icon, argv[4]);
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_icons gridsiege|glyphraid DATA_DIR OUT_DIR NAME\n");
        return 2;
    }
    std::string game = argv[1], data = argv[2], out = argv[3], name = argv[4];
    icons::GameIcon icon = icons::game_icon(game, data);
    if (icon.art.cells.empty()) {
        std::fprintf(stderr, "make_icons: no art for %s in %s\n", game.c_str(), data.c_str());
        return 1;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 192, 256, 512}) {
        std::string side = std::to_string(size);
        std::string folder = out + "/" + side + "x" + side + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::string path = folder + "/" + name + ".png";
        if (write_file(path, icons::encode_png(icons::make_icon(icon.art, size, icon.style))))
            return 1;
    }
    return 0;
}
