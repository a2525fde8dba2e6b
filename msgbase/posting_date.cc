/*
 * Checks calendar dates, converts them and numbers their days. Both text readers take one path:
 * fixed positions are tested for separators and digits, Digits turns the groups into numbers, and
 * RealDate refuses a day the calendar lacks. DayNumber and DateOfDayNumber are inverses over a
 * count whose years begin in March, and Weekday rests on that count.
 */
#include "msgbase/posting_date.h"

#include <cstdio>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Digits(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

std::optional<PostingDate> RealDate(int year, int month, int day) {
  // The month range is tested first, because DaysInMonth indexes its table with month - 1.
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return PostingDate{year, month, day};
}

}  // namespace

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::string PostingDate::ToString() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::optional<PostingDate> ParseIsoDate(const std::string& text) {
  const char* t = text.c_str();
  // The length test comes first, so the positions read here and below lie inside the text.
  if (text.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsDigit(t[i])) return std::nullopt;
  return RealDate(Digits(t, 4), Digits(t + 5, 2), Digits(t + 8, 2));
}

std::optional<PostingDate> ReadPostingDate(const uint8_t* field) {
  if (field[0] != 8) return std::nullopt;
  const char* t = reinterpret_cast<const char*>(field + 1);
  if (t[2] != '-' || t[5] != '-') return std::nullopt;
  for (int i : {0, 1, 3, 4, 6, 7})
    if (!IsDigit(t[i])) return std::nullopt;
  int year = Digits(t + 6, 2);
  year += year >= 80 ? 1900 : 2000;
  return RealDate(year, Digits(t, 2), Digits(t + 3, 2));
}

// Days counted from 0000-03-01 of the proleptic calendar, so that the leap day
// ends each year of the count; day 0 of the result is 0001-01-01.
constexpr int64_t kFirstOfJanuaryYearOne = 306;

int64_t DayNumber(const PostingDate& date) {
  // January and February count as months 10 and 11 of the year before, so 0001-01-01 has year 0,
  // dayOfYear (153 * 10 + 2) / 5 = 306 and result 306 - 306 = 0.
  int64_t year = date.year - (date.month <= 2 ? 1 : 0);
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;
  int64_t dayOfYear = (153 * (date.month + (date.month > 2 ? -3 : 9)) + 2) / 5 + date.day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - kFirstOfJanuaryYearOne;
}

PostingDate DateOfDayNumber(int64_t day) {
  day += kFirstOfJanuaryYearOne;
  int64_t era = (day >= 0 ? day : day - 146096) / 146097;
  int64_t dayOfEra = day - era * 146097;
  // Takes out the leap days before dividing, so the last day of an era stays in year 399: (146096
  // - 100 + 4 - 1) / 365 = 399, where 146096 / 365 would give 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 is March
  PostingDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int Weekday(const PostingDate& date) {
  return static_cast<int>(DayNumber(date) % 7);  // 0001-01-01 was a Monday
}
