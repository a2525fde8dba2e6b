#include "console/date_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/fake_platform.h"

namespace {

constexpr int32_t kUntouched = -7;

TEST(ParseDate, ChecksTidiesAndConverts) {
  struct Case {
    const char* text;
    int16_t result;
    int32_t dateNumber;  // kUntouched: the result is not written
    const char* textAfter;
  };
  const Case cases[] = {
      {"12/25/1993", 1, 19931225, "12/25/1993"},
      {"1 /5 /93  ", 1, 19930105, "01/05/1993"},  // one-digit month and day, two-digit year
      {"12/25/199", kDateTextWrongLength, kUntouched, "12/25/199"},
      {"12/25/19933", kDateTextWrongLength, kUntouched, "12/25/19933"},
      {"", kDateTextWrongLength, kUntouched, ""},
      {"02/29/1996", 1, 19960229, "02/29/1996"},
      {"02/29/1993", 0, kUntouched, "02/29/1993"},
      {"02/29/1900", 1, 19000229, "02/29/1900"},  // no century exception
      {"02/30/1996", 0, kUntouched, "02/30/1996"},
      {"04/31/1993", 0, kUntouched, "04/31/1993"},
      {"04/30/1993", 1, 19930430, "04/30/1993"},
      {"13/01/1993", 0, kUntouched, "13/01/1993"},
      {"00/10/1993", 0, kUntouched, "00/10/1993"},
      {"12/00/1993", 0, kUntouched, "12/00/1993"},
      {"12/32/1993", 0, kUntouched, "12/32/1993"},
      {"12/25/1899", 0, kUntouched, "12/25/1899"},
      {"12/25/2100", 0, kUntouched, "12/25/2100"},
      {"12/31/2099", 1, 20991231, "12/31/2099"},
      {"12/25/0099", 1, 19991225, "12/25/1999"},
      {"01/01/0000", 1, 19000101, "01/01/1900"},
      {"12/25/  99", 1, 19991225, "12/25/1999"},    // leading blanks of the year skipped
      {"12-25-1993", 1, 19931225, "12-25-1993"},    // separators are not examined
      {"12 25 1993", 1, 19931225, "1202501993"},    // separator spaces become zeros
      {"1 /45/1993", 0, kUntouched, "01/45/1993"},  // tidied, then refused
      {"  /  /1993", 0, kUntouched, "00/00/1993"},
      // A negative year rewritten below 1000 gives three digits: the text
      // ends one place early and nothing is written past position 9.
      {"12/25/-999", 0, kUntouched, "12/25/901"},
      // Fields that are not all digits: the number comes from the values
      // read, not from reading the joined texts ("1993+125" would be 1993).
      {"+1/25/1993", 1, 19930125, "+1/25/1993"},
      {"1x/2y/1993", 1, 19930102, "1x/2y/1993"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char text[16];
    std::memset(text, 'Q', sizeof text);
    std::strcpy(text, c.text);
    int32_t dateNumber = kUntouched;
    EXPECT_EQ(c.result, ParseDate(text, &dateNumber));
    EXPECT_EQ(c.dateNumber, dateNumber);
    EXPECT_STREQ(c.textAfter, text);
    // Nothing beyond the caller's ten characters and their terminator.
    size_t end = std::strlen(c.text) + 1;
    for (size_t i = end < 11 ? 11 : end; i < sizeof text; ++i) EXPECT_EQ('Q', text[i]) << i;
  }
}

TEST(FormatDate, WritesMonthDayYear) {
  struct Case {
    int32_t dateNumber;
    const char* text;
  };
  const Case cases[] = {
      {19931225, "12/25/1993"},
      {20000101, "01/01/2000"},
      {19000229, "02/29/1900"},
      {99999999, "99/99/9999"},
      // Fewer than eight digits: read with leading zeros.
      {10101, "01/01/0001"},
      {1225, "12/25/0000"},
      {0, "00/00/0000"},
      // Negative or more than eight digits: no date.
      {-1, "00/00/0000"},
      {-19931225, "00/00/0000"},
      {100000000, "00/00/0000"},
      {INT32_MIN, "00/00/0000"},
      {INT32_MAX, "00/00/0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateNumber);
    char text[16];
    std::memset(text, 'Q', sizeof text);
    FormatDate(c.dateNumber, text);
    EXPECT_STREQ(c.text, text);
    for (size_t i = 11; i < sizeof text; ++i) EXPECT_EQ('Q', text[i]) << i;
  }
}

TEST(FormatDate, ParsesBackToTheSameNumber) {
  for (int32_t dateNumber : {19000101, 19931225, 20991231, 20240229}) {
    SCOPED_TRACE(dateNumber);
    char text[11];
    FormatDate(dateNumber, text);
    int32_t parsed = 0;
    EXPECT_EQ(1, ParseDate(text, &parsed));
    EXPECT_EQ(dateNumber, parsed);
  }
}

TEST(GetToday, StoresTheSystemDateAsANumber) {
  FakePlatform fake;
  int32_t today = 0;
  GetToday(&today);  // the fake's date: 5 January 1994
  EXPECT_EQ(19940105, today);
  fake.todayYear = 2026;
  fake.todayMonth = 12;
  fake.todayDay = 22;
  GetToday(&today);
  EXPECT_EQ(20261222, today);
}

}  // namespace
