#include "run/activity_scan.h"

#include <cstring>
#include <new>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

size_t ActivityScan::KnownDateOf(const uint8_t* field) {
  if (knownDates_ == nullptr) knownDates_.reset(new KnownDate[kKnownDates]());
  uint64_t characters;
  std::memcpy(&characters, field + 1, 8);
  // "MM-DD-YY": the place of month, day and year, whatever the bytes are.
  const uint8_t* c = field + 1;
  const unsigned month = (c[0] & 0x0F) * 10u + (c[1] & 0x0F), day = (c[3] & 0x0F) * 10u + (c[4] & 0x0F),
                 year = (c[6] & 0x0F) * 10u + (c[7] & 0x0F);
  const size_t at = (year * 372 + month * 31 + day) % kKnownDates;
  KnownDate& known = knownDates_[at];
  if (!known.known || known.characters != characters || known.length != field[0]) {
    if (known.counted) FlushDate(at);
    known = {characters, field[0], true, false, false, 0, 0, 0};
    if (std::optional<PostingDate> date = ReadPostingDate(field)) {
      known.readable = true;
      known.month = static_cast<int8_t>(date->month);
      known.weekday = static_cast<int8_t>(Weekday(*date));
      known.year = static_cast<int16_t>(date->year);
    }
  }
  return at;
}

std::optional<ActivityDay> ActivityScan::DayOf(const KnownDate& known) {
  if (!known.readable) return std::nullopt;
  return ActivityDay{known.year, known.month, known.weekday};
}

void ActivityScan::CountActivity(const uint8_t* time) {
  const size_t at = KnownDateOf(time + (kHeaderDateOffset - kHeaderTimeOffset));
  knownDates_[at].counted = true;
  const std::optional<int> hour = ReadPostingHour(time);
  if (++dateCounts_[at].byHour[hour ? *hour : 24] == UINT32_MAX) FlushDate(at);
}

void ActivityScan::FlushDate(size_t at) {
  activity_.AddDay(DayOf(knownDates_[at]), dateCounts_[at].byHour);
  dateCounts_[at] = {};
  knownDates_[at].counted = false;
}

void ActivityScan::FlushDates() {
  if (dateCounts_ == nullptr) return;
  for (size_t at = 0; at < kKnownDates; ++at)
    if (knownDates_[at].counted) FlushDate(at);
}

void ActivityScan::Take(const uint8_t* header) {
  ++counted_;
  if (wantsActivity_) GatherActivity(header + kHeaderTimeOffset);
  static_assert(PairTally::kNameCapacity == kNameCapacity);
  if (wantsPairs_) pairs_.AddFields(header + kHeaderFromNameOffset, header + kHeaderToNameOffset);
}

void ActivityScan::GatherActivity(const uint8_t* time) {
  const size_t at = KnownDateOf(time + (kHeaderDateOffset - kHeaderTimeOffset));
  activity_.Add(DayOf(knownDates_[at]), ReadPostingHour(time));
}

void ActivityScan::Ride(const Chunk& chunk, int /*lane*/) {
  if (failed_) return;
  try {
    if (wantsActivity_) {
      if (dateCounts_ == nullptr) dateCounts_.reset(new DateCounts[kKnownDates]());
      for (size_t i = 0; i < chunk.n; ++i) CountActivity(chunk.first + i * chunk.stride + chunk.bytes);
    }
    // Without the ids a list ran out of memory, which stops the count.
    if (wantsPairs_ && chunk.authorIds.ids != nullptr)
      pairs_.AddIdsOf(chunk.first, chunk.n, chunk.stride, chunk.author, chunk.recipient, chunk.authorIds,
                      chunk.recipientIds);
    counted_ += chunk.n;
  } catch (const std::bad_alloc&) {
    if (!chunk.onWorker) throw;  // the run stops here, as from Take
    failed_ = true;
  }
}

void ActivityScan::AfterTheLast(bool onWorker) {
  if (failed_) return;
  try {
    FlushDates();
  } catch (const std::bad_alloc&) {
    if (!onWorker) throw;  // the run stops here, as from Take
    failed_ = true;
    return;
  }
  // On the calling thread the report makes its rows itself.
  if (!onWorker || !wantsPairs_) return;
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
  if (failed_) throw std::bad_alloc();
}
