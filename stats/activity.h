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
  // Counts the headers of one day: byHour[h] of them posted in hour h, and
  // byHour[24] at no readable time.
  void AddDay(const std::optional<ActivityDay>& day, const uint32_t* byHour);
  // The year and month of months[i].
  int YearOf(size_t i) const { return (firstMonth - 1 + static_cast<int>(i)) / 12 + firstYear; }
  int MonthOf(size_t i) const { return (firstMonth - 1 + static_cast<int>(i)) % 12 + 1; }

 private:
  // Counts `count` headers of the day's month.
  void AddToMonth(const ActivityDay& day, uint64_t count);
};

#endif  // STATS_ACTIVITY_H_
