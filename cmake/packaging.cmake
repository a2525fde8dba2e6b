# The packages, made by CPack from the install rules (cmake/install.cmake):
#   cpack -G DEB  in a Linux build: two Debian packages from the one build,
#                 each from its install components, as Debian splits a
#                 program from its library:
#                   quorix_<version>_<architecture>.deb: the program
#                   (stripped), the manual page (compressed), README.md,
#                   /usr/share/doc/quorix/copyright and the changelog;
#                   libquorix-dev_<version>_<architecture>.deb: the headers,
#                   the static libraries, the CMake package and quorix.pc,
#                   with a copyright and changelog of its own;
#   cpack -G ZIP  in the Windows cross build: quorix-<version>-win64.zip with
#                 quorix.exe (stripped), README.txt, LICENSE.txt and the
#                 manual as text, quorix.txt.
# .ci/package builds and checks both.
if(CMAKE_VERSION VERSION_LESS 3.21)
  message(STATUS "The packages need CMake 3.21 or later (CPACK_CUSTOM_INSTALL_VARIABLES); cpack is not set up")
  return()
endif()

set(QUORIX_HOMEPAGE "" CACHE STRING "Home page named by the Debian package (none when empty)")

set(CPACK_PACKAGE_NAME quorix)
set(CPACK_PACKAGE_VENDOR "the Quorix developers")
set(CPACK_PACKAGE_CONTACT "${QUORIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "subject and name statistics of a Hudson message base")
# One paragraph a line; cpack puts each line as a line of the description.
set(CPACK_PACKAGE_DESCRIPTION [[
quorix reads the five files of a Hudson message base (MSGHDR.BBS and the
others) in the directory it is run in and writes a report on one board: how
often each subject, each author and each recipient occurs, most frequent
first, as a code page 437 text report or as CSV, JSON or HTML, or an
overview of every board. It only reads the base, so the BBS may go on using
it during the run.]])
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack_project_config.cmake")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The program and its texts only, in one folder.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL program docs)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)  # quorix-<version>-win64/ in the ZIP
else()
  set(CPACK_GENERATOR DEB)
  # One package for each group of install components.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_COMPONENTS_ALL program manual docs devel)
  foreach(component program manual docs)
    string(TOUPPER ${component} upper)
    set(CPACK_COMPONENT_${upper}_GROUP quorix)
  endforeach()
  set(CPACK_COMPONENT_DEVEL_GROUP dev)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIX_MAINTAINER}")
  if(QUORIX_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORIX_HOMEPAGE}")
  endif()
  # Each package has its own summary, the first line of its description
  # (packaging/cpack_project_config.cmake keeps cpack from putting
  # CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of both).
  set(CPACK_DEBIAN_QUORIX_PACKAGE_NAME quorix)
  set(CPACK_DEBIAN_QUORIX_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_QUORIX_PACKAGE_SHLIBDEPS ON)  # Depends: from dpkg-shlibdeps
  set(CPACK_DEBIAN_QUORIX_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  # The library for building other programs. Its archives are static, so it
  # needs no quorix package at run time, only the C++ library's headers and
  # archives to build and link with: those of the g++ that built it, or any
  # (libstdc++-dev is the virtual package each libstdc++-<n>-dev provides).
  set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquorix-dev)
  set(CPACK_DEBIAN_DEV_PACKAGE_SOURCE quorix)
  set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    string(REGEX MATCH "^[0-9]+" QUORIX_GCC_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
    set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libstdc++-${QUORIX_GCC_MAJOR}-dev | libstdc++-dev")
  endif()
  set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS quorix)
  set(CPACK_DEBIAN_DEV_DESCRIPTION [[
static libraries and headers of quorix, for Hudson message bases
The static libraries of quorix with their C++ headers, a CMake package
(find_package(quorix)) and a pkg-config file (quorix.pc): record access to
the five files of a Hudson message base, text helpers for its length-prefixed
texts and code page 437, console utilities (calibrated delays, date numbers,
file-name checks) and a text-mode screen library (screen access, saving and
restoring the screen, boxes, message boxes).

The quorix package holds the statistics program built on them.]])
endif()

include(CPack)
