// The scan over every header of MSGHDR.BBS, in batches, feeding the
// subjects, authors and recipients of one board to the tally lists.
#ifndef RUN_HEADER_SCAN_H_
#define RUN_HEADER_SCAN_H_

#include <cstddef>
#include <cstdint>

#include "msgbase/records.h"

constexpr size_t kHeaderBatchRecords = 250;

// Reads MSGHDR.BBS through MessageBase from its first record to the last
// whole one it holds when the scan starts, printing one progress frame per
// batch that brought a record. Hands the texts of every header whose board
// byte equals `board` to StartTallies (the first) or TallySubject,
// TallyAuthor and TallyRecipient. Returns the number of header records
// read, whatever their board. A file cut short during the scan ends it
// where the file ends. A read that fails ends the program with "Error -
// Could not read MSGHDR.BBS: <reason>" and status 1, after the whole
// records it did bring were counted.
// REQUIRES: MessageBase open; the tally lists empty.
uint64_t ScanHeaders(uint8_t board);

#endif  // RUN_HEADER_SCAN_H_
