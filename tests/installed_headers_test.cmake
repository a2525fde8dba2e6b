# The library as another program sees it once installed (the test
# installed_headers_stand_alone in tests/CMakeLists.txt):
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch folder> -DCXX=<compiler> -P installed_headers_test.cmake
# installs the devel component into PREFIX, checks that exactly the public
# headers are there, and compiles each of them alone, and all of them
# together, as C++17 with nothing but PREFIX/include on the include path.
set(expected
    quorix/console/date_number.h
    quorix/console/delay.h
    quorix/console/file_checks.h
    quorix/console/screen_messages.h
    quorix/msgbase/message_base.h
    quorix/msgbase/record_access.h
    quorix/msgbase/records.h
    quorix/platform/platform.h
    quorix/platform/text_stream.h
    quorix/text/code_page_437.h
    quorix/text/text_helpers.h
    quorix/video/boxes.h
    quorix/video/screen.h
    quorix/video/screen_stack.h)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} --component devel
                OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD_DIR} --component devel failed: ${result}")
endif()

file(GLOB_RECURSE installed RELATIVE ${PREFIX}/include ${PREFIX}/include/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed "${installed}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "Installed headers:\n  ${installed}\nexpected:\n  ${expected}")
endif()

set(sources)
set(all)
foreach(header IN LISTS expected)
  string(MAKE_C_IDENTIFIER ${header} name)
  file(WRITE ${PREFIX}/check/${name}.cc "#include <${header}>\n")
  list(APPEND sources ${PREFIX}/check/${name}.cc)
  string(APPEND all "#include <${header}>\n")
endforeach()
file(WRITE ${PREFIX}/check/all_headers.cc "${all}")
list(APPEND sources ${PREFIX}/check/all_headers.cc)
execute_process(COMMAND ${CXX} -std=c++17 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I${PREFIX}/include ${sources}
                WORKING_DIRECTORY ${PREFIX}/check RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "An installed header does not compile on its own with -I${PREFIX}/include")
endif()
list(LENGTH expected count)
message(STATUS "${PREFIX}/include: the ${count} public headers compile on their own and together")
