# quellmar_library(<target> SOURCES <files...> [DEPENDS <targets...>]
#   [PRIVATE_DEPENDS <targets...>])
# Makes one static library of our own code with the project's warnings;
# a folder that has no sources yet becomes an interface library.
# PRIVATE_DEPENDS are used by the sources only, never by the headers.
function(quellmar_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
    quellmar_warnings(${target})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

function(quellmar_warnings target)
  # Designated initializers may leave defaulted members out. g++ is the
  # project's compiler; clang, which builds only the fuzz targets, warns of
  # more, and those stay warnings. Warnings stop the build only where asked
  # (the dev and asan presets, so CI): at -O3 g++ 12 reports false ones, and
  # a user's build of another type must not stop at them.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(QUELLMAR_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Werror>)
  endif()
endfunction()

# The .cpp files below a folder, optionally limited to or excluding
# paths that match a regular expression.
function(quellmar_sources out folder)
  cmake_parse_arguments(ARG "" "INCLUDE;EXCLUDE" "" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(ARG_INCLUDE)
    list(FILTER found INCLUDE REGEX "${ARG_INCLUDE}")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
