// Program start and end. The kit owns main(): it makes the program's own folder the working
// directory and then calls the game's game_main().
#pragma once
#include <functional>
#include <string>

int game_main();  // each game defines it; the kit calls it once after start-up

namespace kit {

void add_exit_function(std::function<void()> fn);  // runs at end_program, latest registered first
[[noreturn]] void end_program();  // runs the exit functions, then exits with code 0
[[noreturn]] void stop_with_message(const std::string& text);  // stderr + message box, exit code 1

}  // namespace kit
