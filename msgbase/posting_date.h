// Calendar dates: the posting date a message header holds, and a date typed
// as YYYY-MM-DD.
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

#endif  // MSGBASE_POSTING_DATE_H_
