// The text statistics of a run: what the counted headers' texts in
// MSGTXT.BBS say.
#ifndef RUN_TEXT_SCAN_H_
#define RUN_TEXT_SCAN_H_

#include <cstdint>
#include <string>

#include "run/header_scan.h"
#include "stats/message_lines.h"
#include "stats/text_statistics.h"
#include "stats/work_memory.h"

// Reads MSGTXT.BBS into working memory when made, then summarizes the text
// of each header the scan hands on as it comes: the memory is the file's
// bytes and the distinct authors, programs and origins, whatever the number
// of headers.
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
  // The same into `statistics` of its own (one board's of many).
  void TakeInto(const uint8_t* header, TextStatistics* statistics);

  const TextStatistics& statistics() const { return statistics_; }

 private:
  WorkArray<uint8_t> bytes_;
  TextStatistics statistics_;
  MessageSummarizer summarizer_;  // read in place, its room kept between headers
  MessageSummary summary_;
};

#endif  // RUN_TEXT_SCAN_H_
