# cmake -DGAME=... -DSITE=... -DVERSION=... -DFILES=a,b,... -DTEMPLATE=sw.js.in -P service_worker.cmake
# Writes SITE/GAME/sw.js from TEMPLATE: the worker caches FILES (relative to SITE/GAME) under a
# name made of VERSION and a hash of those files' contents, so that any change to them gives a
# new cache.
string(REPLACE "," ";" files "${FILES}")
set(sums "")
set(names "")
foreach(file ${files})
  set(path ${SITE}/${GAME}/${file})
  if(file STREQUAL "./")
    set(path ${SITE}/${GAME}/index.html)
  endif()
  file(SHA256 ${path} sum)
  string(APPEND sums "${sum} ${file}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 hash "${sums}")
string(SUBSTRING ${hash} 0 12 hash)
set(VERSION ${VERSION}-${hash})
list(JOIN names ", " FILES)
set(FILES "[${FILES}]")
configure_file(${TEMPLATE} ${SITE}/${GAME}/sw.js @ONLY)
