# The icon generator: renders each game's desktop icons from its own art with the kit's font
# and drawing (headless backend), at build time. Included by packaging/packaging.cmake.
include_guard(GLOBAL)
set(ICONS_TOOL_DIR ${CMAKE_CURRENT_LIST_DIR})
# A build for another machine (Windows, the browser) cannot run what it builds, so it is given a
# make_icons built for this one (tools/lib/host-tools.sh builds it).
set(KIT_MAKE_ICONS "" CACHE FILEPATH "make_icons built for the building machine (cross builds)")
if(KIT_MAKE_ICONS)
  add_executable(make_icons IMPORTED GLOBAL)
  set_target_properties(make_icons PROPERTIES IMPORTED_LOCATION ${KIT_MAKE_ICONS})
else()
  add_library(icon_art STATIC ${ICONS_TOOL_DIR}/icon_art.cpp)
  # It writes PNGs with alpha through the headless backend's encoder, one of the kit's own parts.
  target_link_libraries(icon_art PUBLIC kit_headless PRIVATE kit_internal)
  add_executable(make_icons ${ICONS_TOOL_DIR}/main.cpp)
  target_link_libraries(make_icons PRIVATE icon_art kit_headless)
endif()

# add_app_icon(TARGET GAME ART...): the program TARGET shows GAME's icon as its window icon,
# rendered at build time into one of its sources (redone when an ART file changes), so that no
# file beside the program is needed.
function(add_app_icon target game)
  set(source ${CMAKE_BINARY_DIR}/icons/${target}_icon.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons
    COMMAND make_icons --source ${game} ${CMAKE_SOURCE_DIR}/${game}/data ${source}
    DEPENDS make_icons ${ARGN}
    COMMENT "Rendering the ${game} window icon" VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()

# Its tests, in builds that have GoogleTest and build it.
if(TARGET icon_art AND TARGET GTest::gtest AND TARGET GTest::gtest_main)
  include(GoogleTest)
  add_executable(icon_art_tests ${ICONS_TOOL_DIR}/icon_art_test.cpp)
  target_link_libraries(icon_art_tests PRIVATE icon_art kit_headless GTest::gtest GTest::gtest_main)
  target_compile_definitions(icon_art_tests PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Test names carry each case's own name, not a print of its value.
  gtest_discover_tests(icon_art_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()
