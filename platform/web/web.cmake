# The web build: both games as pages, compiled with emscripten (tools/web/build-web.sh runs it).
# Included by the top-level CMakeLists.txt in place of the native build when the toolchain is
# emscripten's. The games' own CMakeLists.txt make their programs as for the desktop; here each
# program links the web backend instead of SDL, its data files are packed beside it, and it
# lands in site/GAME/ with its page:
#   site/index.html, site/kit-web.css, site/kit-web.js
#   site/GAME/index.html, GAME.js, GAME.wasm, GAME.data
include_guard(GLOBAL)

set(KIT_WEB_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "libogg and libvorbis built with emcc (tools/web/build-vorbis.sh DIR)")
foreach(lib vorbisfile vorbis ogg)
  if(NOT EXISTS ${KIT_WEB_DEPS}/lib/lib${lib}.a)
    message(FATAL_ERROR "no ${KIT_WEB_DEPS}/lib/lib${lib}.a: run tools/web/build-vorbis.sh "
                        "${KIT_WEB_DEPS} (tools/web/build-web.sh does)")
  endif()
endforeach()
# Under the name the native build's pkg-config gives it, so platform/ links it the same way.
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_include_directories(PkgConfig::VORBISFILE INTERFACE ${KIT_WEB_DEPS}/include)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE ${KIT_WEB_DEPS}/lib/libvorbisfile.a
                      ${KIT_WEB_DEPS}/lib/libvorbis.a ${KIT_WEB_DEPS}/lib/libogg.a)

# emcc's JavaScript tools run under the node on the PATH, which finds their modules only through
# NODE_PATH when it is not Debian's own (tools/web/env.sh): kept for the links, so that a plain
# `cmake --build` works as well as the script that configured the build.
set(KIT_WEB_NODE_PATH "$ENV{NODE_PATH}" CACHE STRING "NODE_PATH for emcc's JavaScript tools")
if(KIT_WEB_NODE_PATH)
  set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KIT_WEB_NODE_PATH})
endif()

# WebAssembly's vector instructions (in every current browser): the blend loops vectorise as they
# do on the desktop, and a Glyphraid frame takes about half the time.
add_compile_options(-msimd128)

set(KIT_WEB_PAGES ${CMAKE_CURRENT_LIST_DIR}/pages)
set(KIT_WEB_SITE ${CMAKE_BINARY_DIR}/site)

# The games' CMakeLists.txt call this for their programs: the data files are packed into the
# page's GAME.data and appear as the folder /game, which the program runs in.
function(copy_data_beside target data_dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${data_dir}/*)
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${data_dir}@/game")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
endfunction()

# A game's program as a page: the web backend where the desktop's links SDL's.
function(make_web_page game title)
  get_target_property(libraries ${game} LINK_LIBRARIES)
  list(TRANSFORM libraries REPLACE "^kit_sdl$" kit_web)
  if(NOT kit_web IN_LIST libraries)
    message(FATAL_ERROR "${game} links no kit_sdl for the web backend to replace")
  endif()
  set_target_properties(${game} PROPERTIES LINK_LIBRARIES "${libraries}" SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY ${KIT_WEB_SITE}/${game})
  set(GAME ${game})
  set(GAME_TITLE ${title})
  configure_file(${KIT_WEB_PAGES}/game.html.in ${KIT_WEB_SITE}/${game}/index.html @ONLY)
endfunction()

add_subdirectory(platform)
add_subdirectory(gridsiege)
add_subdirectory(glyphraid)
make_web_page(gridsiege Gridsiege)
make_web_page(glyphraid Glyphraid)
foreach(file index.html kit-web.css kit-web.js)
  configure_file(${KIT_WEB_PAGES}/${file} ${KIT_WEB_SITE}/${file} COPYONLY)
endforeach()
