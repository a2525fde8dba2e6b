# Testing a cross build (included from the top-level CMakeLists.txt when
# CMAKE_CROSSCOMPILING): GoogleTest is built from Debian's source package for
# the target, and CTest runs the target's programs through an emulator, wine
# for a Windows build.

set(QUORIX_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources to build for the target (Debian package googletest)")
if(NOT EXISTS ${QUORIX_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${QUORIX_GTEST_SOURCE}: apt-get install googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${QUORIX_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# The names that find_package(GTest) gives a native build.
add_library(GTest::gtest ALIAS gtest)
add_library(GTest::gtest_main ALIAS gtest_main)
add_library(GTest::gmock ALIAS gmock)
add_library(GTest::gmock_main ALIAS gmock_main)

if(WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(QUORIX_WINE NAMES wine wine64)
  if(QUORIX_WINE)
    # wine keeps its own Windows installation (the prefix) in the build tree,
    # prints none of its diagnostics, needs no display and skips the .NET and
    # HTML engines it would otherwise offer to install.
    set(QUORIX_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "wine prefix of the test runs")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        ${CMAKE_COMMAND} -E env WINEPREFIX=${QUORIX_WINEPREFIX} WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= DISPLAY= ${QUORIX_WINE})
    if(NOT EXISTS ${QUORIX_WINEPREFIX}/system.reg)
      message(STATUS "Creating the wine prefix ${QUORIX_WINEPREFIX}")
      execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot -i
                      RESULT_VARIABLE winebootResult OUTPUT_QUIET ERROR_QUIET)
      if(NOT winebootResult EQUAL 0)
        message(WARNING "wineboot -i failed (${winebootResult}); the tests may not run")
      endif()
    endif()
  else()
    message(WARNING "wine not found: the Windows tests are built but CTest cannot run them")
  endif()
endif()

# Listing the tests of a program means running it, which under an emulator is
# slow; list them when CTest starts rather than after every link.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
