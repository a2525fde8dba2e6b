#include "stats/workers.h"

#include <atomic>
#include <system_error>
#include <utility>

namespace {

std::atomic<int64_t> threadsAsked{0};
std::atomic<int64_t> refusedFrom{0};  // 0: none refused

}  // namespace

bool StartThread(std::thread* thread, std::function<void()> body) {
  const int64_t asked = ++threadsAsked;
  const int64_t from = refusedFrom;
  if (from != 0 && asked >= from) return false;
  try {
    *thread = std::thread(std::move(body));
  } catch (const std::system_error&) {  // the system has no thread to give
    return false;
  }
  return true;
}

void RefuseThreadsFrom(int64_t k) { refusedFrom = k == 0 ? 0 : threadsAsked + k; }

void Workers::Start(int count) {
  for (int worker = 0; worker < count && worker < kMost; ++worker)
    if (!running(worker)) StartThread(&threads_[worker], [this, worker] { Serve(worker); });
}

void Workers::HandOff(int worker, std::function<void()> job) {
  if (running(worker)) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!stopping_) {
      queues_[worker].push_back(std::move(job));
      lock.unlock();
      // Outside the lock: the worker woken need not wait for it.
      handedOff_[worker].notify_one();
      return;
    }
  }
  job();
}

void Workers::WaitForBacklog(size_t backlog) {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] {  // REQUIRES: mutex_ held
    for (const auto& queue : queues_)
      if (queue.size() > backlog) return false;
    return true;
  });
}

void Workers::Serve(int worker) {
  std::deque<std::function<void()>>& queue = queues_[worker];
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    handedOff_[worker].wait(lock, [&] { return !queue.empty() || stopping_; });  // REQUIRES: mutex_ held
    if (queue.empty()) return;                                                   // stopping, and every job done
    std::function<void()>& job = queue.front();  // stays put while later jobs are pushed behind it
    lock.unlock();
    job();
    lock.lock();
    queue.pop_front();
    done_.notify_all();
  }
}

void Workers::StopSoon() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopping_ = true;
  for (std::condition_variable& handedOff : handedOff_) handedOff.notify_all();
}

void Workers::Stop() {
  bool any = false;
  for (const std::thread& thread : threads_) any = any || thread.joinable();
  if (!any) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    for (std::condition_variable& handedOff : handedOff_) handedOff.notify_all();
  }
  for (std::thread& thread : threads_)
    if (thread.joinable()) thread.join();
  stopping_ = false;  // no worker is left to read it
}
