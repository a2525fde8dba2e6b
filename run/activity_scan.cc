#include "run/activity_scan.h"

#include <cstring>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

void ActivityScan::Take(const uint8_t* header) {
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
  // Both name fields end more than 40 bytes before the header does.
  static_assert(kHeaderFromNameOffset + 41 <= kMessageHeaderSize && kHeaderToNameOffset + 41 <= kMessageHeaderSize);
  static_assert(PairTally::kNameCapacity == kNameCapacity);
  if (wantsPairs_) pairs_.AddFields(header + kHeaderFromNameOffset, header + kHeaderToNameOffset);
}
