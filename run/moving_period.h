// Periods that move with the calendar: the last N days, this or last week,
// month or year, counted from today's date.
#ifndef RUN_MOVING_PERIOD_H_
#define RUN_MOVING_PERIOD_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "msgbase/posting_date.h"

// A first and a last day, both counted.
struct DayRange {
  PostingDate first;
  PostingDate last;
};

// The `days` days up to and including `today`. REQUIRES: days >= 1.
DayRange LastDays(const PostingDate& today, uint64_t days);

// The names NamedPeriod takes, in the order the help gives them.
inline constexpr std::string_view kPeriodNames[] = {"today",      "yesterday",  "this-week", "last-week",
                                                    "this-month", "last-month", "this-year", "last-year"};

// A named period around `today`: "today", "yesterday", "this-week",
// "last-week", "this-month", "last-month", "this-year", "last-year". Weeks
// run from Monday to Sunday. A period that contains today ends today, as no
// message is posted later; a past one ends on its last day. None for any
// other name.
std::optional<DayRange> NamedPeriod(const PostingDate& today, std::string_view name);

struct RunOptions;

// The period of --days or --period around `today`; none without either.
// REQUIRES: a --period name that NamedPeriod takes, as the options' parse
// makes sure.
std::optional<DayRange> MovingPeriod(const RunOptions& options, const PostingDate& today);

#endif  // RUN_MOVING_PERIOD_H_
