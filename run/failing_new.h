// For tests: memory asked for with new, which the platform's heap does not
// see, made to run out. While armed, the calls of operator new are counted
// and call number failAt (1 for the first) throws std::bad_alloc, once.
#ifndef RUN_FAILING_NEW_H_
#define RUN_FAILING_NEW_H_

#include <atomic>
#include <cstdint>

struct FailingNew {
  static std::atomic<bool> armed;
  static std::atomic<int64_t> calls;   // while armed
  static std::atomic<int64_t> failAt;  // 0 never fails
  // A failed new can leave a block of the fake's heap unrecorded (its own
  // bookkeeping is what failed): blocks allocated between Begin and End
  // are not reported as leaks by the leak checker, where there is one.
  static void BeginIgnoringLeaks();
  static void EndIgnoringLeaks();
};

#endif  // RUN_FAILING_NEW_H_
