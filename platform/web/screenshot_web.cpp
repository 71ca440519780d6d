// Screenshots in a page: the picture made a PNG by a canvas of its own and handed to the
// browser as a download.
#include <emscripten/emscripten.h>

#include <ctime>
#include <string>

#include "backend.h"

namespace kit {

namespace {

// clang-format off
EM_JS(void, kit_web_download_png, (const uint32_t* pixels, int width, int height,
                                   const char* name), {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    const image = context.createImageData(width, height);
    const source = HEAPU32.subarray(pixels >> 2, (pixels >> 2) + width * height);
    const rgba = image.data;
    for (let i = 0; i < source.length; ++i) {
        const p = source[i];
        // Pixels are 0xAARRGGBB words, while the canvas wants bytes in the order R, G, B, A:
        // 0xFF336699 becomes 0x33, 0x66, 0x99, 255.
        rgba[4 * i] = (p >>> 16) & 255;
        rgba[4 * i + 1] = (p >>> 8) & 255;
        rgba[4 * i + 2] = p & 255;
        // The word's own top byte is ignored: a pixel with 0 there would come out transparent in
        // the PNG.
        rgba[4 * i + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    const file = UTF8ToString(name);
    canvas.toBlob((blob) => {
        if (!blob) return;
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = file;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
});
// clang-format on

}  // namespace

// Sets *where only on success and *why only on failure. The PNG is encoded later, in toBlob's
// callback, so true means the request was made, and the callback's outcome does not come back
// here.
bool backend::save_screenshot(const uint32_t* pixels, int width, int height,
                              const std::string& program, std::string* where, std::string* why) {
    if (!pixels || width <= 0 || height <= 0) {
        *why = "no picture yet";
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm when{};
    localtime_r(&now, &when);
    const std::string name = detail::screenshot_name(program, when, 1);
    // Picture and name are copied into JavaScript objects before this returns, so the later
    // callback needs neither the caller's pixels nor this local string.
    kit_web_download_png(pixels, width, height, name.c_str());
    *where = "downloads: " + name;
    return true;
}

}  // namespace kit
