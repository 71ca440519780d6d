# The games as Windows programs, included by the top-level CMakeLists.txt in a Windows build:
#   - each game's .exe carries its icon (rendered by make_icons), its version (from
#     packaging/changelog) and its manifest (DPI awareness, UTF-8 code page, Windows 10/11);
#   - LICENSE.txt beside each .exe: the games' notice and the built-in font's licence;
#   - THIRD-PARTY-NOTICES.txt in each installer and zip: the libraries linked into the programs;
#   - the `installers` target (tools/windows/make-installers.sh) makes, in BUILD/installers/,
#     GAME-setup-VERSION.exe (NSIS, tools/windows/installer.nsi) and GAME-VERSION-portable.zip
#     for each game, both from one staged folder: the stripped .exe, its data and the licence;
#     the installer makes the game's replay files (.gsreplay, .grreplay) open with it, the zip
#     registers nothing;
#     with a certificate in KIT_SIGN_CERT the program, the installer and the uninstaller it
#     writes are signed (tools/windows/sign.sh).
include_guard(GLOBAL)
include(${CMAKE_SOURCE_DIR}/packaging/version.cmake)
include(${CMAKE_SOURCE_DIR}/tools/icons/icons.cmake)

set(WINDOWS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(WINDOWS_OUT ${CMAKE_BINARY_DIR}/windows)
set(WINDOWS_INSTALLERS ${CMAKE_BINARY_DIR}/installers)

# Windows version numbers have four parts: 1.2.3 gives 1,2,3,0.
string(REGEX MATCHALL "[0-9]+" version_parts "${TEXTGAMES_VERSION}")
list(APPEND version_parts 0 0 0 0)
list(SUBLIST version_parts 0 4 version_parts)
list(JOIN version_parts "," GAME_VERSION_COMMAS)
list(JOIN version_parts "." GAME_VERSION_DOTS)

# LICENSE.txt: the games' notice and the font's note from packaging/copyright.in, then the
# font's own notice and licence from the kit's FONT-LICENSE (from its licence line on; what comes
# before speaks of the source tree). Windows line ends, for any editor.
file(READ ${CMAKE_SOURCE_DIR}/packaging/copyright.in copyright)
if(NOT copyright MATCHES "\nCopyright: ([0-9]+) Textgames Studio\n")
  message(FATAL_ERROR "packaging/copyright.in: no year in the games' copyright line")
endif()
set(TEXTGAMES_YEAR ${CMAKE_MATCH_1})
# The text of the first field that starts with `head` and goes on: the rest of its line, then its
# indented lines (" ." stands for an empty one).
function(copyright_field head out)
  if(NOT copyright MATCHES "\n${head}([^\n]*\n( [^\n]*\n)+)")
    message(FATAL_ERROR "packaging/copyright.in: no field '${head}'")
  endif()
  string(REGEX REPLACE "(^|\n) \\.?" "\\1" text "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
copyright_field("License: LicenseRef-proprietary" notice)
copyright_field("Comment: " font_note)
file(READ ${CMAKE_SOURCE_DIR}/platform/core/FONT-LICENSE font_licence)
string(FIND "${font_licence}" "Terminus Font is licensed" licence_start)
string(SUBSTRING "${font_licence}" ${licence_start} -1 font_licence)
string(REGEX REPLACE "[ \t]+\n" "\n" licence
       "Gridsiege and Glyphraid\n\n${notice}\n${font_note}\n${font_licence}")
file(CONFIGURE OUTPUT ${WINDOWS_OUT}/LICENSE.txt CONTENT "${licence}" @ONLY NEWLINE_STYLE WIN32)
# The installer's licence box is narrower than the text's lines and would wrap each to a line
# and one word: there a line that runs on (50 characters or more, followed by text that is not a
# rule of dashes) is joined to the next, so that the box wraps whole paragraphs.
string(REPEAT "[^\n]" 49 run_on)
string(REGEX REPLACE "([^\n-]${run_on}[^\n]*)\n([^\n-])" "\\1 \\2" licence_page "${licence}")
file(CONFIGURE OUTPUT ${WINDOWS_OUT}/licence-page.txt CONTENT "${licence_page}" @ONLY
     NEWLINE_STYLE WIN32)

# THIRD-PARTY-NOTICES.txt: the notices of every library linked into the programs, from the
# linkers' maps (tools/licences/notices.cmake stops the build at a library with no notice).
set(NOTICES ${WINDOWS_OUT}/THIRD-PARTY-NOTICES.txt)
add_custom_command(OUTPUT ${NOTICES}
  COMMAND ${CMAKE_COMMAND} -DOUT=${NOTICES} -DSOURCES=${KIT_WINDOWS_DEPS}/src
          "-DMAPS=${WINDOWS_OUT}/gridsiege.map$<SEMICOLON>${WINDOWS_OUT}/glyphraid.map"
          -DOURS=${CMAKE_BINARY_DIR} -DDEPS=${KIT_WINDOWS_DEPS} -DCRLF=ON -P ${CMAKE_SOURCE_DIR}/tools/licences/notices.cmake
  DEPENDS gridsiege glyphraid ${CMAKE_SOURCE_DIR}/tools/licences/notices.cmake
  COMMENT "Writing the third-party notices" VERBATIM)
add_custom_target(windows_notices DEPENDS ${NOTICES})

find_program(MAKENSIS makensis)
if(MAKENSIS)
  add_custom_target(installers)
else()
  add_custom_target(installers
    COMMAND ${CMAKE_COMMAND} -E echo "makensis is missing: run tools/install-deps.sh windows"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# windows_game(GAME TITLE EXTENSION ART...): the resources and licence of GAME's program, and its
# installer and zip in the `installers` target. TITLE is the name players see, EXTENSION that of
# its replay files (without the dot).
function(windows_game game title extension)
  set(GAME ${game})
  set(GAME_TITLE ${title})
  set(GAME_ICO ${WINDOWS_OUT}/${game}.ico)
  set(GAME_MANIFEST ${WINDOWS_OUT}/${game}.manifest)
  add_custom_command(OUTPUT ${GAME_ICO}
    COMMAND make_icons --ico ${game} ${CMAKE_SOURCE_DIR}/${game}/data ${GAME_ICO}
    DEPENDS make_icons ${ARGN}
    COMMENT "Rendering the ${game} program icon" VERBATIM)
  configure_file(${WINDOWS_DIR}/game.manifest.in ${GAME_MANIFEST} @ONLY)
  configure_file(${WINDOWS_DIR}/game.rc.in ${WINDOWS_OUT}/${game}.rc @ONLY)
  target_sources(${game} PRIVATE ${WINDOWS_OUT}/${game}.rc)
  target_link_options(${game} PRIVATE -Wl,-Map=${WINDOWS_OUT}/${game}.map)
  set_source_files_properties(${WINDOWS_OUT}/${game}.rc PROPERTIES
    OBJECT_DEPENDS "${GAME_ICO};${GAME_MANIFEST}")
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${game}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${WINDOWS_OUT}/LICENSE.txt ${CMAKE_BINARY_DIR}/${game}/
    DEPENDS ${WINDOWS_OUT}/LICENSE.txt VERBATIM)
  # The game's target lives in another folder, which sees these files through a target.
  add_custom_target(${game}_windows_files
    DEPENDS ${GAME_ICO} ${CMAKE_BINARY_DIR}/${game}/LICENSE.txt)
  add_dependencies(${game} ${game}_windows_files)

  if(NOT MAKENSIS)
    return()
  endif()
  # The staged folder is the zip's one top folder, so that unpacking gives a folder named after
  # the game.
  set(stage ${WINDOWS_INSTALLERS}/stage/${title})
  set(setup ${WINDOWS_INSTALLERS}/${game}-setup-${TEXTGAMES_VERSION}.exe)
  set(zip ${WINDOWS_INSTALLERS}/${game}-${TEXTGAMES_VERSION}-portable.zip)
  file(GLOB_RECURSE data CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${game}/data/*)
  # The uninstaller deletes exactly these files, then their folders, deepest first.
  set(removal "Delete \"$INSTDIR\\${game}.exe\"\nDelete \"$INSTDIR\\LICENSE.txt\"\n")
  string(APPEND removal "Delete \"$INSTDIR\\THIRD-PARTY-NOTICES.txt\"\n")
  set(folders)
  foreach(file ${data})
    file(RELATIVE_PATH file ${CMAKE_SOURCE_DIR}/${game}/data ${file})
    get_filename_component(folder ${file} DIRECTORY)
    while(folder)
      list(APPEND folders ${folder})
      get_filename_component(folder ${folder} DIRECTORY)
    endwhile()
    string(REPLACE "/" "\\" file ${file})
    string(APPEND removal "Delete \"$INSTDIR\\${file}\"\n")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  list(SORT folders ORDER DESCENDING)
  foreach(folder ${folders})
    string(REPLACE "/" "\\" folder ${folder})
    string(APPEND removal "RMDir \"$INSTDIR\\${folder}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${WINDOWS_OUT}/${game}-uninstall.nsh CONTENT "${removal}")
  add_custom_command(OUTPUT ${setup} ${zip}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/${game}/data ${stage}
    COMMAND ${CMAKE_STRIP} -o ${stage}/${game}.exe $<TARGET_FILE:${game}>
    COMMAND ${WINDOWS_DIR}/sign.sh ${stage}/${game}.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${WINDOWS_OUT}/LICENSE.txt ${stage}/LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy ${NOTICES} ${stage}/THIRD-PARTY-NOTICES.txt
    COMMAND ${MAKENSIS} -V2 -INPUTCHARSET UTF8 -DGAME=${game} -DTITLE=${title}
            -DVERSION=${TEXTGAMES_VERSION} -DVERSION4=${GAME_VERSION_DOTS}
            -DYEAR=${TEXTGAMES_YEAR} -DEXTENSION=${extension} -DSTAGE=${stage} -DICON=${GAME_ICO} -DOUTFILE=${setup}
            -DUNINSTALL_LIST=${WINDOWS_OUT}/${game}-uninstall.nsh -DSIGN=${WINDOWS_DIR}/sign.sh
            -DLICENCE_PAGE=${WINDOWS_OUT}/licence-page.txt
            ${WINDOWS_DIR}/installer.nsi
    COMMAND ${CMAKE_COMMAND} -E chdir ${WINDOWS_INSTALLERS}/stage
            ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${title}
    DEPENDS ${game} ${data} ${GAME_ICO} ${WINDOWS_OUT}/LICENSE.txt ${WINDOWS_OUT}/licence-page.txt
            ${NOTICES} ${WINDOWS_DIR}/installer.nsi ${WINDOWS_DIR}/sign.sh
            ${WINDOWS_OUT}/${game}-uninstall.nsh
    COMMENT "Making the ${game} installer and portable zip" VERBATIM)
  add_custom_target(${game}_installers DEPENDS ${setup} ${zip})
  add_dependencies(installers ${game}_installers)
endfunction()

windows_game(gridsiege Gridsiege gsreplay
             ${CMAKE_SOURCE_DIR}/gridsiege/data/l.txt ${CMAKE_SOURCE_DIR}/gridsiege/data/c.txt)
windows_game(glyphraid Glyphraid grreplay ${CMAKE_SOURCE_DIR}/glyphraid/data/t/s)
