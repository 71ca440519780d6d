# The tests of a Linux build beyond the test programs of every system (tests/CMakeLists.txt):
# long runs and fault cases, the fuzz targets, the real SDL backend, and the kit's boundaries.

# Long runs and fault cases, one program per game since each game brings its own game_main.
function(add_game_program name game)
  add_gtest_program(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE game_harness game_run ${game}_code)
endfunction()
if(TARGET gridsiege_code)
  add_game_program(gridsiege_soak gridsiege soak/gridsiege_soak.cpp)
  target_link_libraries(gridsiege_soak PRIVATE held_keys)
  add_game_program(gridsiege_faults gridsiege faults/gridsiege_faults.cpp)
endif()
if(TARGET glyphraid_code)
  add_game_program(glyphraid_soak glyphraid soak/glyphraid_soak.cpp)
  target_link_libraries(glyphraid_soak PRIVATE held_keys ogg_encoder)
  add_game_program(glyphraid_faults glyphraid faults/glyphraid_faults.cpp)
  target_link_libraries(glyphraid_faults PRIVATE ogg_encoder)
endif()

if(KIT_FUZZ)
  add_subdirectory(fuzz)
endif()

# The real SDL backend where no window can be opened, run as a player would start the games.
if(TARGET gridsiege AND TARGET glyphraid)
  add_executable(present_without_window sdl/present_without_window.cpp)
  target_link_libraries(present_without_window PRIVATE kit)
  add_test(NAME SdlBackend.NoWindow
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/no_window.sh $<TARGET_FILE:gridsiege>
                   $<TARGET_FILE:glyphraid> $<TARGET_FILE:present_without_window>)
  set_tests_properties(SdlBackend.NoWindow PROPERTIES TIMEOUT 300)
  # The way frames reach a window on a display whose OpenGL is drawn by the CPU (Xvfb).
  add_test(NAME SdlBackend.PresentPath
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/present_path.sh $<TARGET_FILE:gridsiege>)
  set_tests_properties(SdlBackend.PresentPath PROPERTIES TIMEOUT 300)
  # Each game's window icon, pixel by pixel, as the window manager reads it.
  add_test(NAME SdlBackend.WindowIcon
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/window_icon.sh $<TARGET_FILE:gridsiege>
                   $<TARGET_FILE:glyphraid>)
  set_tests_properties(SdlBackend.WindowIcon PROPERTIES TIMEOUT 120)
  # A present shows the frame, then sleeps, then reads the events.
  add_library(present_order_shim SHARED ${PROJECT_SOURCE_DIR}/bench/present_times.c)
  target_include_directories(present_order_shim PRIVATE ${SDL2_INCLUDE_DIRS})
  target_link_libraries(present_order_shim PRIVATE ${CMAKE_DL_LIBS})
  add_test(NAME SdlBackend.PresentOrder
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/present_order.sh $<TARGET_FILE:gridsiege>
                   $<TARGET_FILE:present_order_shim>)
  set_tests_properties(SdlBackend.PresentOrder PROPERTIES TIMEOUT 300)
endif()
# The present path's probe, run again and again beside the sound device's thread.
add_executable(probe_beside_sound sdl/probe_beside_sound.cpp)
target_link_libraries(probe_beside_sound PRIVATE kit kit_internal PkgConfig::SDL2)
add_test(NAME SdlBackend.ProbeBesideSound
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/sdl/probe_beside_sound.sh
                 $<TARGET_FILE:probe_beside_sound>)
set_tests_properties(SdlBackend.ProbeBesideSound PROPERTIES TIMEOUT 600)

# The real SDL backend's event handling (keys, focus, close, minimising, game controllers), on
# SDL's stand-in video driver with a virtual game controller.
add_executable(sdl_backend_tests sdl/sdl_backend_test.cpp sdl/present_choice_test.cpp)
target_link_libraries(sdl_backend_tests PRIVATE kit_sdl_glue kit_internal PkgConfig::SDL2
                      GTest::gtest GTest::gtest_main)
target_include_directories(sdl_backend_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
gtest_discover_tests(sdl_backend_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
add_executable(sdl_gamepad_tests sdl/gamepad_sdl_test.cpp)
target_link_libraries(sdl_gamepad_tests PRIVATE kit_sdl_glue kit_internal PkgConfig::SDL2
                      GTest::gtest GTest::gtest_main)
target_include_directories(sdl_gamepad_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
gtest_discover_tests(sdl_gamepad_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# The kit's boundaries: a game's code cannot include the kit's private headers (each probe must
# fail to compile, for the reason given), and each game links the libraries it plays and no more.
foreach(probe include_path:No.such.file relative_path:belongs.to.the.kit)
  string(REPLACE ":" ";" parts ${probe})
  list(GET parts 0 name)
  list(GET parts 1 reason)
  add_library(probe_${name} OBJECT EXCLUDE_FROM_ALL kit/boundaries/probe_${name}.cpp)
  target_link_libraries(probe_${name} PRIVATE kit_core)
  add_test(NAME KitBoundaries.GameCodeCannotIncludePrivateHeaders_${name}
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${name})
  set_tests_properties(KitBoundaries.GameCodeCannotIncludePrivateHeaders_${name} PROPERTIES
                       PASS_REGULAR_EXPRESSION ${reason} RESOURCE_LOCK build_tree)
endforeach()
if(TARGET gridsiege AND TARGET glyphraid)
  add_test(NAME KitBoundaries.EachGameLinksWhatItPlays
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/kit/boundaries/executables.sh
                   $<TARGET_FILE:gridsiege> $<TARGET_FILE:glyphraid>)
endif()

# The third-party notices and their check of the linked libraries, from made-up linker maps.
add_test(NAME Licences.EveryLinkedLibraryHasANotice
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/licences/notices_check.sh)
