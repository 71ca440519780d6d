// Files a program keeps between runs, such as a highscore: where they live, and saving them so
// that each is always whole, the old content or the new.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace kit {

// Writes the bytes to a temporary file beside path, syncs it and renames it over path, so the
// file is always either the old one or the new one. False (and path untouched) on failure, with
// one line on stderr naming path and the cause (a folder or a pipe in its place, a folder on the
// way missing, a loop of links, a full disk, a file-size limit ...); it never waits on a pipe.
// - On Linux and in a web page, the folder is found once, each name on the way looked up
//   without following a link, and held open until the rename: what was checked is what is
//   written, whatever is renamed meanwhile.
// - A symbolic link is written through: the file it leads to is replaced, the link stays. A
//   link grants nothing its owner could not write already: a save through a link (to the file
//   or to a folder on the way) of another user than the superuser or the owner of the file it
//   leads to is refused, with a line on stderr naming the link.
// - The new file keeps the old one's mode, and its owner and group where the system allows.
// - When the replacement cannot be made (a folder the program may not write, a full disk) but
//   the file itself can be written, a file of up to in_place_save_limit bytes is overwritten
//   from its start in one write and then cut to the new length; larger ones are not saved.
// - Temporary files of this path left by a save that was killed are removed: those whose
//   process is gone and that have not been touched for a minute.
bool save_file_atomically(const std::string& path, const std::string& bytes);
constexpr size_t in_place_save_limit = 512;  // one disk sector: written whole or not at all

// Runs update, a read-compare-replace of the file at path (keep the better of two scores), while
// no other process runs an update of a file in the same folder, and returns what it returns. The
// lock is advisory, on the folder, and held only while update runs; it is waited for 2 s at most
// and then done without, and where it cannot be taken (a file system without locks) update runs
// unlocked. On Linux and in a web page, a save of path by update replaces the file only if it
// is still as it was when update began (the same file, the same bytes); if another process
// replaced it meanwhile (a holder that stalled past the wait), that save is dropped and update
// runs again on what is there, a few times at most.
bool update_file_locked(const std::string& path, const std::function<bool()>& update);

// Where program keeps the file name between runs; "" when name or program is not a plain file
// name. The platform decides:
// - on a Linux desktop, name beside the program (the working directory, which the kit makes the
//   program's folder) when that file can be written or the folder can; otherwise
//   $XDG_DATA_HOME/program/name, or ~/.local/share/program/name when XDG_DATA_HOME is not an
//   absolute path or that folder cannot be made or written, making the missing folders (mode
//   0700). Home is $HOME when absolute, else the user's entry in the password database; the
//   environment is not read in a setuid or setgid program. name, and a line on stderr saying
//   the file will not be kept, when no such folder can be made and written;
// - in a web page, a file in the page's own store, kept by the browser.
std::string kept_file_path(const std::string& name, const std::string& program);

}  // namespace kit
