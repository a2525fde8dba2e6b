// libFuzzer target: the whole statistics run on a fuzzed MSGHDR.BBS, with
// the board and the board name argument taken from the first two bytes (see
// statistics_run_check.h). A broken check is printed and traps, so libFuzzer
// keeps the input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/statistics_run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken = CheckStatisticsRun(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "statistics run check failed: %s\n", broken.c_str());
    __builtin_trap();
  }
  return 0;
}
