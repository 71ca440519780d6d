# add_kit_layer(NAME SOURCES file... [PUBLIC lib...] [PRIVATE lib...]): one layer of a backend (a
# system's files, SDL's resampler, the SDL glue, a whole backend), its sources named under
# platform/. It is compiled once, into the static library NAME_archive, and programs and other
# layers link it through NAME, whole: the core calls into its backend, and a linker takes from an
# archive only what the objects before it ask for, so a backend's objects that only the core asks
# for would be left out.
include_guard(GLOBAL)
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH KIT_PLATFORM_DIR)

function(add_kit_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  list(TRANSFORM arg_SOURCES PREPEND ${KIT_PLATFORM_DIR}/)
  add_library(${name}_archive STATIC ${arg_SOURCES})
  target_link_libraries(${name}_archive PUBLIC kit_core ${arg_PUBLIC}
                        PRIVATE kit_internal ${arg_PRIVATE})
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_archive>")
endfunction()
