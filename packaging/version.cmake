# The release being built, from the top entry of packaging/changelog: TEXTGAMES_VERSION (1.2.3),
# TEXTGAMES_DEBIAN_REVISION and TEXTGAMES_MAINTAINER ("Name <address>").
# Once per folder, not once per build: a folder's variables are not seen by its parent, so the
# top level, which names the packages and installers, reads the changelog for itself although
# platform/ has read it first.
include_guard(DIRECTORY)
# A new entry configures the build again.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_LIST_DIR}/changelog)

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_top LIMIT_COUNT 1)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^[a-z0-9.+-]+ \\(([0-9][A-Za-z0-9.+~]*)-([A-Za-z0-9.+~]+)\\)")
  message(FATAL_ERROR "packaging/changelog: no version in its first line: ${changelog_top}")
endif()
set(TEXTGAMES_VERSION ${CMAKE_MATCH_1})
set(TEXTGAMES_DEBIAN_REVISION ${CMAKE_MATCH_2})
if(NOT changelog_trailer MATCHES "^ -- (.+ <[^>]+>)  ")
  message(FATAL_ERROR "packaging/changelog: no maintainer line in the first entry")
endif()
set(TEXTGAMES_MAINTAINER ${CMAKE_MATCH_1})
