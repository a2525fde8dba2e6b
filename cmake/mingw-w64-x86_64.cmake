# Cross build for 64-bit Windows with Debian's mingw-w64 compilers
# (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs link libgcc, libstdc++ and winpthread statically, so quorix.exe
# needs nothing beyond a plain Windows. When wine is installed the test
# programs run under it (see cmake/cross_testing.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORIX_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model gives std::thread and std::mutex; its winpthread is
# linked in statically below.
find_program(CMAKE_C_COMPILER NAMES ${QUORIX_MINGW_TRIPLET}-gcc-posix ${QUORIX_MINGW_TRIPLET}-gcc)
find_program(CMAKE_CXX_COMPILER NAMES ${QUORIX_MINGW_TRIPLET}-g++-posix ${QUORIX_MINGW_TRIPLET}-g++)
find_program(CMAKE_RC_COMPILER NAMES ${QUORIX_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUORIX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
