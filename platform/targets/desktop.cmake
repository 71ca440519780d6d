# What the two desktop systems build alike, from the sources their files name (linux.cmake,
# windows.cmake): the SDL backend players run, the headless one tests and tools run, and the
# games' data files beside their programs.
#   KIT_SYSTEM_SOURCES    the system layer both backends share (files, memory, the program)
#   KIT_SDL_SOURCES       the SDL backend without its main()
#   KIT_HEADLESS_SOURCES  the headless backend
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Windows' layer asks SDL for the player's folder; both write screenshots as PNG with zlib.
add_kit_layer(kit_system SOURCES ${KIT_SYSTEM_SOURCES} PRIVATE PkgConfig::SDL2 ZLIB::ZLIB)
add_kit_layer(kit_sdl_resample SOURCES sdl/resample_sdl.cpp PRIVATE PkgConfig::SDL2)
# The SDL key map, which the kit's tests also check without a window.
add_kit_layer(kit_sdl_keymap SOURCES sdl/keymap.cpp PRIVATE PkgConfig::SDL2)
add_kit_layer(kit_sdl_glue SOURCES ${KIT_SDL_SOURCES}
              PUBLIC kit_system kit_sdl_resample kit_sdl_keymap PRIVATE PkgConfig::SDL2)
add_kit_layer(kit_sdl SOURCES sdl/main.cpp PUBLIC kit_sdl_glue PRIVATE PkgConfig::SDL2)
add_library(kit ALIAS kit_sdl)

add_kit_layer(kit_headless SOURCES ${KIT_HEADLESS_SOURCES}
              PUBLIC kit_system kit_sdl_resample PRIVATE PkgConfig::SDL2)
target_include_directories(kit_headless_archive PUBLIC ${KIT_PLATFORM_DIR}/headless/include)

# The kit makes the program's own folder the working directory, so each game's data files go
# beside its executable: one copy per file, redone when that file changes.
function(copy_data_beside target data_dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${data_dir} ${data_dir}/*)
  set(outputs)
  foreach(file ${files})
    set(out ${CMAKE_BINARY_DIR}/${target}/${file})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${data_dir}/${file} ${out}
      DEPENDS ${data_dir}/${file}
      COMMENT "Copying ${target} data ${file}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target}_data DEPENDS ${outputs})
  add_dependencies(${target} ${target}_data)
endfunction()

include(${CMAKE_SOURCE_DIR}/tools/icons/icons.cmake)  # the games' icons, window and desktop
