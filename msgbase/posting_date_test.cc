/*
 * Checks the date and hour readers and the day arithmetic against tables of written-out results.
 * The date tables use key 0 for a refused input, which no accepted date can have, since the
 * smallest key is 10101 for 0001-01-01. Day numbers are checked against fixed values and also by a
 * round trip, which alone would miss an error that both directions share.
 */
#include "msgbase/posting_date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseIsoDate, TakesOnlyRealDays) {
  struct Case {
    const char* text;
    int key;  // 0: refused
  };
  // 2000 is a leap year through the 400 rule and 1900 is not; 2026-1-01 fails on its length of 9
  // before a digit is looked at.
  const Case cases[] = {{"2024-02-29", 20240229}, {"2023-02-29", 0}, {"1900-02-29", 0}, {"2000-02-29", 20000229},
                        {"2026-12-31", 20261231}, {"2026-13-01", 0}, {"2026-04-31", 0}, {"2026-00-10", 0},
                        {"0000-01-01", 0},        {"2026-1-01", 0},  {"2026/01/01", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<PostingDate> date = ParseIsoDate(c.text);
    EXPECT_EQ(c.key, date ? date->key() : 0);
  }
}

// The posting date field: a length byte, then "MM-DD-YY".
TEST(ReadPostingDate, ReadsTwoDigitYearsInTheBasesCenturyWindow) {
  struct Case {
    std::string field;
    int key;  // 0: no readable date
  };
  // Before digits the length byte stands in a literal of its own, because a \x escape takes in all
  // hex digits that follow it.
  const Case cases[] = {
      {"\x08"
       "12-31-79",
       20791231},
      {"\x08"
       "01-01-80",
       19800101},
      {"\x08"
       "06-15-99",
       19990615},
      {"\x08"
       "01-01-00",
       20000101},
      {"\x08"
       "02-29-00",
       20000229},
      {"\x08"
       "02-29-01",
       0},
      {"\x08"
       "00-00-00",
       0},
      {"\x08"
       "13-01-94",
       0},
      {"\x08"
       "1a-01-94",
       0},
      {"\x07"
       "01-01-94",
       0},
      {"\x08"
       "01/01/94",
       0},
      {std::string("\x08\0\0\0\0\0\0\0\0", 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.substr(1));
    std::optional<PostingDate> date = ReadPostingDate(reinterpret_cast<const uint8_t*>(c.field.data()));
    EXPECT_EQ(c.key, date ? date->key() : 0);
  }
  // Month 3 and day 7 differ, so a swap of the two would show as 1994-07-03.
  EXPECT_EQ("1994-03-07", ReadPostingDate(reinterpret_cast<const uint8_t*>("\x08"
                                                                           "03-07-94"))
                              ->ToString());
}

PostingDate Date(int year, int month, int day) { return PostingDate{year, month, day}; }

std::optional<int> Hour(const std::string& field) {
  std::string bytes = field;
  // ReadPostingHour may look at 6 bytes, so a shorter field is padded with zeros.
  bytes.resize(6, '\0');
  return ReadPostingHour(reinterpret_cast<const uint8_t*>(bytes.data()));
}

TEST(ReadPostingHour, ReadsOnlyWholeTimesOfTheDay) {
  EXPECT_EQ(0, Hour("\x05"
                    "00:00"));
  EXPECT_EQ(23, Hour("\x05"
                     "23:59"));
  EXPECT_EQ(9, Hour("\x05"
                    "09:30"));
  // Six bytes are taken from each literal by count, since the one that starts with \x00 would
  // otherwise end at once as an empty string.
  for (const char* bad : {"\x05"
                          "24:00",
                          "\x05"
                          "12:60",
                          "\x05"
                          "25:61",
                          "\x05"
                          "ab:cd",
                          "\x05"
                          "12-30",
                          "\x04"
                          "12:30",
                          "\x06"
                          "12:30",
                          "\x00"
                          "12:30",
                          "\xFF"
                          "12:30",
                          "\x05"
                          " 1:30"})
    EXPECT_FALSE(Hour(std::string(bad, 6)).has_value()) << bad + 1;
}

TEST(DayNumber, CountsDaysOfTheProlepticCalendar) {
  struct Case {
    PostingDate date;
    int64_t day;
    int weekday;  // Monday 0
  };
  const Case cases[] = {
      {Date(1, 1, 1), 0, 0},           {Date(1980, 1, 1), 722814, 1},   {Date(2000, 1, 1), 730119, 5},
      {Date(2026, 12, 25), 739974, 4}, {Date(2079, 12, 31), 759338, 6}, {Date(9999, 12, 31), 3652058, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date.ToString());
    EXPECT_EQ(c.day, DayNumber(c.date));
    EXPECT_EQ(c.weekday, Weekday(c.date));
  }
  // Every day of 1980 to 2080 back and forth, leap days and century edges in it.
  for (int64_t day = DayNumber(Date(1980, 1, 1)); day <= DayNumber(Date(2080, 12, 31)); ++day) {
    PostingDate date = DateOfDayNumber(day);
    // ASSERT ends the test at the first day that fails instead of reporting thousands of them.
    ASSERT_EQ(day, DayNumber(date)) << date.ToString();
    ASSERT_EQ(day + 1, DayNumber(DateOfDayNumber(day + 1)));
  }
  EXPECT_EQ("2000-02-29", DateOfDayNumber(DayNumber(Date(2000, 3, 1)) - 1).ToString());
  // 2100 lies outside the loop and is divisible by 100 but not by 400, so the day before its 1
  // March is the 28th.
  EXPECT_EQ("2100-02-28", DateOfDayNumber(DayNumber(Date(2100, 3, 1)) - 1).ToString());
}

}  // namespace
