// Screenshots on a desktop: a PNG file in a folder of the game's own in the pictures folder.
#include "png/screenshot_file.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "backend.h"
#include "png/png.h"

namespace kit {

namespace {

// A path from UTF-8 text (the kit's paths are UTF-8 on every system).
std::filesystem::path path_of(const std::string& text) {
    // Going through char8_t makes the path read the bytes as UTF-8; a plain char string would be
    // read in the system's own encoding on Windows.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

// Both where and why are written without a null test, so the caller must pass real strings; where
// is set only on success.
bool backend::save_screenshot(const uint32_t* pixels, int width, int height,
                              const std::string& program, std::string* where, std::string* why) {
    // Tested before the disk is touched, so no folder is made when there is no picture.
    if (!pixels || width <= 0 || height <= 0) {
        *why = "no picture yet";
        return false;
    }
    std::string pictures = detail::pictures_folder(why);
    if (pictures.empty()) return false;
    const std::filesystem::path folder = path_of(pictures) / path_of(program);
    std::error_code error;
    // The result is not used: false also means that the folder was there already, so the directory
    // test below decides.
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        *why = text_of(folder) + " cannot be made" + (error ? ": " + error.message() : "");
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm when{};
#ifdef _WIN32
    localtime_s(&when, &now);
#else
    localtime_r(&now, &when);
#endif
    std::filesystem::path file;
    // Takes the first count whose name is free. When all 100 are taken, file keeps the last name,
    // and the truncating open replaces that picture.
    for (int count = 1; count <= 100; ++count) {
        file = folder / path_of(detail::screenshot_name(program, when, count));
        if (!std::filesystem::exists(file, error)) break;
    }
    const std::string bytes = detail::encode_png(pixels, width, height);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Closed before the test, so that a failure to write out the last buffered bytes also shows in
    // the stream's state.
    out.close();
    if (!out) {
        // Leaves no partial picture behind.
        std::filesystem::remove(file, error);
        *why = text_of(file) + " cannot be written";
        return false;
    }
    *where = text_of(file);
    return true;
}

}  // namespace kit
