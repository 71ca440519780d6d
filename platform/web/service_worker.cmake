# cmake -DGAME=... [-DFOLDER=...] -DSITE=... -DVERSION=... -DFILES=a,b,... -DTEMPLATE=sw.js.in
#       -P service_worker.cmake
# Writes SITE/FOLDER/sw.js (FOLDER is GAME unless given) from TEMPLATE: the worker caches FILES
# (relative to that folder) under a name made of GAME, VERSION and a hash of those files' contents,
# so that any change to them gives a new cache.
if(NOT DEFINED FOLDER)
  set(FOLDER ${GAME})
endif()
string(REPLACE "," ";" files "${FILES}")
set(sums "")
set(names "")
foreach(file ${files})
  set(path ${SITE}/${FOLDER}/${file})
  if(file STREQUAL "./")
    set(path ${SITE}/${FOLDER}/index.html)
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
configure_file(${TEMPLATE} ${SITE}/${FOLDER}/sw.js @ONLY)
