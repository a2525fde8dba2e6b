// For the tests of the run on the fake platform: the program run with
// `args` (its name is put first), and its exit status, whether it returns
// or stops through the platform.
#ifndef TESTS_RUN_QUORIX_H_
#define TESTS_RUN_QUORIX_H_

#include <vector>

#include "platform/fake_platform.h"
#include "run/run_sequence.h"

inline int RunQuorix(std::vector<const char*> args) {
  args.insert(args.begin(), "quorix");
  try {
    return RunStatistics(static_cast<int>(args.size()), args.data());
  } catch (const ProgramExit& stop) {
    return stop.status;
  }
}

#endif  // TESTS_RUN_QUORIX_H_
