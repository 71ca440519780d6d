# cmake -DOUT=FILE -DSOURCES=DIR [-DMAPS=MAP;...] [-DARCHIVES=NAME;...] [-DLIBRARIES=ID;...]
#       [-DOURS=DIR] [-DDEPS=DIR] [-DCRLF=ON] -P tools/licences/notices.cmake
# Writes the third-party notices of a build: for each library linked into the programs, its name,
# its version and the copyright and licence text of the Debian package it comes from, then the
# full texts of the common licences those refer to. Nothing is downloaded: the texts are
# debian/copyright of the Debian source packages the build compiled (unpacked in SOURCES by
# tools/lib/debian-source.sh) and /usr/share/doc/PACKAGE/copyright of the installed toolchain.
#   MAPS       the linker's map files of the programs: every archive a program took code from
#              must be one of the known libraries below, a system DLL's import library or one of
#              the build's own (under OURS, the folder the linker ran in, but not under DEPS,
#              where others' libraries are built), or the notices are not written and the build
#              stops
#   ARCHIVES   archives linked where there is no map (the web's), by the name between "lib" and
#              ".a": each must be one of the known libraries
#   LIBRARIES  libraries in the programs that no archive shows (the web's runtime: emscripten)
#   CRLF       Windows line ends
cmake_minimum_required(VERSION 3.20)

# The archives of each library: the name after "lib" and before ".a".
set(archives_sdl2 SDL2)
set(archives_libogg ogg)
set(archives_libvorbis vorbis vorbisfile vorbisenc)
set(archives_mingw-w64 mingw32 mingwex msvcrt moldname mingwthrd winpthread pthread uuid)
set(archives_gcc gcc gcc_eh stdc++ supc++ ssp)
set(archives_zlib z)
set(libraries sdl2 libogg libvorbis mingw-w64 gcc zlib emscripten)
# Import libraries of Windows' own DLLs: nothing of them is in the program.
set(system_archives kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version advapi32 setupapi
    shell32 dinput8 shcore ntdll ucrtbase comdlg32 comctl32 dwmapi dxguid hid)

# name, then where the version and the text come from: a Debian source package in SOURCES
# (source:NAME) or an installed package (package:NAME).
set(about_sdl2 "SDL2 (Simple DirectMedia Layer)" source:libsdl2)
set(about_libogg "libogg" source:libogg)
set(about_libvorbis "libvorbis (libvorbis, libvorbisfile, libvorbisenc)" source:libvorbis)
set(about_mingw-w64 "MinGW-w64 runtime (C runtime, winpthreads)" package:mingw-w64-common)
set(about_gcc "GCC runtime libraries (libgcc, libstdc++), GCC Runtime Library Exception"
    package:gcc-mingw-w64-base)
set(about_zlib "zlib" package:libz-mingw-w64-dev)
set(about_emscripten "Emscripten runtime (its C and C++ libraries and JavaScript support code)"
    package:emscripten)

