/*
 * Turns a count of days or a period name into a first and a last day. Weeks and steps of days go
 * through day numbers, months and years through the fields of the date. When both a count and a
 * name are set, the count wins.
 */
#include "run/moving_period.h"

#include <cassert>

#include "run/options.h"

DayRange LastDays(const PostingDate& today, uint64_t days) {
  // Compared unsigned before the cast, so a huge count stops at day number 0, which is 0001-01-01,
  // and never goes negative. Seven days up to 2026-12-25 go back 6, to 2026-12-19.
  int64_t back = days - 1 > static_cast<uint64_t>(DayNumber(today)) ? DayNumber(today) : static_cast<int64_t>(days - 1);
  return {DateOfDayNumber(DayNumber(today) - back), today};
}

std::optional<DayRange> NamedPeriod(const PostingDate& today, std::string_view name) {
  const int64_t day = DayNumber(today);
  // Weekday gives 0 for Monday: Friday 2026-12-25 gives 4, so its week begins on the 21st.
  const int64_t monday = day - Weekday(today);
  const PostingDate monthStart{today.year, today.month, 1};
  const PostingDate lastMonth{today.month == 1 ? today.year - 1 : today.year, today.month == 1 ? 12 : today.month - 1,
                              1};
  if (name == "today") return DayRange{today, today};
  if (name == "yesterday") return DayRange{DateOfDayNumber(day - 1), DateOfDayNumber(day - 1)};
  if (name == "this-week") return DayRange{DateOfDayNumber(monday), today};
  if (name == "last-week") return DayRange{DateOfDayNumber(monday - 7), DateOfDayNumber(monday - 1)};
  if (name == "this-month") return DayRange{monthStart, today};
  if (name == "last-month")
    return DayRange{lastMonth, {lastMonth.year, lastMonth.month, DaysInMonth(lastMonth.year, lastMonth.month)}};
  if (name == "this-year") return DayRange{{today.year, 1, 1}, today};
  if (name == "last-year") return DayRange{{today.year - 1, 1, 1}, {today.year - 1, 12, 31}};
  return std::nullopt;
}

std::optional<DayRange> MovingPeriod(const RunOptions& options, const PostingDate& today) {
  if (options.days) return LastDays(today, *options.days);
  if (!options.period) return std::nullopt;
  std::optional<DayRange> named = NamedPeriod(today, *options.period);
  assert(named);
  return named;
}
