// The text statistics of a run: what the counted headers' texts in
// MSGTXT.BBS say, read once after the header scan.
#ifndef RUN_TEXT_SCAN_H_
#define RUN_TEXT_SCAN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "run/header_scan.h"
#include "stats/first_seen.h"
#include "stats/text_statistics.h"
#include "stats/work_memory.h"

// Kept for each counted header as ScanHeaders hands it on: the author (as
// a number) and the block range of its text, eight bytes a header.
class TextScan : public CountedHeaders {
 public:
  // Takes the size MSGTXT.BBS has now: the texts are read up to it, and a
  // range a writer adds after it counts as an empty text. A size the system
  // cannot tell ends the run as a read error does (see Count).
  // REQUIRES: MessageBase open.
  TextScan();

  void Take(const uint8_t* header) override;

  // Reads MSGTXT.BBS from its start up to the last block a counted header
  // needs (within the size taken), in large reads into working memory, then
  // adds each counted header's summary to *statistics in the order taken.
  // No memory for it ends the run with "Error - Out of Memory at <13>" and
  // status 2; a read that fails ends it with "Error - Could not read
  // MSGTXT.BBS: <reason>" and status 1. Nothing is added before either.
  void Count(TextStatistics* statistics);

 private:
  struct Message {
    uint32_t author;  // into authors_
    uint16_t start;
    uint16_t blocks;
  };
  void ReadFile(WorkArray<uint8_t>* bytes) const;

  uint64_t size_ = 0;
  uint64_t end_ = 0;  // the bytes up to the end of the last block needed
  WorkArray<Message> messages_;
  FirstSeenRows authorIds_;           // by the whole name, A to Z folded
  std::vector<std::string> authors_;  // the first spelling of each
  bool outOfMemory_ = false;
};

#endif  // RUN_TEXT_SCAN_H_
