// Files a game keeps between visits (Glyphraid's highscore). Each lives in the game's folder of
// the saved folder and is mirrored, file by file, into the browser's localStorage under a key of
// its own ("kit-kept:GAME/NAME") and into IndexedDB ("kit-kept", its record "GAME/NAME"): a file
// written there is stored as it is closed or renamed into place, in localStorage by a write that
// is done before the page can go, and in IndexedDB by a transaction begun as the save is over,
// which the browser carries to the disk on its own within moments (a crash soon after a save
// loses nothing there); the program's end waits for that before the page shows it. A file is
// read afresh from localStorage each time it is opened, so a save sees what another tab
// of the same game saved meanwhile, and no game ever writes over another's files.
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
        if (typeof indexedDB === 'undefined') return;  // none to read, and mounting would abort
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

// The second store, beside localStorage: IndexedDB, whose writes reach the disk (strict durability
// where the browser offers it) moments after the save, where localStorage's can wait for seconds.
// Opened, and its files read, once at start; a store that does not answer in 3 s is done without.
EM_ASYNC_JS(void, kit_web_open_durable_store, (), {
    const durable = Module.kitDurable = {db: null, files: new Map()};  // name: {text, at}
    const answer = (request) => new Promise((done, failed) => {
        request.onsuccess = () => done(request.result);
        request.onerror = () => failed(request.error);
    });
    const late = new Promise((done, failed) => setTimeout(() => failed(new Error('no answer')), 3000));
    try {
        const opening = indexedDB.open('kit-kept', 1);
        opening.onupgradeneeded = () => opening.result.createObjectStore('files');
        const db = await Promise.race([answer(opening), late]);
        const files = db.transaction('files', 'readonly').objectStore('files');
        const [names, records] = await Promise.race(
            [Promise.all([answer(files.getAllKeys()), answer(files.getAll())]), late]);
        names.forEach((name, i) => durable.files.set(name, records[i]));
        durable.db = db;
    } catch (e) {
        console.warn('kept files: no IndexedDB: ' + e);
    }
});

