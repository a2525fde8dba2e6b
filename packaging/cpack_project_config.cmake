# Read by cpack for each package generator (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging.cmake). The Debian packages' own files are added by the
# install script packaging/debian/debian_files.cmake.in, which acts only when
# told so here.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES "QUORIX_DEBIAN_PACKAGE=ON")
  # The summary is already the first line of each package's description;
  # cpack would put this one in front of both.
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
endif()
