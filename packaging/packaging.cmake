# Installing the games as Linux games, and their Debian packages. Included at the end of the
# top-level CMakeLists.txt:
#
#   cmake --install BUILD --prefix /usr [--strip]   lays both games out under /usr
#   cpack --config BUILD/CPackConfig.cmake          makes gridsiege_*.deb and glyphraid_*.deb
#
# Each game is one install component and one package (component = package name):
#   lib/games/GAME/GAME        the program, with its data files beside it (the kit reads them
#                              from the folder of the real executable)
#   games/GAME                 launcher on the PATH: a relative symlink to the program
#   share/applications/ID.desktop, share/metainfo/ID.metainfo.xml, share/icons/hicolor/NxN/apps/
#   share/mime/packages/GAME.xml, the type of the game's replay files (.gsreplay, .grreplay),
#                              which the desktop file says the game opens
#   share/man/man6/GAME.6.gz, share/doc/GAME/copyright, share/doc/GAME/changelog.Debian.gz
#
# The version, the Debian revision and the maintainer come from the top entry of
# packaging/changelog: for a new release add an entry there, and a <release> to both
# packaging/*.metainfo.xml.
include_guard(GLOBAL)

set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

include(${PACKAGING_DIR}/version.cmake)

# Installed files are 0644, programs and folders 0755, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(packaging_file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# --- files made at build time ---------------------------------------------------------------

include(${CMAKE_SOURCE_DIR}/tools/icons/icons.cmake)
find_program(PACKAGING_GZIP gzip REQUIRED)

# The copyright file: the font's licence text is taken from the kit's FONT-LICENSE, from its
# licence heading on, in the copyright format's indented form (" ." for an empty line).
file(READ ${CMAKE_SOURCE_DIR}/platform/core/FONT-LICENSE font_licence)
string(FIND "${font_licence}" "-----" licence_start)
string(SUBSTRING "${font_licence}" ${licence_start} -1 font_licence)
string(REGEX REPLACE "[ \t]+\n" "\n" font_licence "${font_licence}")
string(REGEX REPLACE "\n+$" "" font_licence "${font_licence}")
string(REPLACE "\n" "\n " font_licence " ${font_licence}")
string(REGEX REPLACE "\n \n" "\n .\n" font_licence "${font_licence}")
string(REGEX REPLACE "\n \n" "\n .\n" FONT_LICENSE_TEXT "${font_licence}")
configure_file(${PACKAGING_DIR}/copyright.in ${PACKAGING_OUT}/copyright @ONLY)

# gzip -9n: the best compression and no name or time stamp, as Debian wants for man pages and
# changelogs (the same bytes from every build).
function(packaging_gzip source output)
  get_filename_component(plain ${output} NAME_WLE)
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${folder}/${plain}
    COMMAND ${PACKAGING_GZIP} -9nf ${folder}/${plain}
    DEPENDS ${source} VERBATIM)
endfunction()

packaging_gzip(${PACKAGING_DIR}/changelog ${PACKAGING_OUT}/changelog.Debian.gz)

set(icon_sizes 16 24 32 48 64 128 256)

# Everything an install needs: the programs and the files made here (tools/make-packages.sh
# builds just this target).
add_custom_target(package_files)

