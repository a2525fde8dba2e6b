#include "run/board_commits.h"

#include <chrono>
#include <initializer_list>
#include <new>
#include <thread>
#include <utility>

BoardCommits::BoardCommits(size_t boards) {
  if (boards < 2 || !GetPlatform().CommitsHeldReportsAside()) return;
  if (!StartThread(&commits_, [this] { ServeCommits(); })) return;
  if (boards <= kBatch) return;
  for (Workers& pool : freeing_) pool.Start();
  StartThread(&batches_, [this] { ServeBatches(); });
}

void BoardCommits::Hand(std::unique_ptr<OutputFile> file) {
  if (!commits_.joinable()) {
    Commit(std::move(file));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    handed_ = std::move(file);
  }
  handedCount_.fetch_add(1, std::memory_order_release);
  changed_.notify_all();
}

namespace {

// Yields until `ready`, for at most about `spin` microseconds.
template <typename Ready>
void SpinFor(int spin, Ready ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spin);
  while (!ready() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

constexpr int kSpin = 100;  // microseconds: a few boards' time

// Lets go of the replaced reports in parts, one for each worker of the
// pools given (null ones left out). With `here`, one more part is let go
// here and this waits for all; else the pools go on alone. On some disks
// each file's space waits for the device, and several at once take less
// time.
void LetGoOn(std::initializer_list<Workers*> pools, bool here) {
  size_t parts = here ? 1 : 0;
  for (Workers* pool : pools) parts += pool != nullptr ? Workers::kMost : 0;
  size_t part = 0;
  for (Workers* pool : pools) {
    if (pool == nullptr) continue;
    for (int worker = 0; worker < Workers::kMost; ++worker, ++part)
      pool->HandOff(worker, [part, parts] { GetPlatform().LetGoReplacedReports(part, parts); });
  }
  if (!here) return;
  GetPlatform().LetGoReplacedReports(part, parts);
  for (Workers* pool : pools)
    if (pool != nullptr) pool->WaitForAll();
}

}  // namespace

bool BoardCommits::Wait() {
  if (commits_.joinable())
    SpinFor(kSpin, [this] {
      return doneCount_.load(std::memory_order_acquire) == handedCount_.load(std::memory_order_relaxed);
    });
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return handed_ == nullptr && !committing_; });
  const bool committed = std::exchange(committed_, true);
  if (std::exception_ptr error = std::exchange(commitError_, nullptr)) std::rethrow_exception(error);
  return committed;
}

void BoardCommits::WaitForLettingGo() {
  for (Workers& pool : freeing_) pool.WaitForAll();
}

void BoardCommits::LetGoReplaced(Workers* more) {
  // Pools without threads would take their parts here, one after another.
  auto running = [](Workers* pool) { return pool != nullptr && pool->running(0) ? pool : nullptr; };
  LetGoOn({running(&freeing_[0]), running(&freeing_[1]), running(more)}, true);
}

void BoardCommits::Commit(std::unique_ptr<OutputFile> file) {
  bool committed = false;
  std::exception_ptr error;
  try {
    committed = file->Commit();
  } catch (const std::bad_alloc&) {
    error = std::current_exception();
  }
  file.reset();  // a report not committed is removed here
  {
    std::lock_guard<std::mutex> lock(mutex_);
    committed_ = committed;
    commitError_ = error;
    committing_ = false;
    ++held_;
  }
  doneCount_.fetch_add(1, std::memory_order_release);
  changed_.notify_all();
}

void BoardCommits::ServeCommits() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (handed_ == nullptr && !stopping_) {
      const uint64_t taken = handedCount_.load(std::memory_order_relaxed);
      lock.unlock();
      SpinFor(kSpin, [this, taken] {
        return handedCount_.load(std::memory_order_acquire) != taken || stopSeen_.load(std::memory_order_relaxed);
      });
      lock.lock();
    }
    changed_.wait(lock, [this] { return handed_ != nullptr || stopping_; });
    if (handed_ == nullptr) return;
    std::unique_ptr<OutputFile> file = std::move(handed_);
    committing_ = true;
    lock.unlock();
    Commit(std::move(file));
    lock.lock();
  }
}

void BoardCommits::ServeBatches() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return held_ > writing_ || stopping_; });
    if (stopping_) return;
    // A batch once enough reports are held; meanwhile each report held is
    // started on its way to the disk, here rather than on the commits'
    // thread, where the system may keep it waiting for the device.
    const bool batch = held_ - placed_ >= kBatch;
    writing_ = held_;
    if (batch) placed_ = held_;
    lock.unlock();
    std::vector<Platform::HeldFailure> failures;
    bool failed = false;
    try {
      if (batch) {
        // The batch before's old reports are let go while this one is
        // synced: both wait for the device.
        failures = GetPlatform().CommitHeldSoFar([this] { WaitForLettingGo(); });
        LetGoOn({&freeing_[0], &freeing_[1]}, false);
      } else {
        GetPlatform().WriteHeldReports();
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    lock.lock();
    try {
      batchFailures_.insert(batchFailures_.end(), failures.begin(), failures.end());
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    if (failed) {
      batchFailed_ = true;  // no more batches: the rest waits for the last commit
      return;
    }
  }
}

bool BoardCommits::Stop(std::vector<Platform::HeldFailure>* failures) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  stopSeen_.store(true, std::memory_order_relaxed);
  changed_.notify_all();
  if (commits_.joinable()) commits_.join();
  if (batches_.joinable()) batches_.join();
  std::vector<Platform::HeldFailure> batched = std::exchange(batchFailures_, {});
  if (failures != nullptr) failures->insert(failures->end(), batched.begin(), batched.end());
  return !std::exchange(batchFailed_, false);
}
