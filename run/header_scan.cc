#include "run/header_scan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "msgbase/message_base.h"
#include "platform/platform.h"
#include "run/options.h"
#include "stats/board_tally.h"
#include "stats/tally.h"
#include "stats/work_memory.h"

namespace {

// The count takes the headers' own fields, whose capacities are the lists'.
static_assert(kSubjectFieldSize == kSubjectTextSize && kNameFieldSize == kNameTextSize);

uint8_t HeaderBatch[kHeaderBatchRecords * kMessageHeaderSize];
uint8_t IndexBatch[kHeaderBatchRecords * kIndexRecordSize];  // the MSGIDX records of the batch's headers

const char* const kProgressFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r", "Working... \\ \r"};


// Ends the run: a file of the base could not be read. The base's failure status.
[[noreturn]] void StopOnReadError(BaseFileEntry entry, const std::string& reason) {
  ConsolePrint("Error - Could not read %s: %s\n", kBaseFileNames[entry],
               reason.empty() ? "Input/output error" : reason.c_str());
  StopProgram(1);
}

// The batches of MSGHDR.BBS from the first record to the last whole one it
// holds when the reading starts. Each Next brings the next batch; a read
// that fails part way brings the whole records it read, and the failure is
// kept for the caller to report once that batch is dealt with. With
// `withIndex`, each batch also brings the MSGIDX records of its headers (same
// record numbers), as far as MSGIDX.BBS holds them.
class BatchReader {
 public:
  explicit BatchReader(bool withIndex = false)
      : file_(MessageBase.files[kHeaderFile].stream.get()),
        index_(withIndex ? MessageBase.files[kIndexFile].stream.get() : nullptr) {
    // The headers the file holds now; those a writer appends during the scan
    // are left for the next run.
    uint64_t fileSize = 0;
    if (!file_->GetSize(&fileSize)) StopOnReadError(kHeaderFile, file_->LastError());
    headerCount_ = fileSize / kMessageHeaderSize;
  }

  uint64_t headerCount() const { return headerCount_; }
  // The batch's headers from the first that have a MSGIDX record.
  size_t indexed() const { return indexed_; }

  // The records of the next batch, 0 at the end or after a failure.
  size_t Next() {
    if (failed_ || position_ >= headerCount_) return 0;
    if (!file_->Seek(position_ * kMessageHeaderSize)) {
      error_ = file_->LastError();
      failed_ = true;
      return 0;
    }
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(kHeaderBatchRecords, headerCount_ - position_));
    size_t n = file_->Read(HeaderBatch, wanted * kMessageHeaderSize) / kMessageHeaderSize;
    if (!file_->LastError().empty()) {
      error_ = file_->LastError();
      failed_ = true;
    } else if (n == 0) {
      position_ = headerCount_;  // cut short during the scan: it ends where the file ends
    }
    ReadIndex(n);
    position_ += n;
    return n;
  }

  // Ends the run when a read failed.
  void StopIfFailed() const {
    if (failed_) StopOnReadError(failedEntry_, error_);
  }

 private:
  // The MSGIDX records of the `n` headers from position_; a MSGIDX shorter
  // than MSGHDR.BBS holds none for the headers past its end.
  void ReadIndex(size_t n) {
    indexed_ = 0;
    if (index_ == nullptr || n == 0 || failed_) return;
    if (!index_->Seek(position_ * kIndexRecordSize)) return;  // past its end: none
    indexed_ = index_->Read(IndexBatch, n * kIndexRecordSize) / kIndexRecordSize;
    if (!index_->LastError().empty()) {
      error_ = index_->LastError();
      failedEntry_ = kIndexFile;
      failed_ = true;
    }
  }

  SharedFile* file_;
  SharedFile* index_;
  size_t indexed_ = 0;
  BaseFileEntry failedEntry_ = kHeaderFile;
  uint64_t headerCount_ = 0;
  uint64_t position_ = 0;
  bool failed_ = false;
  std::string error_;
};

// Whether the k-th header of the batch is deleted: marked so in its
// attribute, or by the message number 0xFFFF in its MSGIDX record.
bool IsDeleted(const BatchReader& reader, size_t k) {
  if ((HeaderBatch[k * kMessageHeaderSize + kHeaderAttributeOffset] & kDeletedAttribute) != 0) return true;
  if (k >= reader.indexed()) return false;
  const uint8_t* record = IndexBatch + k * kIndexRecordSize + kIndexNumberOffset;
  return (record[0] | (record[1] << 8)) == kDeletedMessageNumber;
}

// Whether the k-th header of the batch counts under the options.
bool Counts(const BatchReader& reader, size_t k, const RunOptions* options, uint64_t* undated) {
  if (options == nullptr) return true;
  const uint8_t* header = HeaderBatch + k * kMessageHeaderSize;
  if (options->skipDeleted && IsDeleted(reader, k)) return false;
  if (!options->HasPeriod()) return true;
  std::optional<PostingDate> date = ReadPostingDate(header + kHeaderDateOffset);
  if (!date) {
    ++*undated;
    return false;
  }
  return options->InPeriod(*date);
}

}  // namespace

void CopyFieldText(const uint8_t* field, size_t fieldSize, char* text) {
  size_t length = field[0] > fieldSize - 1 ? fieldSize - 1 : field[0];
  std::memcpy(text, field + 1, length);
  text[length] = '\0';
}

