#include "run/activity_scan.h"

#include <cstring>
#include <new>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

void ActivityScan::GatherOnItsOwnWorker(const std::optional<ReportDescription>& rowsFor) {
  onWorker_ = true;
  rowsFor_ = rowsFor;
}

void ActivityScan::Take(const uint8_t* header) {
  if (!onWorker_) {
    Gather(header);
    return;
  }
  if (chunks_.size() == 0 && !chunks_.Resize(kChunks * kChunkHeaders * kReadBytes)) throw std::bad_alloc();
  uint8_t* chunk = chunks_.data() + (handedOff_ % kChunks) * kChunkHeaders * kReadBytes;
  std::memcpy(chunk + filled_ * kReadBytes, header, kReadBytes);
  if (++filled_ == kChunkHeaders) HandOff();
}

void ActivityScan::HandOff() {
  const uint8_t* chunk = chunks_.data() + (handedOff_ % kChunks) * kChunkHeaders * kReadBytes;
  const size_t n = filled_;
  // The first chunk full: from here on there are enough headers to pay for
  // the worker, which runs the chunks in the order they come.
  if (handedOff_ == 0 && n == kChunkHeaders) workers_.Start(1);
  workers_.HandOff(0, [this, chunk, n] {
    if (failed_) return;
    try {
      for (size_t i = 0; i < n; ++i) Gather(chunk + i * kReadBytes);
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
  if (failed_) return;
  if (!wantsPairs_) return;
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

void ActivityScan::Gather(const uint8_t* header) {
  ++counted_;
  if (wantsActivity_) {
    // Headers follow one another in the order they were written, so most
    // have the date of the one before: its reading is kept with its bytes.
    const uint8_t* field = header + kHeaderDateOffset;
    if (std::memcmp(field, lastDateField_, sizeof lastDateField_) != 0) {
      std::memcpy(lastDateField_, field, sizeof lastDateField_);
      lastDay_.reset();
      if (std::optional<PostingDate> date = ReadPostingDate(field))
        lastDay_ = ActivityDay{date->year, date->month, Weekday(*date)};
    }
    activity_.Add(lastDay_, ReadPostingHour(header + kHeaderTimeOffset));
  }
  static_assert(PairTally::kNameCapacity == kNameCapacity);
  if (wantsPairs_) pairs_.AddFields(header + kHeaderFromNameOffset, header + kHeaderToNameOffset);
}
