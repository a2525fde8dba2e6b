#include "run/activity_scan.h"

#include <cstring>
#include <new>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

void ActivityScan::GatherOnItsOwnWorker(const std::optional<ReportDescription>& rowsFor) {
  onWorker_ = wantsActivity_ || wantsPairs_;
  bytes_ = wantsPairs_ ? kNamesBytes : kDatesBytes;
  rowsFor_ = rowsFor;
}

std::optional<ActivityDay> ActivityScan::DayOf(const uint8_t* field) {
  if (knownDates_ == nullptr) knownDates_.reset(new KnownDate[kKnownDates]());
  uint64_t characters;
  std::memcpy(&characters, field + 1, 8);
  // "MM-DD-YY": the place of month, day and year, whatever the bytes are.
  const uint8_t* c = field + 1;
  const unsigned month = (c[0] & 0x0F) * 10u + (c[1] & 0x0F), day = (c[3] & 0x0F) * 10u + (c[4] & 0x0F),
                 year = (c[6] & 0x0F) * 10u + (c[7] & 0x0F);
  KnownDate& known = knownDates_[(year * 372 + month * 31 + day) % kKnownDates];
  if (!known.known || known.characters != characters || known.length != field[0]) {
    known = {characters, field[0], true, false, 0, 0, 0};
    if (std::optional<PostingDate> date = ReadPostingDate(field)) {
      known.readable = true;
      known.month = static_cast<int8_t>(date->month);
      known.weekday = static_cast<int8_t>(Weekday(*date));
      known.year = static_cast<int16_t>(date->year);
    }
  }
  if (!known.readable) return std::nullopt;
  return ActivityDay{known.year, known.month, known.weekday};
}

void ActivityScan::Take(const uint8_t* header) {
  if (!onWorker_) {
    Gather(header + kReadFrom);
    return;
  }
  if (chunks_.size() == 0 && !chunks_.Resize(kChunks * kChunkHeaders * bytes_)) throw std::bad_alloc();
  uint8_t* chunk = chunks_.data() + (handedOff_ % kChunks) * kChunkHeaders * bytes_;
  std::memcpy(chunk + filled_ * bytes_, header + kReadFrom, bytes_);
  if (++filled_ == kChunkHeaders) HandOff();
}

void ActivityScan::Gather(const uint8_t* bytes) {
  ++counted_;
  if (wantsActivity_) GatherActivity(bytes);
  static_assert(PairTally::kNameCapacity == kNameCapacity);
  if (wantsPairs_)
    pairs_.AddFields(bytes + (kHeaderFromNameOffset - kReadFrom), bytes + (kHeaderToNameOffset - kReadFrom));
}

void ActivityScan::GatherActivity(const uint8_t* bytes) {
  activity_.Add(DayOf(bytes + (kHeaderDateOffset - kReadFrom)),
                ReadPostingHour(bytes + (kHeaderTimeOffset - kReadFrom)));
}

void ActivityScan::HandOff() {
  const uint8_t* chunk = chunks_.data() + (handedOff_ % kChunks) * kChunkHeaders * bytes_;
  const size_t n = filled_;
  const size_t bytes = bytes_;
  // The first chunk full: from here on there are enough headers to pay for
  // the worker, which runs the chunks in the order they come.
  if (handedOff_ == 0 && n == kChunkHeaders) workers_.Start(1);
  workers_.HandOff(0, [this, chunk, n, bytes] {
    if (failed_) return;
    try {
      if (wantsActivity_)
        for (size_t i = 0; i < n; ++i) GatherActivity(chunk + i * bytes);
      if (wantsPairs_)
        pairs_.AddFieldsOf(chunk, n, bytes, kHeaderFromNameOffset - kReadFrom, kHeaderToNameOffset - kReadFrom);
      counted_ += n;
    } catch (const std::bad_alloc&) {
      failed_ = true;
    }
  });
  ++handedOff_;
  filled_ = 0;
  // The next chunk to fill must be one the worker is done with.
  workers_.WaitForBacklog(kChunks - 1);
}

void ActivityScan::HeadersRead() {
  if (!onWorker_) return;
  if (filled_ > 0) HandOff();
  workers_.HandOff(0, [this] { AfterTheLast(); });
}

void ActivityScan::AfterTheLast() {
  if (failed_ || !wantsPairs_) return;
  try {
    pairs_.Rank();
    if (rowsFor_) pairRows_ = MakePairRows(*rowsFor_, pairs_, counted_);
  } catch (const std::bad_alloc&) {
    // Only the work done ahead is lost: the report makes its rows itself,
    // where memory running out stops the run as it would have anyway.
    pairRows_.reset();
  }
}

void ActivityScan::Wait() {
  workers_.Stop();
  if (failed_) throw std::bad_alloc();
}
