// Files a program keeps between runs, such as a highscore: where they live, and saving them so
// that each is always whole, the old content or the new.
#pragma once
#include <cstddef>
#include <string>

namespace kit {

// Writes the bytes to a temporary file beside path, syncs it and renames it over path, so the
// file is always either the old one or the new one. False (and path untouched) on failure.
// - A symbolic link is written through: the file it leads to is replaced, the link stays.
// - The new file keeps the old one's mode, and its owner and group where the system allows.
// - When the replacement cannot be made (a folder the program may not write, a full disk) but
//   the file itself can be written, a file of up to in_place_save_limit bytes is overwritten
//   from its start in one write and then cut to the new length; larger ones are not saved.
// - Temporary files of this path left by a save that was killed are removed: those whose
//   process is gone and that have not been touched for a minute.
bool save_file_atomically(const std::string& path, const std::string& bytes);
constexpr size_t in_place_save_limit = 512;  // one disk sector: written whole or not at all

// Where program keeps the file name between runs; "" when name or program is not a plain file
// name. The platform decides:
// - on a Linux desktop, name beside the program (the working directory, which the kit makes the
//   program's folder) when that file can be written or the folder can; otherwise
//   $XDG_DATA_HOME/program/name, or ~/.local/share/program/name when XDG_DATA_HOME is not an
//   absolute path, making the missing folders (mode 0700). Home is $HOME when absolute, else the
//   user's entry in the password database; the environment is not read in a setuid or setgid
//   program. name when no such folder can be made;
// - in a web page, a file in the page's own store, kept by the browser.
std::string kept_file_path(const std::string& name, const std::string& program);

}  // namespace kit
