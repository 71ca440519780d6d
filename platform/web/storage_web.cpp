// Files a game keeps between visits (Glyphraid's highscore): a folder of emscripten's file
// system backed by the browser's IndexedDB, read in before the game starts and written back as
// the program ends.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "web/web_backend.h"

namespace kit {

namespace {

constexpr const char* saved_folder = "/saved";  // backed by IndexedDB
bool mounted = false;

// clang-format off
// Both wait for IndexedDB, sleeping through Asyncify meanwhile; 1 when it answered without error.
EM_ASYNC_JS(int, kit_web_load_folder, (const char* folder), {
    const path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn('cannot mount ' + path + ': ' + e);
        return 0;
    }
    return await new Promise(done => FS.syncfs(true, error => {
        if (error) console.warn('saved files cannot be read: ' + error);
        done(error ? 0 : 1);
    }));
});

EM_ASYNC_JS(int, kit_web_store_folders, (), {
    return await new Promise(done => FS.syncfs(false, error => {
        if (error) console.warn('files cannot be saved: ' + error);
        done(error ? 0 : 1);
    }));
});
// clang-format on

}  // namespace

// A folder of the program's own in the saved folder.
std::string backend::kept_file_path(const std::string& name, const std::string& program) {
    std::string folder = std::string(saved_folder) + "/" + program;
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + name;
}

namespace detail {

bool web_mount_saves() {
    mounted = kit_web_load_folder(saved_folder) != 0;
    if (!mounted) std::fprintf(stderr, "this browser keeps no files: nothing is saved\n");
    return mounted;
}

void web_sync_saves() {
    if (mounted) kit_web_store_folders();
}

}  // namespace detail

}  // namespace kit
