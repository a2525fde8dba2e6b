#include "stats/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Told to stop soon, the workers still run every job handed to them before,
// each in order; a job handed off after it runs on the calling thread, and
// the end of the object joins the threads.
TEST(Workers, StoppingSoonFinishesTheJobsHandedOffBefore) {
  std::vector<int> done[Workers::kMost];
  std::thread::id ranOn;
  {
    Workers workers;
    workers.Start();
    for (int job = 0; job < 100; ++job)
      for (int w = 0; w < Workers::kMost; ++w) workers.HandOff(w, [&done, w, job] { done[w].push_back(job); });
    workers.StopSoon();
    workers.HandOff(0, [&ranOn] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
  }
  for (const std::vector<int>& jobs : done) {
    ASSERT_EQ(100u, jobs.size());
    for (int job = 0; job < 100; ++job) EXPECT_EQ(job, jobs[job]);
  }
}

}  // namespace
