// When a board talks: its messages by weekday, by hour of the day, by
// calendar month, and by weekday against hour, from the headers' posting
// dates and times.
#ifndef STATS_ACTIVITY_H_
#define STATS_ACTIVITY_H_

#include <cstdint>
#include <optional>
#include <vector>


// A readable posting date as the activity counts it.
struct ActivityDay {
  int year;
  int month;    // 1 to 12
  int weekday;  // Monday 0 to Sunday 6
};

struct Activity {
  uint64_t weekday[7] = {};  // Monday first
  uint64_t hour[24] = {};
  uint64_t grid[7][24] = {};  // the headers whose date and time are both readable
  // Each calendar month from the earliest readable date's to the latest's,
  // months without messages included.
  int firstYear = 0;
  int firstMonth = 0;
  std::vector<uint64_t> months;
  uint64_t unknownDate = 0;  // headers without a readable date
  uint64_t unknownTime = 0;  // headers without a readable time

  // Counts one header.
  void Add(const std::optional<ActivityDay>& day, const std::optional<int>& hour);
  // The year and month of months[i].
  int YearOf(size_t i) const { return (firstMonth - 1 + static_cast<int>(i)) / 12 + firstYear; }
  int MonthOf(size_t i) const { return (firstMonth - 1 + static_cast<int>(i)) % 12 + 1; }
};

#endif  // STATS_ACTIVITY_H_
