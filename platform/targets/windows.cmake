# A Windows build (tools/windows/build-windows.sh): the SDL backend on the Windows system layer,
# and the installers and portable zips (tools/windows/packaging.cmake). The libraries are all
# linked statically so a
# program needs nothing beside it that a fresh Windows lacks: SDL2, libogg and libvorbis as built
# by tools/windows/build-deps.sh into KIT_WINDOWS_DEPS, under the names the pkg-config modules
# have on Linux; zlib from Debian's mingw-w64 package; GoogleTest built from its Debian sources.
set(KIT_WINDOWS_DEPS "" CACHE PATH "SDL2, libogg and libvorbis built for Windows (build-deps.sh)")
if(NOT EXISTS "${KIT_WINDOWS_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "KIT_WINDOWS_DEPS (\"${KIT_WINDOWS_DEPS}\") holds no libSDL2.a: build it with "
                      "tools/windows/build-deps.sh DIR and configure with -DKIT_WINDOWS_DEPS=DIR")
endif()

# The C and C++ runtimes and the threads library go into each program; a release program is
# stripped (a Windows player has no use for its symbols).
add_link_options(-static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# pkg-config's flags for these would link the libraries' DLLs, and Ogg not at all for a static
# libvorbisfile, so each library is named by its archive, followed by those it needs.
function(windows_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ARCHIVES;SYSTEM;DEFINES")
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  list(TRANSFORM arg_ARCHIVES PREPEND ${KIT_WINDOWS_DEPS}/lib/lib)
  list(TRANSFORM arg_ARCHIVES APPEND .a)
  set_target_properties(PkgConfig::${name} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${KIT_WINDOWS_DEPS}/include;${KIT_WINDOWS_DEPS}/include/SDL2"
    INTERFACE_LINK_LIBRARIES "${arg_ARCHIVES};${arg_SYSTEM}"
    INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()
# The kit has its own main(): SDL's, which would rename it, is left out.
windows_library(SDL2 ARCHIVES SDL2 DEFINES SDL_MAIN_HANDLED
                SYSTEM m user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi
                       shell32 dinput8)
windows_library(VORBISFILE ARCHIVES vorbisfile vorbis ogg)
windows_library(VORBISENC ARCHIVES vorbisenc vorbis ogg)
# The tests link Ogg's and Vorbis's libraries by their plain names too.
link_directories(${KIT_WINDOWS_DEPS}/lib)

# For the headless backend's PNG files.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
if(KIT_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  enable_testing()
  include(GoogleTest)
  # The test programs run under Wine (the toolchain's emulator), which the build does not need:
  # their cases are listed as CTest starts.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

set(KIT_SYSTEM_SOURCES windows/files_windows.cpp windows/kept_files_windows.cpp
    windows/log_windows.cpp windows/memory_windows.cpp windows/pictures_windows.cpp
    windows/program_windows.cpp png/png.cpp png/screenshot_file.cpp)
set(KIT_SDL_SOURCES
    sdl/audio_sdl.cpp sdl/end_sdl.cpp sdl/gamepad_sdl.cpp sdl/present_choice_sdl.cpp
    sdl/screen_sdl.cpp sdl/video_sdl.cpp sdl/window_sdl.cpp
    sdl/audio_windows.cpp sdl/clock_windows.cpp sdl/display_lost_windows.cpp
    sdl/display_scale_windows.cpp sdl/enter_folder_windows.cpp sdl/held_keys_windows.cpp sdl/present_choice_windows.cpp
    sdl/video_start_windows.cpp sdl/window_icon_windows.cpp)
set(KIT_HEADLESS_SOURCES headless/audio_headless.cpp headless/headless.cpp
    headless/no_icon_windows.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)

set(KIT_PRODUCTS ${CMAKE_SOURCE_DIR}/tools/windows/packaging.cmake)