# The library an archive belongs to, "" when none.
function(library_of short out)
  set(${out} "" PARENT_SCOPE)
  foreach(library ${libraries})
    if(short IN_LIST archives_${library})
      set(${out} ${library} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

set(linked ${LIBRARIES})
set(unknown)
foreach(map ${MAPS})
  file(STRINGS ${map} lines REGEX "^[^ (]+\\.a\\(")
  foreach(line ${lines})
    string(REGEX REPLACE "\\(.*" "" archive "${line}")
    if(NOT IS_ABSOLUTE "${archive}")
      set(archive "${OURS}/${archive}")  # the linker ran in the build folder
    endif()
    get_filename_component(archive_name "${archive}" NAME)
    string(REGEX REPLACE "^lib(.*)\\.a$" "\\1" short "${archive_name}")
    library_of(${short} found)
    if(NOT found AND short IN_LIST system_archives)
      continue()
    endif()
    # The build's own archives, but not a library built for it from others' sources.
    if(NOT found AND OURS AND archive MATCHES "^${OURS}/" AND
       NOT (DEPS AND archive MATCHES "^${DEPS}/"))
      continue()
    endif()
    if(found)
      list(APPEND linked ${found})
    else()
      list(APPEND unknown "${archive}")
    endif()
  endforeach()
endforeach()
foreach(short ${ARCHIVES})
  library_of(${short} found)
  if(found)
    list(APPEND linked ${found})
  else()
    list(APPEND unknown "lib${short}.a")
  endif()
endforeach()
if(unknown)
  list(REMOVE_DUPLICATES unknown)
  list(JOIN unknown "\n  " unknown)
  message(FATAL_ERROR "linked into the programs with no third-party notice "
                      "(tools/licences/notices.cmake):\n  ${unknown}")
endif()
list(REMOVE_DUPLICATES linked)
# In a fixed order, the libraries the games call first.
set(ordered)
foreach(library ${libraries})
  if(library IN_LIST linked)
    list(APPEND ordered ${library})
  endif()
endforeach()

set(rule "------------------------------------------------------------------------------")
set(text "Third-party software in Gridsiege and Glyphraid\n\n")
string(APPEND text "The programs contain the libraries below. Each is named with its version and "
                   "followed by the\ncopyright and licence statement of the Debian package "
                   "it was built from; the full texts\nof the common licences these refer to "
                   "follow at the end.\n")
set(common)
foreach(library ${ordered})
  list(GET about_${library} 0 name)
  list(GET about_${library} 1 origin)
  string(REGEX MATCH "^([a-z]+):(.*)$" _ "${origin}")
  set(kind ${CMAKE_MATCH_1})
  set(package ${CMAKE_MATCH_2})
  if(kind STREQUAL "source")
    file(GLOB dsc "${SOURCES}/${package}_*.dsc")
    file(GLOB copyright "${SOURCES}/${package}-*/debian/copyright")
    if(NOT dsc OR NOT copyright)
      message(FATAL_ERROR "no Debian source of ${package} in ${SOURCES}")
    endif()
    list(GET dsc 0 dsc)
    list(GET copyright 0 copyright)
    file(STRINGS ${dsc} version REGEX "^Version: ")
    string(REGEX REPLACE "^Version: " "" version "${version}")
    set(from "Debian source package ${package} ${version}")
  else()
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
                    OUTPUT_VARIABLE version RESULT_VARIABLE failed ERROR_QUIET)
    set(copyright /usr/share/doc/${package}/copyright)
    if(failed OR NOT EXISTS ${copyright})
      message(FATAL_ERROR "the Debian package ${package} is not installed")
    endif()
    set(from "Debian package ${package} ${version}")
  endif()
  # The upstream version: the Debian one without its epoch, revision and repack mark.
  string(REGEX REPLACE "^[0-9]+:" "" upstream "${version}")
  string(REGEX REPLACE "[-+~].*$" "" upstream "${upstream}")
  file(READ ${copyright} statement)
  string(APPEND text "\n${rule}\n${name}\nversion ${upstream}, from the ${from}\n${rule}\n\n"
         "${statement}")
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]" named
         "${statement}")
  list(APPEND common ${named})
endforeach()

# The common licences once each, by the file they are (GPL is GPL-3).
set(texts)
foreach(path ${common})
  if(EXISTS ${path})
    file(REAL_PATH ${path} path)
    list(APPEND texts ${path})
  endif()
endforeach()
list(REMOVE_DUPLICATES texts)
list(SORT texts)
foreach(path ${texts})
  get_filename_component(licence ${path} NAME)
  file(READ ${path} licence_text)
  string(APPEND text "\n${rule}\nThe licence ${licence} (${path} above)\n${rule}\n\n"
         "${licence_text}")
endforeach()

if(CRLF)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE ${OUT}.new "${text}")
file(RENAME ${OUT}.new ${OUT})
