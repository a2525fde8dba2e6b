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

// Reads MSGTXT.BBS into working memory when made, then summarizes the texts
// of the headers the scan hands on a batch at a time, on a few workers when
// the batch is large, and counts them in the order they came: the memory is
// the file's bytes, a batch, and the distinct authors, programs and origins,
// whatever the number of headers.
class TextScan : public CountedHeaders {
 public:
  // Reads MSGTXT.BBS front to back, in large reads, up to the size it has
  // now (and no further than the last block a header can name): a range a
  // writer adds later counts as an empty text, a file cut short since ends
  // the texts where it ends. A large file is read on a thread of its own
  // past its first read, while the headers are scanned; a text is
  // summarized once the bytes it needs are in. No memory for the bytes ends
  // the run with "Error - Out of Memory at <13>" and status 2; a size or a
  // read the system refuses ends it with "Error - Could not read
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
  // Counts every header taken so far, and gives the file's bytes back: no
  // header may be taken after it. No memory ends the run as above.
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
    char apart[64];             // keeps the next member off the last line written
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
    size_t partsLeft = 0;      // to be summarized. GUARDED_BY(summarizedMutex_)
  };
  // One batch fills, one is summarized, one counted.
  static constexpr size_t kBatches = 6;
  struct alignas(64) Summarizer {
    MessageSummarizer summarizer;
    char apart[64];
  };

  // Hands the filling batch off to be summarized and counted, and makes
  // the next one ready to fill once its last use is counted.
  void HandOffBatch();
  // Summarizes `part` of `batch` with `summarizer`.
  void Summarize(Batch* batch, Part* part, MessageSummarizer* summarizer);
  // Counts the headers of `batch` in the order taken, once summarized; on
  // the counter's thread, or here when it has none.
  void Count(Batch* batch);
  // Takes `batch` back once counted, when the counter has no more than
  // `younger` batches handed off after it left: stops the run when memory
  // ran out.
  void TakeBack(Batch* batch, size_t younger);
  // "Error - Out of Memory at <13>", status 2, once the workers are done.
  [[noreturn]] void StopOutOfMemory();
  // The blocks of the range that lie in the part of the file asked for.
  size_t BlocksHeld(uint32_t start, uint32_t count) const;
  // Starts the threads of the summarizers and the counter not running yet.
  void StartSummarizers();
  // Waits until the reader has started them, when it does: until then no
  // other thread touches those workers.
  void AwaitThreads();
  // The reader's job: the rest of the file after the first read.
  void ReadRest(SharedFile* file);
  // Waits until the bytes below `end` are read or the read is over, and
  // returns the bytes read by then; any thread.
  size_t BytesReadUpTo(size_t end);
  // Once the reader is done, the run stops as a refused read does when
  // one of its reads failed.
  void StopIfTheReadFailed();

  WorkArray<uint8_t> bytes_;
  size_t wanted_ = 0;      // the bytes asked of the file
  bool finished_ = false;  // Finish counted every header
  // The read's progress, when the reader has it. GUARDED_BY(readMutex_)
  struct Progress {
    size_t read = 0;      // bytes_ holds the file's bytes below it
    bool over = false;    // no more bytes come
    bool failed = false;  // a read failed; the file's LastError tells why
    // The fewest bytes that one who waits for them wants; SIZE_MAX when
    // none waits.
    size_t lowestWanted = SIZE_MAX;
  };
  bool reading_ = false;          // the reader reads the rest of the file
  bool startingThreads_ = false;  // the reader starts them first. GUARDED_BY(readMutex_)
  std::mutex readMutex_;
  std::condition_variable readProgress_;
  Progress progress_;
  SharedFile* file_ = nullptr;
  Batch batches_[kBatches];
  size_t filling_ = 0;              // the batch that takes the headers
  Summarizer summarizers_[kParts];  // part i's
  size_t parts_ = Workers::kMost;   // the parts of a shared batch
  Summarizer here_;                 // the scan's thread's, for a small batch
  std::mutex summarizedMutex_;
  std::condition_variable partSummarized_;
  TextStatistics statistics_;
  Workers reader_;   // its job ends before the bytes go
  Workers counter_;  // counts the batches, one after another
  // The summarizers, part i on worker i % Workers::kMost of set i /
  // Workers::kMost. The last members: their jobs end before any other goes.
  Workers workers_[kParts / Workers::kMost];
};

#endif  // RUN_TEXT_SCAN_H_
