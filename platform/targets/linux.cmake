# A Linux build: the libraries from Debian's packages (pkg-config), the SDL backend on the POSIX
# system layer, and the Debian packages (packaging/packaging.cmake).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
find_package(ZLIB REQUIRED)
if(KIT_BUILD_TESTS OR KIT_BUILD_TOOLS OR KIT_FUZZ)
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
endif()
if(KIT_BUILD_TESTS OR KIT_FUZZ)
  find_package(GTest REQUIRED)
  enable_testing()
  include(GoogleTest)
endif()
if(KIT_BUILD_BENCH)
  find_package(benchmark QUIET)
endif()

set(KIT_SYSTEM_SOURCES posix/files_posix.cpp posix/kept_files_posix.cpp posix/memory_posix.cpp
    posix/pictures_posix.cpp posix/program_posix.cpp png/png.cpp png/screenshot_file.cpp)
set(KIT_SDL_SOURCES
    sdl/audio_sdl.cpp sdl/end_sdl.cpp sdl/gamepad_sdl.cpp sdl/present_choice_sdl.cpp
    sdl/screen_sdl.cpp sdl/video_sdl.cpp sdl/window_sdl.cpp
    sdl/audio_linux.cpp sdl/clock_posix.cpp sdl/display_lost_x11.cpp sdl/display_scale_x11.cpp
    sdl/enter_folder_posix.cpp sdl/held_keys_x11.cpp sdl/present_choice_x11.cpp
    sdl/video_start_x11.cpp sdl/window_icon_x11.cpp)
set(KIT_HEADLESS_SOURCES headless/audio_headless.cpp headless/headless.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/desktop.cmake)

set(KIT_PRODUCTS ${CMAKE_SOURCE_DIR}/packaging/packaging.cmake)
