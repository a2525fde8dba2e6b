# Read by cpack for each package generator (CPACK_PROJECT_CONFIG_FILE, set in
# cmake/packaging.cmake). The Debian package's own files are added by the
# install script packaging/debian/debian_files.cmake.in, which acts only when
# told so here.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES "QUORIX_DEBIAN_PACKAGE=ON")
endif()
