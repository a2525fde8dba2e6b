# The JSON header library for the report formats and their tests: the
# header-only nlohmann JSON library (Debian's nlohmann-json3-dev); nothing of it is linked.
if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json 3 CONFIG QUIET)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  # A cross build searches only the target's root, which has no such header.
  # The build machine's copy is header-only and fits any target, but its
  # include folder holds every other library of the build machine too: only
  # nlohmann/ is linked into a folder of the build tree, and that folder is
  # the one the compiler gets.
  find_path(QUORIX_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH
            DOC "folder holding nlohmann/json.hpp (Debian package nlohmann-json3-dev)")
  if(NOT QUORIX_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found: apt-get install nlohmann-json3-dev")
  endif()
  set(quorixJsonInclude ${CMAKE_BINARY_DIR}/nlohmann_json/include)
  file(MAKE_DIRECTORY ${quorixJsonInclude})
  if(NOT EXISTS ${quorixJsonInclude}/nlohmann/json.hpp)
    file(CREATE_LINK ${QUORIX_NLOHMANN_JSON_INCLUDE}/nlohmann ${quorixJsonInclude}/nlohmann SYMBOLIC COPY_ON_ERROR)
  endif()
  add_library(quorix_nlohmann_json INTERFACE)
  target_include_directories(quorix_nlohmann_json SYSTEM INTERFACE ${quorixJsonInclude})
  add_library(nlohmann_json::nlohmann_json ALIAS quorix_nlohmann_json)
endif()

