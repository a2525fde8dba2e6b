// The statistics report: three sections (subjects, authors, recipients),
// each ranked by count with its total, then a closing block.
#ifndef STATS_REPORT_H_
#define STATS_REPORT_H_

#include <cstdint>

#include "platform/text_stream.h"
#include "stats/tally.h"

// The program/version line's second field: exactly 21 characters.
inline constexpr char RunLabel[] = "Subjects/Names Report";
static_assert(sizeof(RunLabel) == 22, "RunLabel holds 21 characters");
// The version text shown in the report: "1.00 ", with its trailing blank.
extern const char kReportVersion[];

// Set by the run before the sections are written: the stream every report
// line goes to, and the board name (null when none was given).
extern TextStream* ReportStream;
extern const char* ReportBoardName;

// A new ring holding a copy of every node of `list` (same text, same count),
// counts never rising from its top, equal counts in list order. Out of
// memory ends the program with one of `markers` (top, new top, after equal
// counts, after a higher count) and status 2. Returns null for an empty list.
TallyNode* RankByCount(const TallyList& list, const char* const markers[4]);
NameTallyNode* RankByCount(const NameTallyList& list, const char* const markers[4]);

void WriteSubjectSection(unsigned board);
void WriteAuthorSection(unsigned board);
void WriteRecipientSection(unsigned board);
void WriteReportTrailer();

#endif  // STATS_REPORT_H_