// Reads the headers first and takes the board's texts; then ranks them and
// walks the lists on ranks; then makes the lists' nodes batch by batch,
// showing each batch's progress frame where the nodes reach it, so that the
// console shows what a count during the reading would have: the same frames
// before an out-of-memory stop, and a read error after the frame of the
// batch it ended.
uint64_t ScanHeaders(uint8_t board, const RunOptions* options, uint64_t* undated, CountedHeaders* also,
                     TallyRider* rider, size_t riderBytesAt) {
  uint64_t ignored = 0;
  if (undated == nullptr) undated = &ignored;
  BatchReader reader(options != nullptr && options->skipDeleted);
  BoardTally tally;  // the lists it counts keep their nodes and order when it goes
  tally.Expect(static_cast<size_t>(std::min<uint64_t>(reader.headerCount(), uint64_t{1} << 20)));
  if (rider != nullptr) tally.Carry(rider);
  WorkArray<uint64_t> batchEnds;  // the board's headers up to the end of each batch that brought a record
  uint64_t recordsRead = 0;
  char subject[kSubjectFieldSize];
  char author[kNameFieldSize];
  char recipient[kNameFieldSize];
  const bool stripRe = options != nullptr && options->stripRe;
  for (size_t n; (n = reader.Next()) > 0;) {
    for (size_t k = 0; k < n; ++k) {
      const uint8_t* header = HeaderBatch + k * kMessageHeaderSize;
      if (header[kHeaderBoardOffset] != board || !Counts(reader, k, options, undated)) continue;
      if (also != nullptr) also->Take(header);
      bool taken;
      if (stripRe) {
        CopyFieldText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
        CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, author);
        CopyFieldText(header + kHeaderToNameOffset, kNameFieldSize, recipient);
        StripReplyPrefixes(subject);
        taken = tally.Add(subject, author, recipient, header + riderBytesAt);
      } else {
        taken = tally.AddFields(header + kHeaderSubjectOffset, header + kHeaderFromNameOffset,
                                header + kHeaderToNameOffset, header + riderBytesAt);
      }
      if (!taken) OutOfMemoryStop(kStartMarkers[0]);
    }
    if (!batchEnds.Push(tally.headers())) {
      tally.Close();
      OutOfMemoryStop(kStartMarkers[0]);
    }
    recordsRead += n;
  }
  if (also != nullptr) also->HeadersRead();
  if (!tally.Rank()) OutOfMemoryStop(kStartMarkers[0]);
  tally.WalkUpTo(tally.headers());  // the nodes are made batch by batch, where memory can run out
  for (size_t b = 0; b < batchEnds.size(); ++b) {
    ConsoleWrite(kProgressFrames[b % 4]);
    tally.CountUpTo(batchEnds[b]);
  }
  tally.Finish();  // whole lists, a read error or not
  reader.StopIfFailed();
  return recordsRead;
}

uint64_t ScanEveryHeader(const RunOptions& options, HeaderVisitor& visitor, uint64_t* undated) {
  BatchReader reader(true);
  uint64_t recordsRead = 0;
  int frame = 0;
  visitor.Start(reader.headerCount());
  for (size_t n; (n = reader.Next()) > 0;) {
    ConsoleWrite(kProgressFrames[frame]);
    frame = (frame + 1) % 4;
    for (size_t k = 0; k < n; ++k)
      if (Counts(reader, k, &options, undated))
        visitor.Visit(HeaderBatch + k * kMessageHeaderSize, IsDeleted(reader, k));
    recordsRead += n;
  }
  visitor.End();
  reader.StopIfFailed();
  return recordsRead;
}

namespace {

// The key PostingDate::key() gives the date of the field "MM-DD-YY", with
// no check that the month and the day are real ones; -1 for a field that
// does not hold eight digits and dashes so laid out.
int RoughDateKey(const uint8_t* field) {
  const uint8_t* t = field + 1;
  const auto digit = [t](int i) { return static_cast<unsigned>(t[i] - '0'); };
  if (field[0] != 8 || t[2] != '-' || t[5] != '-') return -1;
  const unsigned digits[6] = {digit(0), digit(1), digit(3), digit(4), digit(6), digit(7)};
  for (unsigned d : digits)
    if (d > 9) return -1;
  const int year = static_cast<int>(digits[4] * 10 + digits[5]);
  return (year + (year >= 80 ? 1900 : 2000)) * 10000 + static_cast<int>(digits[0] * 10 + digits[1]) * 100 +
         static_cast<int>(digits[2] * 10 + digits[3]);
}

}  // namespace

void AddToSummary(BoardSummary& summary, const uint8_t* header, bool deleted) {
  ++summary.headers;
  if (deleted) ++summary.deleted;
  // Most of a board's headers fall between its first and last dates so
  // far: whether real or not, such a date changes neither.
  if (summary.first && summary.last) {
    const int key = RoughDateKey(header + kHeaderDateOffset);
    if (key > summary.first->key() && key < summary.last->key()) return;
  }
  std::optional<PostingDate> date = ReadPostingDate(header + kHeaderDateOffset);
  if (date) {
    if (!summary.first || date->key() < summary.first->key()) summary.first = date;
    if (!summary.last || date->key() > summary.last->key()) summary.last = date;
  }
}

uint64_t ScanBoards(const RunOptions& options, BoardSummary (&boards)[256], uint64_t* undated) {
  for (BoardSummary& summary : boards) summary = BoardSummary{};
  struct : HeaderVisitor {
    BoardSummary* boards;
    void Visit(const uint8_t* header, bool deleted) override {
      AddToSummary(boards[header[kHeaderBoardOffset]], header, deleted);
    }
  } summing;
  summing.boards = boards;
  return ScanEveryHeader(options, summing, undated);
}
