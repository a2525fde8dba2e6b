# Included by the top-level CMakeLists.txt when QUORIX_FUZZ is ON, before any
# library is defined: every library of the build gets libFuzzer's coverage
# instrumentation and AddressSanitizer with UndefinedBehaviorSanitizer, so the
# fuzzer sees the edges of the run's own code. The fuzz targets in this folder
# add -fsanitize=fuzzer at link time.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUORIX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
