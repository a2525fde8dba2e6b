// The statistics report: three sections (subjects, authors, recipients),
// each ranked by count with its total, then a closing block.
#ifndef STATS_REPORT_H_
#define STATS_REPORT_H_

#include <cstdint>
#include <string>

#include "platform/text_stream.h"
#include "stats/report_formats.h"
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

// What the options change in the report; all off for the classic report.
struct ReportSettings {
  uint64_t top = 0;                 // rows shown per section; 0 for all
  bool utf8 = false;                // texts in UTF-8 (the stream ends lines with LF)
  const char* boardNameUtf8 = nullptr;  // the name as typed, for a UTF-8 report
  std::string period;               // the headings' line for the period; empty without one
};
extern ReportSettings ReportOptions;

// A new ring holding a copy of every node of `list` (same text, same count),
// counts never rising from its top, equal counts in list order. Out of
// memory ends the program with one of `markers` (top, new top, after equal
// counts, after a higher count) and status 2. Returns null for an empty list.
TallyNode* RankByCount(const TallyList& list, const char* const markers[4]);
NameTallyNode* RankByCount(const NameTallyList& list, const char* const markers[4]);

// A section ranked for the report formats: its rows up to ReportOptions.top
// (texts owned by the ranking) and its totals. Out of memory as in
// RankByCount, with the section's markers.
FormatSection CollectSubjects();
FormatSection CollectAuthors();
FormatSection CollectRecipients();

// The overview of every board in the text layout, on ReportStream.
void WriteBoardsReport(const FormatOverview& overview);

void WriteSubjectSection(unsigned board);
void WriteAuthorSection(unsigned board);
void WriteRecipientSection(unsigned board);
void WriteReportTrailer();

#endif  // STATS_REPORT_H_
