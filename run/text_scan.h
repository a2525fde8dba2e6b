// The text statistics of a run: what the counted headers' texts in
// MSGTXT.BBS say.
#ifndef RUN_TEXT_SCAN_H_
#define RUN_TEXT_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "msgbase/records.h"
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
  // the texts where it ends. No memory for the bytes ends the run with
  // "Error - Out of Memory at <13>" and status 2; a size or a read the
  // system refuses ends it with "Error - Could not read MSGTXT.BBS:
  // <reason>" and status 1.
  // REQUIRES: MessageBase open.
  TextScan();

  void Take(const uint8_t* header) override;
  // The same into `statistics` of its own (one board's of many), which holds
  // the header's figures once Finish was called.
  void TakeInto(const uint8_t* header, TextStatistics* statistics);
  // Counts every header taken so far. No memory ends the run as above.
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
    uint16_t start, count;       // its blocks
    char author[kNameFieldSize];  // as CopyFieldText gives it
    // Set with its summary: the author's length, folded text and its hash.
    size_t authorSize;
    size_t authorHash;
    char folded[kNameFieldSize];
  };
  // Its summary: the program's texts lie in its share's programs.
  struct Summarized {
    TextFigures figures;
    size_t programAt, programSize, versionSize;  // the version after the program
  };
  // The room of one worker's part of a batch, on cache lines of its own:
  // each worker writes to its share all the time.
  struct alignas(64) Share {
    MessageSummarizer summarizer;
    WorkText programs;  // the programs and versions of its headers, a run of equal ones once
    bool failed = false;
    char apart[64];  // keeps the next member off the last line written
  };
  static constexpr size_t kShares = Workers::kMost + 1;

  // Summarizes and counts the headers taken.
  void CountTaken();
  // Summarizes taken_[begin, end) into summarized_ with `share`'s room.
  void Summarize(size_t begin, size_t end, Share* share);
  // The blocks of the range that lie in the file.
  size_t BlocksHeld(uint32_t start, uint32_t count) const;

  WorkArray<uint8_t> bytes_;
  WorkArray<Taken> taken_;
  size_t takenBlocks_ = 0;  // the blocks of their texts that the file holds
  WorkArray<Summarized> summarized_;
  Share shares_[kShares];
  Workers workers_;
  TextStatistics statistics_;
};

#endif  // RUN_TEXT_SCAN_H_
