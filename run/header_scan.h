// The scan over every header of MSGHDR.BBS, in batches, feeding the
// subjects, authors and recipients of one board to the tally lists.
#ifndef RUN_HEADER_SCAN_H_
#define RUN_HEADER_SCAN_H_

#include <cstddef>
#include <cstdint>

#include "msgbase/records.h"
#include "run/options.h"

class TallyRider;  // stats/board_tally.h

constexpr size_t kHeaderBatchRecords = 250;

// Copies a header's length-prefixed field of `fieldSize` bytes as a C
// string. A length byte above the field's capacity, which only a damaged
// base holds, is read as the capacity, so the copy stays within the field.
void CopyFieldText(const uint8_t* field, size_t fieldSize, char* text);

// What else takes the headers a scan counts: the figures of the optional
// sections, which read more of a header than its three texts.
class CountedHeaders {
 public:
  virtual ~CountedHeaders() = default;
  // One counted header, as the 187 bytes of its record, in the base's order.
  virtual void Take(const uint8_t* header) = 0;
  // After the last header of the scan, before the board's lists are ranked.
  virtual void HeadersRead() {}
};

// Reads MSGHDR.BBS through MessageBase from its first record to the last
// whole one it holds when the scan starts, printing one progress frame per
// batch that brought a record. Counts the texts of every header whose board
// byte equals `board` on the tally lists, as TallySubject, TallyAuthor and
// TallyRecipient would one header after another (see BoardTally). Returns
// the number of header records
// read, whatever their board. A file cut short during the scan ends it
// where the file ends. A read that fails ends the program with "Error -
// Could not read MSGHDR.BBS: <reason>" and status 1, after the whole
// records it did bring were counted.
//
// With `options`, only the board's headers that the options let count are
// taken (--skip-deleted, --since, --until), with their reply prefixes
// removed under --strip-re; `*undated` (when given) gains one for each
// header of the board left out under a period for want of a readable date.
// Each header counted is also handed to `also`, when given, as it is read,
// and carried on the count to `rider`, when given, with the
// TallyRider::kBytes from `riderBytesAt` on (see BoardTally::Carry).
// REQUIRES: MessageBase open; the tally lists empty.
uint64_t ScanHeaders(uint8_t board, const RunOptions* options = nullptr, uint64_t* undated = nullptr,
                     CountedHeaders* also = nullptr, TallyRider* rider = nullptr, size_t riderBytesAt = 0);

// What the base holds of one board.
struct BoardSummary {
  uint64_t headers = 0;
  uint64_t deleted = 0;              // of those, marked deleted
  std::optional<PostingDate> first;  // the earliest readable posting date
  std::optional<PostingDate> last;
};

// A header counts as deleted when bit 0 of its attribute is set, or when its
// MSGIDX record (the same record number) holds the message number 0xFFFF, as
// one BBS package deletes a message; a header past the end of a shorter
// MSGIDX.BBS goes by its attribute alone. --skip-deleted, ScanEveryHeader and
// ScanBoards read both; a run without options counts every header.

// What takes every header a scan of all boards counts.
class HeaderVisitor {
 public:
  virtual ~HeaderVisitor() = default;
  // Before the first header: how many header records the base holds.
  virtual void Start(uint64_t records) { (void)records; }
  // After the last header handed on, before a read error ends the run.
  virtual void End() {}
  // One counted header, as the 187 bytes of its record, in the base's order.
  virtual void Visit(const uint8_t* header, bool deleted) = 0;
};

// Reads every header, one progress frame per batch, and hands each that the
// options let count (--skip-deleted, the period) to `visitor`; `*undated`
// gains one for each header left out under a period for want of a readable
// date. Returns the header records read; a read error ends the run as in
// ScanHeaders, after the whole records it brought were handed on.
uint64_t ScanEveryHeader(const RunOptions& options, HeaderVisitor& visitor, uint64_t* undated);

// Adds one header to what `summary` holds of its board.
void AddToSummary(BoardSummary& summary, const uint8_t* header, bool deleted);

// Reads every header, one progress frame per batch, and sums them up by
// board byte into `boards`. Under --skip-deleted deleted headers do not
// count; under a period only headers posted within it count; `*undated` gains one for each header without a readable date,
// which is then left out. Returns the header records read; a read error
// ends the run as in ScanHeaders.
uint64_t ScanBoards(const RunOptions& options, BoardSummary (&boards)[256], uint64_t* undated);

#endif  // RUN_HEADER_SCAN_H_
