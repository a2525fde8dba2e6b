# The libraries that other programs build on (included from the top-level
# CMakeLists.txt before the folders that define them).
#
#   quorix_public_library(<target> <name> HEADERS <header>...
#                         [HEADERS_AS <header> <public name>...])
#
# gives the library <target> the name quorix::<name> (an alias here, the
# exported name of the installed package), the archive libquorix_<name>.a,
# and its public headers, given from the source root ("msgbase/records.h").
# HEADERS_AS takes pairs: a header whose public name is not its path in the
# source tree, because it moved to another folder after it was published
# ("video/screen_messages.h console/screen_messages.h"); such a header
# includes no other header by a relative path.
# A program that links quorix::<name> includes them as
# <quorix/msgbase/records.h>:
#   - installed, from include/quorix/<folder>/;
#   - in this build tree (add_subdirectory, FetchContent), through a
#     forwarding header per public header in quorix_include/quorix/<folder>/,
#     so that only the public headers are reachable there too, and on any
#     system (no symbolic link is needed).
# The public headers include each other by relative paths ("records.h",
# "../platform/platform.h"), so they need no other include folder.
set(QUORIX_FORWARD_INCLUDE_DIR ${PROJECT_BINARY_DIR}/quorix_include)

function(quorix_public_library target name)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS;HEADERS_AS")
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME quorix_${name})
  add_library(quorix::${name} ALIAS ${target})
  # The headers need C++17; the libraries themselves are built as C++20.
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${QUORIX_FORWARD_INCLUDE_DIR}>
                                                 $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set(pairs)
  foreach(header IN LISTS arg_HEADERS)
    list(APPEND pairs ${header} ${header})
  endforeach()
  list(LENGTH arg_HEADERS_AS count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "quorix_public_library(${target}): HEADERS_AS takes pairs <header> <public name>")
  endif()
  list(APPEND pairs ${arg_HEADERS_AS})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(index RANGE 0 ${last} 2)
    math(EXPR next "${index} + 1")
    list(GET pairs ${index} header)
    list(GET pairs ${next} public)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "quorix_public_library(${target}): no header ${header}")
    endif()
    set(QUORIX_FORWARDED_HEADER ${PROJECT_SOURCE_DIR}/${header})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/forwarding_header.h.in
                   ${QUORIX_FORWARD_INCLUDE_DIR}/quorix/${public} @ONLY)
    if(QUORIX_INSTALL)
      get_filename_component(folder ${public} DIRECTORY)
      get_filename_component(file ${public} NAME)
      install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorix/${folder}
              RENAME ${file} COMPONENT devel)
    endif()
  endforeach()
  if(QUORIX_INSTALL)
    install(TARGETS ${target} EXPORT quorixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel)
  endif()
endfunction()
