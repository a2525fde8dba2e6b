// The boards' reports of an --all run on their way to their places.
//
// Each board's report is written whole on the run's thread. Its commit (the
// last bytes written, then the file held beside the old one, as
// Platform::HoldReports has it) follows on a thread of its own while the
// next board is counted: the system's work of taking a report's bytes costs
// about as much as counting the board. The reports held are put in place in
// batches on another thread while later boards are counted
// (Platform::CommitHeldSoFar). Each batch is one sync, its renames and one
// sync of the folder, and the old files it replaced are let go on workers of
// its own, since on some disks freeing a file's space waits for the device.
// What is still held when the boards are done goes with the index, in the
// run's last commit. Where the platform cannot commit reports aside, or no
// thread is given, each commit is made as it is handed, and every report is
// put in place in the last commit.
#ifndef RUN_BOARD_COMMITS_H_
#define RUN_BOARD_COMMITS_H_

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "stats/workers.h"

// A report file whose Commit is only noted, for the caller to commit it
// later: WriteBoardReport writes through it, then the file goes to
// BoardCommits::Hand.
class CommitLater : public OutputFile {
 public:
  // REQUIRES: `file` and `asked` outlive this.
  CommitLater(OutputFile* file, bool* asked) : file_(file), asked_(asked) {}
  void Write(const char* bytes, size_t size) override { file_->Write(bytes, size); }
  bool Commit() override {
    *asked_ = true;
    return true;
  }

 private:
  OutputFile* file_;
  bool* asked_;
};

class BoardCommits {
 public:
  // For a run that holds its reports (Platform::HoldReports), `boards` of
  // them. REQUIRES: no other thread commits reports meanwhile.
  explicit BoardCommits(size_t boards);
  BoardCommits(const BoardCommits&) = delete;
  BoardCommits& operator=(const BoardCommits&) = delete;
  ~BoardCommits() { Stop(nullptr); }

  // Commits `file`, its report written whole, on the thread or here.
  // REQUIRES: Wait since the Hand before.
  void Hand(std::unique_ptr<OutputFile> file);
  // Waits for the commit handed last. False when it failed, the reason then
  // LastReportError's; true when it was made, or when none was handed since
  // the last Wait. Throws the std::bad_alloc of the commit, if any.
  bool Wait();
  // Waits for the commit handed and the batch being put in place, then ends
  // the threads; the reports held after that batch stay held. Adds the
  // failures of every batch (Platform::HeldFailure) to `*failures`, and
  // none again after the first call. False when memory ran out in a batch,
  // which then was the last. The last batch's old reports may still be
  // being let go: the last commit waits for them once it has synced
  // (WaitForLettingGo, as its whenSynced).
  bool Stop(std::vector<Platform::HeldFailure>* failures);
  void WaitForLettingGo();
  // After the last commit: lets go of the old reports it replaced on the
  // workers of the batches, those of `more` (if any) and here.
  void LetGoReplaced(Workers* more);

 private:
  // Below this many reports held, no batch is put in place: each costs a
  // sync of the disk.
  static constexpr size_t kBatch = 32;

  void Commit(std::unique_ptr<OutputFile> file);  // on the commits' thread, or here
  void ServeCommits();
  void ServeBatches();

  // The commits' thread and Wait each look for the other's news a while
  // before they sleep: a board takes about as long as a commit, and being
  // woken would take about as long again. Counts of the commits handed and
  // of those done.
  std::atomic<uint64_t> handedCount_{0};
  std::atomic<uint64_t> doneCount_{0};
  std::atomic<bool> stopSeen_{false};  // stopping_, for the commits' thread's look

  std::mutex mutex_;
  std::condition_variable changed_;  // any of the fields below
  std::unique_ptr<OutputFile> handed_;
  bool committing_ = false;  // handed_ taken and not committed yet
  bool committed_ = true;    // the last commit's outcome
  std::exception_ptr commitError_;
  size_t held_ = 0;           // commits made
  size_t placed_ = 0;         // of them, those made when the last batch began
  size_t writing_ = 0;        // and those made when the last were started to the disk
  bool batchFailed_ = false;  // ran out of memory
  std::vector<Platform::HeldFailure> batchFailures_;
  bool stopping_ = false;

  Workers freeing_[2];  // where the old reports are let go
  std::thread commits_;
  std::thread batches_;
};

#endif  // RUN_BOARD_COMMITS_H_