# One game: its component (also its package name) and its desktop / AppStream id.
function(package_game game id art_files)
  set(home lib/games/${game})

  install(TARGETS ${game} RUNTIME DESTINATION ${home} COMPONENT ${game})
  # A stripped install also drops the compiler's notes, as Debian's own packaging does.
  if(CMAKE_STRIP)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${home}/${game}\")
      endif()" COMPONENT ${game})
  endif()
  # The data folder's contents go beside the program; a highscore is never installed.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/${game}/data/ DESTINATION ${home} COMPONENT ${game}
          FILE_PERMISSIONS ${packaging_file_permissions}
          PATTERN ".HS" EXCLUDE PATTERN ".HS.*" EXCLUDE)

  # The kit resolves /proc/self/exe, so a symlink on the PATH is launcher enough.
  file(MAKE_DIRECTORY ${PACKAGING_OUT}/${game})
  file(CREATE_LINK ../lib/games/${game}/${game} ${PACKAGING_OUT}/${game}/${game} SYMBOLIC)
  install(FILES ${PACKAGING_OUT}/${game}/${game} DESTINATION games COMPONENT ${game})

  install(FILES ${PACKAGING_DIR}/${id}.desktop DESTINATION share/applications
          PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})
  install(FILES ${PACKAGING_DIR}/${id}.metainfo.xml DESTINATION share/metainfo
          PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})
  # No maintainer script for it: shared-mime-info's dpkg trigger on this folder rebuilds the
  # database as the package is installed or removed.
  install(FILES ${PACKAGING_DIR}/${game}.mime.xml DESTINATION share/mime/packages
          RENAME ${game}.xml PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})

  # Icons: rendered from the game's art by tools/icons at every build that changes the art.
  set(icons ${CMAKE_BINARY_DIR}/icons/${game})
  set(outputs)
  foreach(size ${icon_sizes})
    list(APPEND outputs ${icons}/${size}x${size}/apps/${id}.png)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND make_icons ${game} ${CMAKE_SOURCE_DIR}/${game}/data ${icons} ${id}
    DEPENDS make_icons ${art_files}
    COMMENT "Rendering the ${game} icons" VERBATIM)
  add_custom_target(${game}_icons ALL DEPENDS ${outputs})
  install(DIRECTORY ${icons}/ DESTINATION share/icons/hicolor
          FILE_PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})

  packaging_gzip(${PACKAGING_DIR}/${game}.6 ${PACKAGING_OUT}/${game}/${game}.6.gz)
  set_property(GLOBAL APPEND PROPERTY packaging_docs ${PACKAGING_OUT}/${game}/${game}.6.gz)
  install(FILES ${PACKAGING_OUT}/${game}/${game}.6.gz DESTINATION share/man/man6
          PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})
  install(FILES ${PACKAGING_OUT}/copyright ${PACKAGING_OUT}/changelog.Debian.gz
          DESTINATION share/doc/${game} PERMISSIONS ${packaging_file_permissions}
          COMPONENT ${game})
  # Lintian's notes that do not apply to this package, each with the reason.
  install(FILES ${PACKAGING_DIR}/lintian/${game} DESTINATION share/lintian/overrides
          PERMISSIONS ${packaging_file_permissions} COMPONENT ${game})

  add_dependencies(package_files ${game} ${game}_icons)
endfunction()

package_game(gridsiege studio.textgames.Gridsiege
             "${CMAKE_SOURCE_DIR}/gridsiege/data/l.txt;${CMAKE_SOURCE_DIR}/gridsiege/data/c.txt")
package_game(glyphraid studio.textgames.Glyphraid "${CMAKE_SOURCE_DIR}/glyphraid/data/t/s")

# One target for the compressed documents, so that no two targets run the same command.
get_property(docs GLOBAL PROPERTY packaging_docs)
add_custom_target(package_docs ALL DEPENDS ${docs} ${PACKAGING_OUT}/changelog.Debian.gz)
add_dependencies(package_files package_docs)

# --- Debian packages --------------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME textgames)
set(CPACK_PACKAGE_VENDOR "Textgames Studio")
set(CPACK_PACKAGE_CONTACT "${TEXTGAMES_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${TEXTGAMES_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL gridsiege glyphraid)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TEXTGAMES_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SOURCE textgames)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_GRIDSIEGE_PACKAGE_NAME gridsiege)
set(CPACK_DEBIAN_GRIDSIEGE_DESCRIPTION "arcade shooter on a grid of text characters
Gridsiege is an arcade shooter drawn entirely with text characters: the
window is a grid of 63 x 38 coloured, self-fading character cells. A gun on
the bottom edge fires volleys from five weapon slots into waves of monsters
made of character art.

Shots knock holes in a monster, and later shots pass through them. Killed
monsters sometimes drop letters to catch: ammunition, life, shield, dash or
a new weapon. Every wave cleared brings a harder one.")

set(CPACK_DEBIAN_GLYPHRAID_PACKAGE_NAME glyphraid)
set(CPACK_DEBIAN_GLYPHRAID_DESCRIPTION "vertical shooter drawn with character art
Glyphraid is a vertical shooter whose ship, enemies, shots and explosions are
character art. Twelve enemies fall in fixed lanes over a cross-fading star
field, faster as the score rises.

Shoot the green enemies and the cyan ones; the magenta ones cannot be hit,
hitting a yellow one costs points, and touching any enemy ends the game. The
best score is kept.")
set(CPACK_DEBIAN_GLYPHRAID_PACKAGE_CONTROL_EXTRA ${PACKAGING_DIR}/glyphraid/prerm)

# The package_source target, should anyone run it: the sources without build folders.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/" "/fuzz-out/")

include(CPack)
