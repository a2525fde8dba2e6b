// Calendar dates and times: the posting date and time a message header
// holds, a date typed as YYYY-MM-DD, and day arithmetic.
#ifndef MSGBASE_POSTING_DATE_H_
#define MSGBASE_POSTING_DATE_H_

#include <cstdint>
#include <optional>
#include <string>

// A calendar date; `key` orders dates: year * 10000 + month * 100 + day.
struct PostingDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int key() const { return year * 10000 + month * 100 + day; }
  std::string ToString() const;  // "YYYY-MM-DD"
};

// "YYYY-MM-DD" with a real day of the Gregorian calendar (years 1 to 9999).
std::optional<PostingDate> ParseIsoDate(const std::string& text);

// The posting date of a header: a length-prefixed "MM-DD-YY" of 8
// characters in the 9 bytes at `field`; years 80 to 99 are 1980 to 1999, 00
// to 79 are 2000 to 2079. None when the field holds no real date ("00-00-00"
// and a month 13 included).
std::optional<PostingDate> ReadPostingDate(const uint8_t* field);

// The posting time of a header: a length-prefixed "HH:MM" of exactly 5
// characters in the 6 bytes at `field`, HH 00 to 23 and MM 00 to 59. The
// hour, or none when the field holds no such time ("12:61" included).
// Inline: the activity reads it for every header.
inline std::optional<int> ReadPostingHour(const uint8_t* field) {
  if (field[0] != 5) return std::nullopt;
  const uint8_t* t = field + 1;
  const unsigned h1 = t[0] - 0x30u, h2 = t[1] - 0x30u, m1 = t[3] - 0x30u,
                 m2 = t[4] - 0x30u;  // past '9' when not digits
  if (h1 > 9 || h2 > 9 || t[2] != ':' || m1 > 9 || m2 > 9) return std::nullopt;
  const int hour = static_cast<int>(h1 * 10 + h2), minute = static_cast<int>(m1 * 10 + m2);
  if (hour > 23 || minute > 59) return std::nullopt;
  return hour;
}

// The days since 0001-01-01 (day 0) of a date of the proleptic Gregorian
// calendar, and back.
int64_t DayNumber(const PostingDate& date);
PostingDate DateOfDayNumber(int64_t day);

// The days of a month of the Gregorian calendar. REQUIRES: month 1 to 12.
int DaysInMonth(int year, int month);

// Monday 0 to Sunday 6.
int Weekday(const PostingDate& date);

#endif  // MSGBASE_POSTING_DATE_H_
