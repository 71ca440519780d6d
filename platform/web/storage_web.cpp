// Files a game keeps between visits (Glyphraid's highscore). Each lives in the game's folder of
// the saved folder and is mirrored, file by file, into the browser's localStorage under a key of
// its own ("kit-kept:GAME/NAME"): a file written there is stored as it is closed or renamed into
// place, by a write that is done before the page can go, and a file is read afresh from the store
// each time it is opened, so a save sees what another tab of the same game saved meanwhile, and no
// game ever writes over another's files.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "backend.h"
#include "web/web_backend.h"

namespace kit {

namespace {

constexpr const char* saved_folder = "/saved";

// clang-format off
// Earlier versions kept the whole saved folder in IndexedDB: its files are read once, handed to
// the store where it has none of that name (kit_web_mirror_folder), and the folder is let go. It
// must not stay mounted: every fsync in it would write the whole folder back, and wait for that.
EM_ASYNC_JS(void, kit_web_read_old_folder, (const char* folder), {
    const path = UTF8ToString(folder);
    Module.kitOldKept = [];
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        return;
    }
    const read = await new Promise(done => FS.syncfs(true, error => done(!error)));
    const names = (dir) => FS.readdir(dir).filter(name => name !== '.' && name !== '..');
    try {
        for (const game of read ? names(path) : []) {
            if (!FS.isDir(FS.stat(path + '/' + game).mode)) continue;
            for (const name of names(path + '/' + game)) {
                const file = path + '/' + game + '/' + name;
                if (FS.isFile(FS.stat(file).mode))
                    Module.kitOldKept.push([game + '/' + name, FS.readFile(file)]);
            }
        }
    } catch (e) {
        console.warn('earlier saves cannot be read: ' + e);
    }
    FS.unmount(path);
});

// Hooks the file system's open, close, rename and unlink so that the files under folder follow
// the store; 0 when the page has no localStorage (a blocked or private one).
EM_JS(int, kit_web_mirror_folder, (const char* folder), {
    const root = UTF8ToString(folder) + '/';
    let store = null;
    try {
        store = window.localStorage;
        store.getItem('kit-kept:');
    } catch (e) {
        return 0;
    }
    const prefix = 'kit-kept:';
    const keyOf = (path) => typeof path === 'string' && path.startsWith(root) ?
        prefix + path.slice(root.length) : null;
    let busy = false;  // the mirror's own reads and writes of the files are not mirrored
    const guarded = (work) => {
        if (busy) return;
        busy = true;
        try {
            work();
        } catch (e) {
            console.warn('kept files: ' + e);
        } finally {
            busy = false;
        }
    };
    const encode = (bytes) => {
        let text = "";
        for (let i = 0; i < bytes.length; i += 4096)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
        return btoa(text);
    };
    const keep = (path) => {
        const key = keyOf(path);
        if (key) guarded(() => store.setItem(key, encode(FS.readFile(path))));
    };
    const forget = (path) => {
        const key = keyOf(path);
        if (key) guarded(() => store.removeItem(key));
    };
    const refresh = (path) => {
        const key = keyOf(path);
        const text = key ? store.getItem(key) : null;
        if (text === null) return;
        guarded(() => {
            FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
            FS.writeFile(path, Uint8Array.from(atob(text), c => c.charCodeAt(0)));
        });
    };
    const open = FS.open, close = FS.close, rename = FS.rename, unlink = FS.unlink;
    FS.open = function(path) {
        refresh(path);
        return open.apply(this, arguments);
    };
    FS.close = function(stream) {
        const written = stream.path && (stream.flags & 3) !== 0;  // O_WRONLY or O_RDWR
        const result = close.apply(this, arguments);
        if (written) keep(stream.path);
        return result;
    };
    FS.rename = function(from, to) {
        const result = rename.apply(this, arguments);
        forget(from);
        keep(to);
        return result;
    };
    FS.unlink = function(path) {
        const result = unlink.apply(this, arguments);
        forget(path);
        return result;
    };
    for (const old of Module.kitOldKept || []) {  // [name, bytes]
        const key = prefix + old[0];
        if (store.getItem(key) === null) guarded(() => store.setItem(key, encode(old[1])));
    }
    for (let i = 0; i < store.length; ++i) {
        const key = store.key(i);
        if (key.startsWith(prefix)) refresh(root + key.slice(prefix.length));
    }
    return 1;
});
// clang-format on

}  // namespace

// A folder of the program's own in the saved folder.
std::string backend::kept_file_path(const std::string& name, const std::string& program) {
    std::string folder = std::string(saved_folder) + "/" + program;
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + name;
}

// The page's own store, as every file the game keeps.
std::string backend::settings_file_path(const std::string& program) {
    return kept_file_path("settings.txt", program);
}

namespace detail {

bool web_mount_saves() {
    kit_web_read_old_folder(saved_folder);
    if (kit_web_mirror_folder(saved_folder)) return true;
    std::fprintf(stderr, "this browser keeps no files: nothing is saved\n");
    return false;
}

}  // namespace detail

}  // namespace kit
