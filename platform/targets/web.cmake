# The web build: both games as pages, compiled with emscripten (tools/web/build-web.sh runs it),
# with no tests or tools. Included by the top-level CMakeLists.txt when the toolchain is
# emscripten's: the libraries, the web backend on the POSIX files of the page's file system, and
# the site. The games' own CMakeLists.txt make their programs as for the desktop (the kit target is
# the web backend here, and their data files are packed into the page); make_web_site puts each in
# site/GAME/ with its page:
#   site/index.html, site/kit-web.css, site/kit-web.js, site/kit-feed.js (the sound's worklet),
#   site/kit-replays.js (a kept game's replay shared as a link, and a link's or file's watched),
#   site/kit-offline.js (registers a page's service worker), site/sw.js (the index's),
#   site/THIRD-PARTY-NOTICES.txt
#   site/GAME/index.html, GAME.js, GAME.wasm, GAME.data
#   site/GAME/manifest.webmanifest, icon-32.png, icon-192.png, icon-512.png (installing the game)
#   site/GAME/sw.js (the service worker that lets a visited game start with no network)
include_guard(GLOBAL)
set(KIT_WEB_DIR ${CMAKE_SOURCE_DIR}/platform/web)

set(KIT_WEB_DEPS ${CMAKE_BINARY_DIR}/deps CACHE PATH
    "libogg and libvorbis built with emcc (tools/web/build-vorbis.sh DIR)")
set(KIT_WEB_ARCHIVES vorbisfile vorbis ogg)  # the archives of KIT_WEB_DEPS the programs link
foreach(lib ${KIT_WEB_ARCHIVES})
  if(NOT EXISTS ${KIT_WEB_DEPS}/lib/lib${lib}.a)
    message(FATAL_ERROR "no ${KIT_WEB_DEPS}/lib/lib${lib}.a: run tools/web/build-vorbis.sh "
                        "${KIT_WEB_DEPS} (tools/web/build-web.sh does)")
  endif()
endforeach()
# Under the name the native build's pkg-config gives it, so platform/ links it the same way.
add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED)
target_include_directories(PkgConfig::VORBISFILE INTERFACE ${KIT_WEB_DEPS}/include)
list(TRANSFORM KIT_WEB_ARCHIVES PREPEND ${KIT_WEB_DEPS}/lib/lib OUTPUT_VARIABLE web_archives)
list(TRANSFORM web_archives APPEND .a)
target_link_libraries(PkgConfig::VORBISFILE INTERFACE ${web_archives})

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

set(KIT_WEB_PAGES ${KIT_WEB_DIR}/pages)
set(KIT_WEB_SITE ${CMAKE_BINARY_DIR}/site)

# Each page's line of keys under the picture, the same line for its touch controls, and the
# controls: the direction pad's keys (left, right[, up, down]) / the fire button and those beside
# it / the other keys / the key that ends the game (held to press, far from Fire), as Label=key
# with the kit's virtual key numbers (kit-web.js).
# Both lines of keys end in the kit's own keys; on touch screens the speaker button (F9, sound off
# and on) stands among the other keys.
set(KIT_WEB_KIT_KEYS "F6 calm · F7 F8 volume · F9 sound · F11 full screen · F12 screenshot")
set(KIT_WEB_KEYS_gridsiege "Enter start · ← → roll · Ctrl fire · Shift+← → dash · P pause · Esc pause/quit · ${KIT_WEB_KIT_KEYS}")
set(KIT_WEB_TOUCH_KEYS_gridsiege "Start or tap the picture · pad roll · Fire · Dash+pad dash · Pause · 🔊 sound · hold Esc pause/quit")
set(KIT_WEB_TOUCH_gridsiege "37,39 / Fire=162 Dash=160 / Start=13 Pause=80 🔊=120 / Esc=27")
set(KIT_WEB_KEYS_glyphraid "Enter start · arrows fly · Space fire · W pause · Esc quit · ${KIT_WEB_KIT_KEYS}")
set(KIT_WEB_TOUCH_KEYS_glyphraid "Start or tap the picture · pad fly · Fire · Pause · 🔊 sound · hold Quit to quit")
set(KIT_WEB_TOUCH_glyphraid "37,39,38,40 / Fire=32 / Start=13 Pause=87 🔊=120 / Quit=27")

