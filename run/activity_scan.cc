#include "run/activity_scan.h"

#include <cstring>
#include <new>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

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
  ++counted_;
  if (wantsActivity_) GatherActivity(header + kHeaderTimeOffset);
  static_assert(PairTally::kNameCapacity == kNameCapacity);
  if (wantsPairs_) pairs_.AddFields(header + kHeaderFromNameOffset, header + kHeaderToNameOffset);
}

void ActivityScan::GatherActivity(const uint8_t* time) {
  activity_.Add(DayOf(time + (kHeaderDateOffset - kHeaderTimeOffset)), ReadPostingHour(time));
}

void ActivityScan::Ride(const Chunk& chunk, int /*lane*/) {
  if (failed_) return;
  try {
    if (wantsActivity_)
      for (size_t i = 0; i < chunk.n; ++i) GatherActivity(chunk.first + i * chunk.stride + chunk.bytes);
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
  // On the calling thread the report makes its rows itself.
  if (!onWorker || failed_ || !wantsPairs_) return;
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
