#include "stats/activity.h"

void Activity::Add(const std::optional<ActivityDay>& date, const std::optional<int>& hourOfDay) {
  if (hourOfDay) {
    ++hour[*hourOfDay];
  } else {
    ++unknownTime;
  }
  if (!date) {
    ++unknownDate;
    return;
  }
  const int day = date->weekday;
  ++weekday[day];
  if (hourOfDay) ++grid[day][*hourOfDay];
  const int month = date->year * 12 + date->month - 1;
  int first = firstYear * 12 + firstMonth - 1;
  if (months.empty()) {
    firstYear = date->year;
    firstMonth = date->month;
    months.assign(1, 1);
    return;
  }
  if (month < first) {
    months.insert(months.begin(), static_cast<size_t>(first - month), 0);
    firstYear = date->year;
    firstMonth = date->month;
    first = month;
  }
  const size_t at = static_cast<size_t>(month - first);
  if (at >= months.size()) months.resize(at + 1, 0);
  ++months[at];
}
