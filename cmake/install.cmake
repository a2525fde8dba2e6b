# What `cmake --install <build> --prefix P` puts under P (the libraries and
# their headers are installed by cmake/public_library.cmake):
#   bin/quorix                              component program
#   share/man/man1/quorix.1                 component manual
#   share/doc/quorix/README.md, LICENSE     component docs
#   share/doc/quorix/docs/                  component docs
#   include/quorix/<folder>/*.h             component devel
#   lib/libquorix_<name>.a                  component devel
#   lib/cmake/quorix/quorix*.cmake          component devel: find_package(quorix)
#   lib/pkgconfig/quorix.pc                 component devel: pkg-config quorix
# cpack -G DEB makes one package of program, manual and docs (quorix) and
# one of devel (libquorix-dev); see cmake/packaging.cmake.
# A Windows build puts the program, README.txt, LICENSE.txt and the manual
# as text (quorix.txt) in P itself, with CR LF line ends, as a ZIP of them
# is unpacked and read there.
include(CMakePackageConfigHelpers)

if(WIN32)
  set(QUORIX_INSTALL_BINDIR .)
  set(QUORIX_INSTALL_DOCDIR .)
else()
  set(QUORIX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(QUORIX_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS quorix RUNTIME DESTINATION ${QUORIX_INSTALL_BINDIR} COMPONENT program)

if(WIN32)
  # Rendered and converted at build time by man/CMakeLists.txt.
  install(FILES ${QUORIX_WINDOWS_TEXT_FILES} DESTINATION ${QUORIX_INSTALL_DOCDIR} COMPONENT docs)
else()
  install(FILES ${QUORIX_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT manual)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${QUORIX_INSTALL_DOCDIR}
          COMPONENT docs)
  # The pages the README links to: the formats, the library, building,
  # benchmarks and fuzzing, with the sample pages and screenshots.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${QUORIX_INSTALL_DOCDIR}/docs COMPONENT docs)
endif()

# The CMake package: find_package(quorix) gives quorix::platform,
# quorix::text, quorix::msgbase, quorix::console and quorix::screen.
set(QUORIX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/quorix)
install(EXPORT quorixTargets NAMESPACE quorix:: DESTINATION ${QUORIX_CMAKE_DIR} COMPONENT devel)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorixConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/package/quorixConfig.cmake
                              INSTALL_DESTINATION ${QUORIX_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/quorixConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/quorixConfig.cmake ${PROJECT_BINARY_DIR}/package/quorixConfigVersion.cmake
        DESTINATION ${QUORIX_CMAKE_DIR} COMPONENT devel)

# The pkg-config file. Its prefix is found from where the file lies, so the
# installed tree may be moved (cmake --install --prefix, a package).
file(RELATIVE_PATH QUORIX_PC_TO_PREFIX /P/${CMAKE_INSTALL_LIBDIR}/pkgconfig /P)
string(REGEX REPLACE "/$" "" QUORIX_PC_TO_PREFIX "${QUORIX_PC_TO_PREFIX}")
# The archives in link order: each before the ones it needs.
set(QUORIX_PC_LIBS "-lquorix_screen -lquorix_console -lquorix_msgbase -lquorix_text -lquorix_platform")
if(WIN32)
  string(APPEND QUORIX_PC_LIBS " -lshell32")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quorix.pc.in ${PROJECT_BINARY_DIR}/package/quorix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/quorix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT devel)

# Only in the Debian packages (packaging/cpack_project_config.cmake sets
# QUORIX_DEBIAN_PACKAGE for cpack -G DEB): the manual page compressed, the
# machine-readable copyright in place of LICENSE, and the Debian changelog,
# compressed; libquorix-dev gets the copyright and changelog too. Each step
# runs after the other rules of its component.
if(NOT WIN32)
  find_program(QUORIX_GZIP gzip)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${PROJECT_BINARY_DIR}/package/changelog.Debian
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/debian_files.cmake.in
                 ${PROJECT_BINARY_DIR}/package/debian_files.cmake @ONLY)
  foreach(part manual docs devel)
    install(CODE "set(quorixDebianPart ${part})" SCRIPT ${PROJECT_BINARY_DIR}/package/debian_files.cmake
            COMPONENT ${part})
  endforeach()
endif()
