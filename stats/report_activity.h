// The text report's optional sections: when a board talks (by weekday, by
// hour of the day, by month, and weekday against hour) and who writes to
// whom. Each takes its figures as arguments, so that any board's report can
// write them; each opens a page of its own after the sections before it.
#ifndef STATS_REPORT_ACTIVITY_H_
#define STATS_REPORT_ACTIVITY_H_

#include <cstdint>
#include <string>

#include "platform/text_stream.h"
#include "stats/activity.h"
#include "stats/pairs.h"
#include "stats/report_description.h"
#include "stats/work_memory.h"

// "Monday" to "Sunday", Monday first.
extern const char* const kWeekdayNames[7];
// "YYYY-MM" of activity.months[i].
std::string MonthLabel(const Activity& activity, size_t i);

// A row of an activity section in code page 437 with an LF: two blanks, the
// label in 9 columns, the count right-aligned in 10, under --percent its
// share of `counted` right-aligned in 7, two blanks and a bar of up to 40
// block characters (0xDB), `count` against `largest` rounded half up, at
// least one for any count above 0.
void AppendActivityRow(const char* label, uint64_t count, uint64_t largest, const uint64_t* shareOf, std::string* out);

// The four activity sections: the weekdays Monday to Sunday, the hours 00 to
// 23, the months from the earliest readable date to the latest, each with a
// last row "unknown" of the headers whose date (or time, for the hours)
// could not be read, and the 7 by 24 grid of the headers with both, one
// shade per cell by ShadeLevel: blank, 0xB0, 0xB1, 0xB2, 0xDB. `counted` is
// the messages counted, which the shares are of.
void WriteActivitySections(TextStream& stream, const ReportDescription& description, const Activity& activity,
                           uint64_t counted);

// The pairs "Author -> Recipient", most frequent first, ties in first-seen
// order, as rows of the classic layout; --top cuts it as the others.
void WritePairSection(TextStream& stream, const ReportDescription& description, const PairTally& pairs,
                      uint64_t counted);

// The rows of the pair section made ahead, in the report's own bytes (its
// encoding and line ends), on any thread: all that the section's writing
// needs of the pairs.
struct PairRows {
  WorkArray<char> bytes;
  uint64_t distinct = 0;  // pairs in all
  uint64_t shown = 0;     // of them, rows shown under --top
};
PairRows MakePairRows(const ReportDescription& description, const PairTally& pairs, uint64_t counted);
void WritePairSection(TextStream& stream, const ReportDescription& description, const PairRows& rows);

// The text of a pair's row: "Ann Carter -> All".
std::string PairText(const PairTally::Pair& pair);

#endif  // STATS_REPORT_ACTIVITY_H_