# The extension of each game's replay files (its kit::ReplayGame's): a link's replay is watched
# from a file of that name, and the page's "Open replay" asks for one.
set(KIT_WEB_REPLAY_gridsiege gsreplay)
set(KIT_WEB_REPLAY_glyphraid grreplay)

# The games' version (packaging/changelog): the first part of the name of each service worker's
# cache.
include(${CMAKE_SOURCE_DIR}/packaging/version.cmake)
set(KIT_WEB_VERSION ${TEXTGAMES_VERSION})

# Each game's program as a page with its manifest, icons and service worker, and the site's index.
function(make_web_site)
  if(NOT KIT_MAKE_ICONS)
    message(FATAL_ERROR "the pages' icons need KIT_MAKE_ICONS, a make_icons built for this machine "
                        "(tools/web/build-web.sh builds one)")
  endif()
  include(${CMAKE_SOURCE_DIR}/tools/icons/icons.cmake)
  set(shared kit-web.css kit-web.js kit-replays.js kit-feed.js kit-offline.js)
  foreach(file index.html ${shared})
    configure_file(${KIT_WEB_PAGES}/${file} ${KIT_WEB_SITE}/${file} COPYONLY)
  endforeach()
  # The notices of the libraries in the pages: libogg and libvorbis, and emscripten's runtime
  # (tools/licences/notices.cmake stops the build at an archive linked without one).
  set(notices ${KIT_WEB_SITE}/THIRD-PARTY-NOTICES.txt)
  add_custom_command(OUTPUT ${notices}
    COMMAND ${CMAKE_COMMAND} -DOUT=${notices} -DSOURCES=${KIT_WEB_DEPS}/src
            "-DARCHIVES=$<JOIN:${KIT_WEB_ARCHIVES},$<SEMICOLON>>" -DLIBRARIES=emscripten
            -P ${CMAKE_SOURCE_DIR}/tools/licences/notices.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/licences/notices.cmake
    COMMENT "Writing the pages' third-party notices" VERBATIM)
  add_custom_target(web_notices ALL DEPENDS ${notices})
  list(TRANSFORM shared PREPEND ${KIT_WEB_SITE}/ OUTPUT_VARIABLE shared_paths)
  list(TRANSFORM shared PREPEND ../)
  set(icon_sizes 32 192 512)  # the tab's icon, and the two a browser installs the game with
  foreach(game_title gridsiege:Gridsiege glyphraid:Glyphraid)
    string(REPLACE ":" ";" parts ${game_title})
    list(GET parts 0 GAME)
    list(GET parts 1 GAME_TITLE)
    set(GAME_KEYS "${KIT_WEB_KEYS_${GAME}}")
    set(GAME_TOUCH "${KIT_WEB_TOUCH_${GAME}}")
    set(GAME_TOUCH_KEYS "${KIT_WEB_TOUCH_KEYS_${GAME}}")
    set(GAME_REPLAY "${KIT_WEB_REPLAY_${GAME}}")
    set(dir ${KIT_WEB_SITE}/${GAME})
    set_target_properties(${GAME} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${dir})
    configure_file(${KIT_WEB_PAGES}/game.html.in ${dir}/index.html @ONLY)
    configure_file(${KIT_WEB_PAGES}/manifest.webmanifest.in ${dir}/manifest.webmanifest @ONLY)

    # The icons, rendered from the game's art (its data files, on which the program depends too).
    set(rendered ${CMAKE_BINARY_DIR}/icons/${GAME})
    set(icons)
    set(copies)
    foreach(size ${icon_sizes})
      list(APPEND icons icon-${size}.png)
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy
           ${rendered}/${size}x${size}/apps/${GAME}.png ${dir}/icon-${size}.png)
    endforeach()
    get_target_property(data_files ${GAME} LINK_DEPENDS)
    list(TRANSFORM icons PREPEND ${dir}/ OUTPUT_VARIABLE icon_paths)
    add_custom_command(OUTPUT ${icon_paths}
      COMMAND make_icons ${GAME} ${CMAKE_SOURCE_DIR}/${GAME}/data ${rendered} ${GAME}
      ${copies}
      DEPENDS make_icons ${data_files}
      COMMENT "Rendering the ${GAME} page's icons" VERBATIM)

    # Everything the game's page loads, cached by its service worker; any change makes a new cache.
    set(files ./ ${GAME}.js ${GAME}.wasm ${GAME}.data manifest.webmanifest ${icons} ${shared})
    list(JOIN files "," files)
    add_custom_command(OUTPUT ${dir}/sw.js
      COMMAND ${CMAKE_COMMAND} -DGAME=${GAME} -DGAME_TITLE=${GAME_TITLE} -DSITE=${KIT_WEB_SITE}
              -DVERSION=${KIT_WEB_VERSION} -DFILES=${files} -DTEMPLATE=${KIT_WEB_PAGES}/sw.js.in
              -P ${KIT_WEB_DIR}/service_worker.cmake
      DEPENDS ${GAME} ${icon_paths} ${dir}/index.html ${dir}/manifest.webmanifest ${shared_paths}
              ${KIT_WEB_PAGES}/sw.js.in ${KIT_WEB_DIR}/service_worker.cmake
      COMMENT "Writing the ${GAME} page's service worker" VERBATIM)
    add_custom_target(${GAME}_offline ALL DEPENDS ${dir}/sw.js)
  endforeach()

  # The index's own worker, over the whole site: its page and style sheet, for the games' "Both
  # games" link with no network.
  add_custom_command(OUTPUT ${KIT_WEB_SITE}/sw.js
    COMMAND ${CMAKE_COMMAND} -DGAME=site "-DGAME_TITLE=The site index" -DFOLDER=.
            -DSITE=${KIT_WEB_SITE} -DVERSION=${KIT_WEB_VERSION} -DFILES=./,kit-web.css
            -DTEMPLATE=${KIT_WEB_PAGES}/sw.js.in -P ${KIT_WEB_DIR}/service_worker.cmake
    DEPENDS ${KIT_WEB_SITE}/index.html ${KIT_WEB_SITE}/kit-web.css ${KIT_WEB_PAGES}/sw.js.in
            ${KIT_WEB_DIR}/service_worker.cmake
    COMMENT "Writing the site index's service worker" VERBATIM)
  add_custom_target(site_offline ALL DEPENDS ${KIT_WEB_SITE}/sw.js)
