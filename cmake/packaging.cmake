# The packages, made by CPack from the install rules (cmake/install.cmake):
#   cpack -G DEB  in a Linux build: quorix_<version>_<architecture>.deb with
#                 everything that cmake --install installs, the program and
#                 the libraries stripped, the manual page and the changelog
#                 compressed, and /usr/share/doc/quorix/copyright;
#   cpack -G ZIP  in the Windows cross build: quorix-<version>-win64.zip with
#                 quorix.exe (stripped), README.txt, LICENSE.txt and the
#                 manual as text, quorix.txt.
# .ci/package builds and checks the Debian package.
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
it during the run.

The package also holds the static libraries of quorix with their headers,
CMake package and pkg-config file: record access to the base files, text
helpers, console utilities and a text-mode screen library.]])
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
  set(CPACK_DEBIAN_PACKAGE_NAME quorix)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # quorix_<version>_<architecture>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORIX_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends: from dpkg-shlibdeps
  if(QUORIX_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORIX_HOMEPAGE}")
  endif()
endif()

include(CPack)
