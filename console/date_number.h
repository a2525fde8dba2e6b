// Dates as typed text (month/day/year, ten characters, for example
// "12/25/1993") and as a DateNumber: year * 10000 + month * 100 + day, so
// that 25 December 1993 is 19931225 and comparing two numbers compares the
// dates.
#ifndef CONSOLE_DATE_NUMBER_H_
#define CONSOLE_DATE_NUMBER_H_

#include <cstdint>

// ParseDate's result for a text that is not exactly 10 characters long.
constexpr int16_t kDateTextWrongLength = 100;

// Checks a typed date of exactly 10 characters: month in positions 0-1, day
// in 3-4, year in 6-9; the separators at 2 and 5 are not examined. Years 1900
// to 2099; a year typed below 100 means 1900 plus it. February has 29 days in
// every year divisible by 4.
// Tidies the text on the way, also when the date then proves invalid: a
// one-digit month or day followed by a space is moved right ("1 " -> " 1"),
// every space in positions 0 to 5 becomes '0', and a year below 100 is
// written back as its four digits (the rewrite never passes position 10).
// Returns 1 and stores the DateNumber through `dateNumber` for a valid date;
// 0 for an invalid one; kDateTextWrongLength, changing nothing, for a text of
// another length. `dateNumber` is written only when 1 is returned.
int16_t ParseDate(char* text, int32_t* dateNumber);

// Writes `dateNumber` as "MM/DD/YYYY" into `destination`, which holds at
// least 11 bytes. A number from 0 to 99999999 is read as eight digits with
// leading zeros (10101 gives "01/01/0001"); any other number is no date and
// gives "00/00/0000".
void FormatDate(int32_t dateNumber, char* destination);

// Stores today's DateNumber, as the system reports the date.
void GetToday(int32_t* dateNumber);

#endif  // CONSOLE_DATE_NUMBER_H_
