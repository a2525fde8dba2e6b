# The libraries that other programs build on (included from the top-level
# CMakeLists.txt before the folders that define them).
#
#   quorix_public_library(<target> <name> HEADERS <header>...)
#
# gives the library <target> the name quorix::<name> (an alias here, the
# exported name of the installed package), the archive libquorix_<name>.a,
# and its public headers, given from the source root ("msgbase/records.h").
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
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS")
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name} OUTPUT_NAME quorix_${name})
  add_library(quorix::${name} ALIAS ${target})
  # The headers need C++17; the libraries themselves are built as C++20.
  target_compile_features(${target} PUBLIC cxx_std_17)
  target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${QUORIX_FORWARD_INCLUDE_DIR}>
                                                 $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  foreach(header IN LISTS arg_HEADERS)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "quorix_public_library(${target}): no header ${header}")
    endif()
    set(QUORIX_FORWARDED_HEADER ${PROJECT_SOURCE_DIR}/${header})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/forwarding_header.h.in
                   ${QUORIX_FORWARD_INCLUDE_DIR}/quorix/${header} @ONLY)
    if(QUORIX_INSTALL)
      get_filename_component(folder ${header} DIRECTORY)
      install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorix/${folder}
              COMPONENT devel)
    endif()
  endforeach()
  if(QUORIX_INSTALL)
    install(TARGETS ${target} EXPORT quorixTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT devel)
  endif()
endfunction()
