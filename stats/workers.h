// Work on other threads: the program's one way to start a thread, and a few
// workers that run the jobs handed off to them, each in order.
//
// While workers run, no job may write to the console, call the platform
// other than for workspace through TakeWorkspace and GiveBackWorkspace
// (stats/work_memory.h, which ask for one piece at a time), to let go of
// its part of the replaced reports (Platform::LetGoReplacedReports, which
// takes no memory) or to read a file with SharedFile::ReadAt (which
// several threads may call at once), or allocate a node: nodes are
// allocated on the calling thread only, in the order of the walk, which
// decides which marker a refused allocation prints. A job touches only what
// its own list owns, or what the thread that handed it off leaves alone
// until the job is done.
#ifndef STATS_WORKERS_H_
#define STATS_WORKERS_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// From how many items (headers, texts or nodes) a step's work is shared out
// among workers: below it, threads cost more than they save.
constexpr size_t kParallelFrom = 4096;

// Starts `body` on a new thread into `thread`. False when the system gives
// no thread, or a test refuses it; `thread` is then left alone.
bool StartThread(std::thread* thread, std::function<void()> body);
// For tests: StartThread refuses every call from the k-th after this one
// on (k = 1: every call); 0 refuses none.
void RefuseThreadsFrom(int64_t k);

class Workers {
 public:
  static constexpr int kMost = 3;

  Workers() = default;
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;
  ~Workers() { Stop(); }

  // Starts workers 0 to `count` - 1 that are not running yet; a worker
  // that gets no thread stays stopped, and the jobs handed to it run on the
  // calling thread.
  void Start(int count = kMost);
  bool running(int worker) const { return threads_[worker].joinable(); }
  // Hands `job` off to worker `worker`, to run after the jobs handed to it
  // before; runs it here and now when that worker is not running.
  void HandOff(int worker, std::function<void()> job);
  // Waits until no worker has more than `backlog` jobs not done.
  void WaitForBacklog(size_t backlog);
  void WaitForAll() { WaitForBacklog(0); }
  // Runs `first` here and job i of `rest` on worker i + 1, all of them in
  // parallel when `shared`, else one after another here; returns when all
  // are done.
  template <typename First, typename... Rest>
  void RunAll(bool shared, First&& first, Rest&&... rest) {
    static_assert(sizeof...(Rest) < kMost, "a job a worker");
    if (!shared) {
      first();
      (rest(), ...);
      return;
    }
    Start();
    int worker = 1;
    (HandOff(worker++, std::forward<Rest>(rest)), ...);
    first();
    WaitForAll();
  }
  // Waits for every job, then ends the workers.
  void Stop();
  // Lets the workers end once the jobs handed to them are done, without
  // waiting for them: Stop, or the end of this object, then only joins
  // them. A job handed off after it runs on the calling thread.
  void StopSoon();

 private:
  // A worker's thread: runs its jobs until stopping_.
  void Serve(int worker);

  std::thread threads_[kMost];  // the calling thread's alone
  std::mutex mutex_;            // guards queues_ and stopping_
  // By worker: a job was handed off to it, or stopping_ set. One each, so
  // that a hand-off wakes only the worker it is for.
  std::condition_variable handedOff_[kMost];
  std::condition_variable done_;  // a worker finished a job
  // By worker, its jobs not done yet, the one running first. GUARDED_BY(mutex_)
  std::deque<std::function<void()>> queues_[kMost];
  bool stopping_ = false;  // GUARDED_BY(mutex_)
};

#endif  // STATS_WORKERS_H_
