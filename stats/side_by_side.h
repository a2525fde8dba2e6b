// Three tasks that share nothing, run side by side on threads of their own
// where there is enough work to pay for the threads.
#ifndef STATS_SIDE_BY_SIDE_H_
#define STATS_SIDE_BY_SIDE_H_

#include <system_error>
#include <thread>

// Runs the three tasks, the last two on threads of their own when
// `sideBySide` and the system gives threads; each task that gets no thread
// runs on this one. Returns when all three are done.
template <typename First, typename Second, typename Third>
void RunSideBySide(bool sideBySide, First&& first, Second&& second, Third&& third) {
  std::thread others[2];
  if (sideBySide) {
    try {
      others[0] = std::thread(second);
      others[1] = std::thread(third);
    } catch (const std::system_error&) {  // no thread to be had: the rest here
    }
  }
  first();
  if (!others[0].joinable()) second();
  if (!others[1].joinable()) third();
  for (std::thread& other : others)
    if (other.joinable()) other.join();
}

#endif  // STATS_SIDE_BY_SIDE_H_
