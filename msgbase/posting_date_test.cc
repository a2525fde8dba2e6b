#include "msgbase/posting_date.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParseIsoDate, TakesOnlyRealDays) {
  struct Case {
    const char* text;
    int key;  // 0: refused
  };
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
  const Case cases[] = {
      {"\x08" "12-31-79", 20791231}, {"\x08" "01-01-80", 19800101}, {"\x08" "06-15-99", 19990615},
      {"\x08" "01-01-00", 20000101}, {"\x08" "02-29-00", 20000229}, {"\x08" "02-29-01", 0},
      {"\x08" "00-00-00", 0},        {"\x08" "13-01-94", 0},        {"\x08" "1a-01-94", 0},
      {"\x07" "01-01-94", 0},        {"\x08" "01/01/94", 0},        {std::string("\x08\0\0\0\0\0\0\0\0", 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field.substr(1));
    std::optional<PostingDate> date = ReadPostingDate(reinterpret_cast<const uint8_t*>(c.field.data()));
    EXPECT_EQ(c.key, date ? date->key() : 0);
  }
  EXPECT_EQ("1994-03-07", ReadPostingDate(reinterpret_cast<const uint8_t*>("\x08" "03-07-94"))->ToString());
}

}  // namespace