// Hooks the file system's open, close, rename and unlink so that the files under folder follow
// both stores. Each write is stamped with its time, beside the file in localStorage and in its
// record in IndexedDB: at start each file is read from the store with the later stamp (one whose
// write failed, or had not reached the disk when the browser went, holds an older one), and an
// open reads another tab's write from localStorage over the program's copy, never an older one.
// A save that neither store keeps (storage full, or blocked) is told to the page once
// (Module.kitSaveLost). 0 when the page has neither store.
EM_JS(int, kit_web_mirror_folder, (const char* folder), {
    const root = UTF8ToString(folder) + '/';
    let store = null;
    try {
        store = window.localStorage;
        store.getItem('kit-kept:');
    } catch (e) {
        store = null;
    }
    const durable = Module.kitDurable || {db: null, files: new Map()};
    // written: transactions committed to IndexedDB; pending: begun, not yet committed or failed.
    const saves = Module.kitSaves = {written: 0, lost: 0, pending: 0};
    const settle = () => saves.pending--;
    const prefix = 'kit-kept:', stampPrefix = 'kit-kept-at:';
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
    const lost = () => {
        if (saves.lost++ === 0 && Module.kitSaveLost) Module.kitSaveLost();
    };
    const known = new Map();  // key: the stamp of the program's copy
    const local = (key) => {  // [text, stamp] as localStorage holds the file, or null
        const text = store ? store.getItem(key) : null;
        if (text === null) return null;
        return [text, +store.getItem(stampPrefix + key.slice(prefix.length)) || 0];
    };
    const writeLocal = (key, text, at) => {
        if (!store) return false;
        const stamp = stampPrefix + key.slice(prefix.length);
        try {
            store.setItem(key, text);
        } catch (e) {
            console.warn('kept files: localStorage: ' + e);
            try {
                store.removeItem(stamp);  // what it still holds is older than any stamp
            } catch (e2) {
            }
            return false;
        }
        try {
            store.setItem(stamp, String(at));
        } catch (e) {
            store.removeItem(stamp);
        }
        return true;
    };
    // A save's writes (its temporary file written, then renamed into place) reach IndexedDB
    // together, once the save is over, in one transaction of what changed there: a save of what
    // it holds already begins none (a browser keeps no page for Back while one runs).
    // record null deletes; elsewhere: localStorage has kept the write.
    const queued = new Map();  // name: {record, elsewhere}
    const held = new Map();    // name: the text IndexedDB holds, null when unknown
    durable.files.forEach((record, name) => held.set(name, record.text));
    const flush = () => {
        const writes = [...queued].filter(([name, w]) =>
            w.record ? held.get(name) !== w.record.text : held.has(name));
        queued.clear();
        const failed = (why) => {
            console.warn('kept files: IndexedDB: ' + why);
            writes.forEach(([name, w]) => {
                held.set(name, null);
                if (w.record && !w.elsewhere) lost();
            });
            settle();
        };
        if (!writes.length) return settle();
        try {
            const t = durable.db.transaction('files', 'readwrite', {durability: 'strict'});
            const files = t.objectStore('files');
            writes.forEach(([name, w]) => w.record ? files.put(w.record, name) : files.delete(name));
            t.oncomplete = () => {
                writes.forEach(([name, w]) => w.record ? held.set(name, w.record.text) : held.delete(name));
                saves.written++;
                settle();
            };
            t.onabort = () => failed(t.error);
        } catch (e) {
            failed(e);
        }
    };
    const writeDurable = (name, record, elsewhere) => {
        if (!durable.db) {
            if (!elsewhere && record) lost();
            return;
        }
        if (!queued.size) {
            saves.pending++;
            queueMicrotask(flush);
        }
        queued.set(name, {record: record, elsewhere: elsewhere});
    };
    const keep = (path) => {
        const key = keyOf(path);
        if (key) guarded(() => {
            const text = encode(FS.readFile(path)), at = Date.now();
            known.set(key, at);
            writeDurable(key.slice(prefix.length), {text: text, at: at}, writeLocal(key, text, at));
        });
    };
    const forget = (path) => {
        const key = keyOf(path);
        if (!key) return;
        guarded(() => {
            known.delete(key);
            if (store) {
                store.removeItem(key);
                store.removeItem(stampPrefix + key.slice(prefix.length));
            }
            writeDurable(key.slice(prefix.length), null, true);
        });
    };
    const put = (path, text, at) => guarded(() => {
        FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
        FS.writeFile(path, Uint8Array.from(atob(text), c => c.charCodeAt(0)));
        known.set(keyOf(path), at);
    });
    const refresh = (path) => {
        const key = keyOf(path);
        const found = key ? local(key) : null;
        if (found && found[1] >= (known.get(key) || 0)) put(path, found[0], found[1]);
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
    const names = new Set(durable.files.keys());
    for (let i = 0; store && i < store.length; ++i) {
        const key = store.key(i);
        if (key.startsWith(prefix)) names.add(key.slice(prefix.length));
    }
    for (const name of names) {
        const path = root + name, inLocal = local(prefix + name), inDurable = durable.files.get(name);
        if (inLocal && (!inDurable || inLocal[1] >= inDurable.at)) {
            put(path, inLocal[0], inLocal[1]);
        } else if (inDurable) {
            put(path, inDurable.text, inDurable.at);
            if (!inLocal || inLocal[0] !== inDurable.text)  // for the other tabs' opens
                writeLocal(prefix + name, inDurable.text, inDurable.at);
        }
    }
    for (const old of Module.kitOldKept || []) {  // [name, bytes]
        if (names.has(old[0])) continue;
        put(root + old[0], encode(old[1]), 0);
        keep(root + old[0]);
    }
    return store || durable.db ? 1 : 0;
});

// The saves begun and not yet on the disk (or failed); how long the end waited for them.
EM_JS(int, kit_web_saves_pending, (), {
    return Module.kitSaves ? Module.kitSaves.pending : 0;
});

EM_JS(void, kit_web_saves_waited, (double ms), {
    if (Module.kitSaves) Module.kitSaves.waitedMs = ms;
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

// In steps of the program's own sleep, whose wake-up comes from a timer as at every present (a
// program's end in a promise's continuation would be reported as an uncaught rejection).
void web_wait_for_saves() {
    const double start = emscripten_get_now();
    while (kit_web_saves_pending() > 0 && emscripten_get_now() - start < 2000) web_sleep(2);
    kit_web_saves_waited(emscripten_get_now() - start);
}

bool web_mount_saves() {
    kit_web_read_old_folder(saved_folder);
    kit_web_open_durable_store();
    if (kit_web_mirror_folder(saved_folder)) return true;
    std::fprintf(stderr, "this browser keeps no files: nothing is saved\n");
    return false;
}

}  // namespace detail

}  // namespace kit