endfunction()

# Programs that play Ogg files link the decoder's archive whole (platform/CMakeLists.txt); CMake
# knows no whole-archive link for this platform, and emscripten's linker takes the usual flags.
if(NOT CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
      "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()

# A page runs neither tests nor tools.
foreach(option KIT_BUILD_TESTS KIT_BUILD_BENCH KIT_BUILD_TOOLS KIT_FUZZ)
  set(${option} OFF)
endforeach()

# The backend. Its link options make the program a page's: the game's blocking loops sleep
# through Asyncify, the memory starts at 8 MB (Gridsiege's all) and grows by no more than is
# asked (Glyphraid's pictures take it to some 14 MB), and IndexedDB backs the saves. The page's
# file system is POSIX's, so files are opened and saved as on the desktop.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
add_kit_layer(kit_system SOURCES posix/files_posix.cpp posix/memory_posix.cpp)
add_kit_layer(kit_web PUBLIC kit_system
              SOURCES web/audio_web.cpp web/end_web.cpp web/gamepad_web.cpp web/keys_web.cpp
                      web/main_web.cpp web/resample_web.cpp web/screenshot_web.cpp web/storage_web.cpp
                      web/window_web.cpp)
target_link_options(kit_web INTERFACE -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sEXIT_RUNTIME=1
                    -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=8MB
                    -sMEMORY_GROWTH_GEOMETRIC_STEP=0 -sEXPORTED_RUNTIME_METHODS=FS -lidbfs.js)
add_library(kit ALIAS kit_web)

# The games' data files are packed into the page's data and appear as the folder /game, which
# the program runs in.
function(copy_data_beside target data_dir)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${data_dir}/*)
  target_link_options(${target} PRIVATE "SHELL:--preload-file ${data_dir}@/game")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${files})
endfunction()

set(KIT_PRODUCTS ${KIT_WEB_DIR}/site.cmake)
