// make_icons GAME DATA_DIR OUT_DIR NAME: writes OUT_DIR/NxN/apps/NAME.png at the hicolor sizes
// 16, 24, 32, 48, 64, 128 and 256 for GAME (gridsiege or glyphraid), rendered from the art in
// its data folder DATA_DIR.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "icon_art.h"

int main(int argc, char** argv) {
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
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        std::string side = std::to_string(size);
        std::string folder = out + "/" + side + "x" + side + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::string path = folder + "/" + name + ".png";
        std::string bytes = icons::encode_png(icons::make_icon(icon.art, size, icon.style));
        std::ofstream file(path, std::ios::binary);
        if (bytes.empty() || !file.write(bytes.data(), std::streamsize(bytes.size())) ||
            !file.flush()) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
