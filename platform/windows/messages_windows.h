// What a Windows player sees of the kit's messages: a program with a window has no console, so
// its lines go to a log in the player's application data folder, and a file it could not keep
// is told once in a message box at the end.
#pragma once
#ifndef KIT_INTERNAL
#error "windows/messages_windows.h belongs to the kit"
#endif
#include <string>

namespace kit::detail {

// The installer's mark beside an installed program (tools/windows/installer.nsi), which a
// portable copy lacks.
inline constexpr char installed_marker[] = ".kit-installed";

// From now on stderr goes to %APPDATA%\program\program.log when nothing reads it (no console,
// no redirection): the last runs are kept, the previous log beside it as program.log.old once
// it has grown past its bound.
void start_log();
// The path of that log, "" while there is none.
std::string log_path();
// A line saying that a file the player keeps was not kept; the first is told at the end.
void note_unkept(const std::string& line);
// The first such line of this run, "" when every file was kept.
std::string first_unkept();

}  // namespace kit::detail
