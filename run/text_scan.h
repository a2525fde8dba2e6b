// The text statistics of a run: what the counted headers' texts in
// MSGTXT.BBS say.
#ifndef RUN_TEXT_SCAN_H_
#define RUN_TEXT_SCAN_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "msgbase/records.h"
#include "platform/platform.h"
#include "run/header_scan.h"
#include "stats/message_lines.h"
#include "stats/text_statistics.h"
#include "stats/work_memory.h"
#include "stats/workers.h"

// Summarizes the texts of the headers the scan hands on, a batch at a time,
// on a few workers when the batch is large, and counts them in the order
// they came. Each summarizer reads the texts of its part of a batch in the
// order of their blocks, through a window of the file that it fills with
// large reads and slides forward: the memory is the windows, the batches in
// flight, and the distinct authors, programs and origins, whatever the
// number of headers or the size of the file.
class TextScan : public CountedHeaders {
 public:
  // Takes the size MSGTXT.BBS has now as the end of the texts (and no
  // further than the last block a header can name): a range a writer adds
  // later counts as an empty text, a file cut short since ends the texts
  // where it ends. The file's first window is read here, so that a file
  // that cannot be read at all stops the run before the scan. No memory
  // ends the run with "Error - Out of Memory at <13>" and status 2; a size
  // or a read the system refuses ends it with "Error - Could not read
  // MSGTXT.BBS: <reason>" and status 1 (a later read's failure once it is
  // found, at the latest when the texts are counted).
  // REQUIRES: MessageBase open.
  TextScan();
  ~TextScan();

  void Take(const uint8_t* header) override;
  // Hands the last headers off, to be summarized while the board's lists
  // are ranked.
  void HeadersRead() override;
  // The same into `statistics` of its own (one board's of many), which holds
  // the header's figures once Finish was called.
  void TakeInto(const uint8_t* header, TextStatistics* statistics);
  // Counts every header taken so far: no header may be taken after it. No
  // memory, or a read that failed, ends the run as above.
  void Finish();

  // The statistics of the headers given to Take, all of them counted.
  const TextStatistics& statistics() {
    Finish();
    return statistics_;
  }

 private:
  // A header taken and not yet counted.
  struct Taken {
    TextStatistics* into;
    uint16_t start, count;        // its blocks
    char author[kNameFieldSize];  // the header's field: its length byte, then its text
  };
  // Its summary, written by a worker apart from what the scan wrote: the
  // program's texts lie in its part's programs.
  struct Summarized {
    TextFigures figures;
    size_t authorHash;                  // of `folded`
    uint32_t programAt;                 // a batch's programs are far below 4 GiB
    uint32_t programSize, versionSize;  // the version after the program
    uint8_t authorSize;
    char folded[kNameFieldSize];   // the author's name with FoldByte
    uint8_t addressSize, netSize;  // of the address's text: WritePackedAddress
    char address[kAddressTextSize];
  };
  // A worker's part of a batch, on cache lines of its own: each worker
  // writes to its part all the time.
  struct alignas(64) Part {
    size_t begin = 0, end = 0;  // its headers
    WorkText programs;          // their programs and versions, a run of equal ones once
    bool failed = false;        // no memory was left
    bool readFailed = false;    // a read of the file failed, at `failedAt`
    uint64_t failedAt = 0;
    char apart[64];  // keeps the next member off the last line written
  };
  // A batch is summarized in as many parts as there are summarizers: two
  // sets of workers where the system has processors for them, else one.
  static constexpr size_t kParts = 2 * Workers::kMost;
  // Headers taken, then summarized on the workers and counted on the
  // counter's thread while the scan takes the next ones into the next
  // batch.
  struct Batch {
    WorkArray<Taken> taken;
    WorkArray<Summarized> summarized;
    size_t blocks = 0;  // the blocks of their texts that the file holds
    Part parts[kParts];
    bool handedOff = false;    // and not taken back yet; the scan's thread alone
    bool countFailed = false;  // no memory was left to count it
    bool readFailed = false;   // a part's read failed, at `failedAt`
    uint64_t failedAt = 0;
    size_t partsLeft = 0;  // to be summarized. GUARDED_BY(summarizedMutex_)
  };
  // One batch fills while the others are summarized and counted.
  static constexpr size_t kBatches = 10;
  // A summarizer and the window of the file it reads the texts through:
  // the file's bytes from `windowAt`, `windowSize` of them.
  struct alignas(64) Summarizer {
    MessageSummarizer summarizer;
    WorkArray<uint8_t> window;
    uint64_t windowAt = 0;
    size_t windowSize = 0;
    WorkArray<uint64_t> order;  // a part's headers by their first block
    char apart[64];
  };

  // Hands the filling batch off to be summarized and counted, and makes
  // the next one ready to fill once its last use is counted.
  void HandOffBatch();
  // Summarizes `part` of `batch` with `summarizer`, in the order of the
  // texts' first blocks.
  void Summarize(Batch* batch, Part* part, Summarizer* summarizer);
  // Gives the text of the blocks `start` to `start + count - 1` to
  // `summarizer`, its window slid forward to each block it does not hold.
  // False when no memory was left or a read failed (said in `part`).
  bool SummarizeText(uint16_t start, uint16_t count, Part* part, Summarizer* summarizer);
  // Counts the headers of `batch` in the order taken, once summarized; on
  // the counter's thread, or here when it has none.
  void Count(Batch* batch);
  // Takes `batch` back once counted, when the counter has no more than
  // `younger` batches handed off after it left: stops the run when memory
  // ran out or a read failed.
  void TakeBack(Batch* batch, size_t younger);
  // "Error - Out of Memory at <13>", status 2, once the workers are done.
  [[noreturn]] void StopOutOfMemory();
  // The read's stop for a read at `at` that failed on a worker: the file is
  // read there again for the system's reason, once the workers are done.
  [[noreturn]] void StopOnFailedRead(uint64_t at);
  // Waits for every worker's jobs.
  void WaitForTheWorkers();
  // The blocks of the range that lie in the part of the file asked for.
  size_t BlocksHeld(uint32_t start, uint32_t count) const;
  // Starts the threads of the summarizers not running yet.
  void StartSummarizers();
  // Waits until the counter's thread has started them, when it does: until
  // then no other thread touches those workers.
  void AwaitThreads();

  SharedFile* file_ = nullptr;
  uint64_t size_ = 0;      // the bytes of the file taken as its texts
  bool finished_ = false;  // Finish counted every header
  Batch batches_[kBatches];
  size_t filling_ = 0;              // the batch that takes the headers
  Summarizer summarizers_[kParts];  // part i's
  Summarizer here_;                 // the scan's thread's, for a small batch
  size_t parts_ = Workers::kMost;   // the parts of a shared batch
  std::mutex summarizedMutex_;
  std::condition_variable partSummarized_;  // a part summarized, or the summarizers started
  bool startingThreads_ = false;            // the counter starts them. GUARDED_BY(summarizedMutex_)
  TextStatistics statistics_;
  Workers counter_;  // counts the batches, one after another
  // The summarizers, part i on worker i % Workers::kMost of set i /
  // Workers::kMost. The last members: their jobs end before any other goes.
  Workers workers_[kParts / Workers::kMost];
};

#endif  // RUN_TEXT_SCAN_H_
