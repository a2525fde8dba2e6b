#include "run/activity_scan.h"

#include <cstring>
#include <optional>

#include "msgbase/posting_date.h"
#include "msgbase/records.h"

void ActivityScan::Take(const uint8_t* header) {
  ++counted_;
  if (wantsActivity_) {
    std::optional<ActivityDay> day;
    if (std::optional<PostingDate> date = ReadPostingDate(header + kHeaderDateOffset))
      day = ActivityDay{date->year, date->month, Weekday(*date)};
    activity_.Add(day, ReadPostingHour(header + kHeaderTimeOffset));
  }
  if (wantsPairs_) {
    char from[kNameFieldSize];
    char to[kNameFieldSize];
    CopyFieldText(header + kHeaderFromNameOffset, kNameFieldSize, from);
    CopyFieldText(header + kHeaderToNameOffset, kNameFieldSize, to);
    pairs_.Add(std::string_view(from, std::strlen(from)), std::string_view(to, std::strlen(to)));
  }
}
