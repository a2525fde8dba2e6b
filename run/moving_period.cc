#include "run/moving_period.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

// Days counted from 0000-03-01 of the proleptic calendar, so that the leap day
// ends each year of the count; day 0 of the result is 0001-01-01.
constexpr int64_t kFirstOfJanuaryYearOne = 306;

int64_t DayNumber(const PostingDate& date) {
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

DayRange LastDays(const PostingDate& today, uint64_t days) {
  int64_t back = days - 1 > static_cast<uint64_t>(DayNumber(today)) ? DayNumber(today)
                                                                    : static_cast<int64_t>(days - 1);
  return {DateOfDayNumber(DayNumber(today) - back), today};
}

std::optional<DayRange> NamedPeriod(const PostingDate& today, std::string_view name) {
  const int64_t day = DayNumber(today);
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
