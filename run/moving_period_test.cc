/*
 * Checks the ranges of LastDays and NamedPeriod against fixed dates, so no result depends on the
 * day the tests run. Both ends of a range are turned into one text and compared with the expected
 * text. The dates sit where the arithmetic can slip: New Year, the edges of a week, and the end of
 * February in leap and common years.
 */
#include "run/moving_period.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PostingDate Date(int year, int month, int day) { return PostingDate{year, month, day}; }

// Joins both ends so that one comparison covers them and a failure prints the whole range.
std::string Range(const DayRange& range) { return range.first.ToString() + " " + range.last.ToString(); }

TEST(LastDays, EndsToday) {
  EXPECT_EQ("2026-12-25 2026-12-25", Range(LastDays(Date(2026, 12, 25), 1)));
  EXPECT_EQ("2026-12-19 2026-12-25", Range(LastDays(Date(2026, 12, 25), 7)));
  // 2024 has 366 days, so the count lands on its first day; 365 would give 2024-01-02.
  EXPECT_EQ("2024-01-01 2024-12-31", Range(LastDays(Date(2024, 12, 31), 366)));
  EXPECT_EQ("2026-12-31 2027-01-01", Range(LastDays(Date(2027, 1, 1), 2)));
  // The largest count there is stops at the first day of the calendar instead of wrapping around.
  EXPECT_EQ("0001-01-01 2026-12-25", Range(LastDays(Date(2026, 12, 25), UINT64_MAX)));
  // Thirty days back over a February of 29 days and of 28.
  EXPECT_EQ("2024-02-01 2024-03-01", Range(LastDays(Date(2024, 3, 1), 30)));
  // The count includes today, so 30 days go back 29: 28 reach 2023-02-01 and one more reaches
  // 2023-01-31.
  EXPECT_EQ("2023-01-31 2023-03-01", Range(LastDays(Date(2023, 3, 1), 30)));
}

TEST(NamedPeriod, WeeksMonthsAndYearsAroundToday) {
  struct Case {
    PostingDate today;
    const char* name;
    const char* range;
  };
  const Case cases[] = {
      // Friday 2026-12-25.
      {Date(2026, 12, 25), "today", "2026-12-25 2026-12-25"},
      {Date(2026, 12, 25), "yesterday", "2026-12-24 2026-12-24"},
      {Date(2026, 12, 25), "this-week", "2026-12-21 2026-12-25"},
      {Date(2026, 12, 25), "last-week", "2026-12-14 2026-12-20"},
      {Date(2026, 12, 25), "this-month", "2026-12-01 2026-12-25"},
      {Date(2026, 12, 25), "last-month", "2026-11-01 2026-11-30"},
      {Date(2026, 12, 25), "this-year", "2026-01-01 2026-12-25"},
      {Date(2026, 12, 25), "last-year", "2025-01-01 2025-12-31"},
      // A Monday and a Sunday at the week's edges.
      {Date(2026, 12, 21), "this-week", "2026-12-21 2026-12-21"},
      {Date(2026, 12, 21), "last-week", "2026-12-14 2026-12-20"},
      {Date(2026, 12, 27), "this-week", "2026-12-21 2026-12-27"},
      // A week, a month and a year across New Year.
      {Date(2027, 1, 1), "this-week", "2026-12-28 2027-01-01"},
      {Date(2027, 1, 1), "last-week", "2026-12-21 2026-12-27"},
      {Date(2027, 1, 1), "yesterday", "2026-12-31 2026-12-31"},
      {Date(2027, 1, 1), "last-month", "2026-12-01 2026-12-31"},
      {Date(2027, 1, 1), "this-month", "2027-01-01 2027-01-01"},
      {Date(2027, 1, 1), "this-year", "2027-01-01 2027-01-01"},
      {Date(2027, 1, 1), "last-year", "2026-01-01 2026-12-31"},
      {Date(2026, 12, 31), "this-year", "2026-01-01 2026-12-31"},
      // February of leap and common years.
      {Date(2024, 3, 31), "last-month", "2024-02-01 2024-02-29"},
      {Date(2024, 3, 1), "yesterday", "2024-02-29 2024-02-29"},
      {Date(2024, 2, 29), "today", "2024-02-29 2024-02-29"},
      {Date(2024, 2, 29), "this-month", "2024-02-01 2024-02-29"},
      {Date(2024, 3, 3), "this-week", "2024-02-26 2024-03-03"},  // a Sunday; the week holds the leap day
      {Date(2024, 3, 4), "last-week", "2024-02-26 2024-03-03"},
      {Date(2023, 3, 1), "last-month", "2023-02-01 2023-02-28"},
      {Date(2000, 3, 10), "last-month", "2000-02-01 2000-02-29"},
      {Date(2100, 3, 10), "last-month", "2100-02-01 2100-02-28"},
      {Date(2025, 1, 5), "last-year", "2024-01-01 2024-12-31"},
  };
  for (const Case& c : cases) {
    // Names the date and the period in a failure, as all the rows share the same checks below.
    SCOPED_TRACE(c.today.ToString() + " " + c.name);
    std::optional<DayRange> range = NamedPeriod(c.today, c.name);
    // Stops the test here on an unknown name, before the range is dereferenced.
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(c.range, Range(*range));
  }
  // Names match whole and with their letter case: "Today" and "last-weeks" are refused although
  // each is close to a name that is taken.
  for (const char* wrong : {"", "week", "Today", "last-weeks", "next-week"})
    EXPECT_FALSE(NamedPeriod(Date(2026, 12, 25), wrong).has_value()) << wrong;
}

}  // namespace
