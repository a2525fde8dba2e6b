#include "console/date_number.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr size_t kDateTextLength = 10;

bool IsLeapYear(int year) { return year % 4 == 0; }

int DaysInMonth(int month, int year) {
  switch (month) {
    case 2: return IsLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
  }
}

}  // namespace

int16_t ParseDate(char* text, int32_t* dateNumber) {
  if (std::strlen(text) != kDateTextLength) return kDateTextWrongLength;

  if (text[1] == ' ') {
    text[1] = text[0];
    text[0] = ' ';
  }
  if (text[4] == ' ') {
    text[4] = text[3];
    text[3] = ' ';
  }
  for (size_t i = 0; i <= 5; ++i)
    if (text[i] == ' ') text[i] = '0';

  char yearText[5] = {text[6], text[7], text[8], text[9], '\0'};
  char monthText[3] = {text[0], text[1], '\0'};
  char dayText[3] = {text[3], text[4], '\0'};
  // Four or two characters cannot overflow an int, so atoi is well defined.
  int year = std::atoi(yearText);
  int month = std::atoi(monthText);
  int day = std::atoi(dayText);

  if (year < 100) {
    // From -999 + 1900 to 99 + 1900: three or four digits, so the rewrite
    // ends at position 10 at the latest.
    year += 1900;
    char written[12];
    int length = std::snprintf(written, sizeof written, "%d", year);
    std::memcpy(text + 6, written, static_cast<size_t>(length) + 1);
  }

  if (year < 1900 || year > 2099) return 0;
  if (month < 1 || month > 12) return 0;
  if (day < 1 || day > 31) return 0;
  if (day > DaysInMonth(month, year)) return 0;

  // Built from the values rather than by reading the joined texts, which
  // give a wrong number when a field holds a sign or a trailing non-digit
  // ("+1" reads as month 1 but joins as "1993+125"). For fields of digits
  // both ways give the same number.
  *dateNumber = static_cast<int32_t>(year * 10000 + month * 100 + day);
  return 1;
}

void FormatDate(int32_t dateNumber, char* destination) {
  if (dateNumber < 0 || dateNumber > 99999999) {
    std::memcpy(destination, "00/00/0000", kDateTextLength + 1);
    return;
  }
  char digits[12];
  std::snprintf(digits, sizeof digits, "%08d", static_cast<int>(dateNumber));
  const char layout[] = {digits[4], digits[5], '/',       digits[6], digits[7], '/',
                         digits[0], digits[1], digits[2], digits[3], '\0'};
  std::memcpy(destination, layout, sizeof layout);
}

void GetToday(int32_t* dateNumber) {
  int year = 0, month = 0, day = 0;
  GetPlatform().GetToday(&year, &month, &day);
  int64_t number = (static_cast<int64_t>(year) * 100 + month) * 100 + day;
  *dateNumber = static_cast<int32_t>(number);
}
