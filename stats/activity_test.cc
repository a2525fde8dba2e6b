#include "stats/activity.h"

#include <gtest/gtest.h>

#include <string>


namespace {

TEST(Activity, CountsWeekdaysHoursMonthsAndTheGrid) {
  Activity a;
  a.Add(ActivityDay{1999, 12, 4}, 23);           // a Friday
  a.Add(ActivityDay{2000, 2, 1}, 0);             // a Tuesday, the century's leap day
  a.Add(ActivityDay{2000, 1, 6}, std::nullopt);  // a Sunday, time unknown
  a.Add(ActivityDay{2000, 1, 0}, 0);             // a Monday
  a.Add(std::nullopt, 12);
  a.Add(std::nullopt, std::nullopt);
  EXPECT_EQ((std::vector<uint64_t>{1, 1, 0, 0, 1, 0, 1}),
            std::vector<uint64_t>(std::begin(a.weekday), std::end(a.weekday)));
  EXPECT_EQ(2u, a.hour[0]);
  EXPECT_EQ(1u, a.hour[12]);
  EXPECT_EQ(1u, a.hour[23]);
  EXPECT_EQ(2u, a.unknownDate);
  EXPECT_EQ(2u, a.unknownTime);
  EXPECT_EQ(1u, a.grid[4][23]);
  EXPECT_EQ(1u, a.grid[1][0]);
  EXPECT_EQ(1u, a.grid[0][0]);
  uint64_t grid = 0;
  for (auto& row : a.grid)
    for (uint64_t c : row) grid += c;
  EXPECT_EQ(3u, grid);  // date and time both readable
  // December 1999 to February 2000, January holding two.
  EXPECT_EQ(1999, a.firstYear);
  EXPECT_EQ(12, a.firstMonth);
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 1}), a.months);
  EXPECT_EQ(2000, a.YearOf(2));
  EXPECT_EQ(2, a.MonthOf(2));
}

TEST(Activity, MonthsSpanEmptyMonthsInEitherDirection) {
  Activity a;
  a.Add(ActivityDay{2026, 3, 6}, 1);
  a.Add(ActivityDay{2025, 11, 5}, 1);  // earlier than the first seen
  a.Add(ActivityDay{2026, 5, 4}, 1);
  EXPECT_EQ(2025, a.firstYear);
  EXPECT_EQ(11, a.firstMonth);
  // 2025-11 to 2026-05: seven months.
  EXPECT_EQ((std::vector<uint64_t>{1, 0, 0, 0, 1, 0, 1}), a.months);
  EXPECT_EQ(2026, a.YearOf(6));
  EXPECT_EQ(5, a.MonthOf(6));
}

}  // namespace
