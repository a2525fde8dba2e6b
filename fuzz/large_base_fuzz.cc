// libFuzzer target: the whole statistics run on a large base that the input
// describes in a few bytes (see large_base.h), so that fuzzing reaches the
// count of thousands of headers on threads of their own, every format and
// every option. A broken check is printed and traps, so libFuzzer keeps the
// input as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/large_base_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken = CheckLargeBaseRun(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "large base check failed: %s\n", broken.c_str());
    __builtin_trap();
  }
  return 0;
}
