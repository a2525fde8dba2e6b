#include "msgbase/posting_date.h"

#include <cstdio>

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Digits(const char* text, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

std::optional<PostingDate> RealDate(int year, int month, int day) {
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return PostingDate{year, month, day};
}

}  // namespace

std::string PostingDate::ToString() const {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::optional<PostingDate> ParseIsoDate(const std::string& text) {
  const char* t = text.c_str();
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
