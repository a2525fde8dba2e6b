// The statistics report: three sections (subjects, authors, recipients),
// each ranked by count with its total, then a closing block.
#ifndef STATS_REPORT_H_
#define STATS_REPORT_H_

#include <cstdint>
#include <string>

#include "platform/text_stream.h"
#include "stats/activity.h"
#include "stats/pairs.h"
#include "stats/rank_by_count.h"
#include "stats/report_description.h"
#include "stats/report_formats.h"
#include "stats/tally.h"

// The program/version line's second field: exactly 21 characters.
inline constexpr char RunLabel[] = "Subjects/Names Report";
static_assert(sizeof(RunLabel) == 22, "RunLabel holds 21 characters");
// The version text shown in the report: "1.00 ", with its trailing blank.
extern const char kReportVersion[];

// The text report's parts, on `stream`, as `description` says: the board
// line (its name or its number), the period's line, --top's limit and the
// UTF-8 form. Each section ranks its list first: out of memory there ends
// the program as in RankByCount, with the section's markers.
void WriteSubjectSection(TextStream& stream, const ReportDescription& description);
void WriteAuthorSection(TextStream& stream, const ReportDescription& description);
void WriteRecipientSection(TextStream& stream, const ReportDescription& description);
void WriteReportTrailer(TextStream& stream);

// The frame an optional section opens with, as the classic sections' (the
// rules, the program line, the board line and the period), then `title` and
// `columns`, each one line ending in LF, and the rule under them.
void WriteSectionHeading(TextStream& stream, const ReportDescription& description, const char* title,
                         const char* columns);
// Bytes in code page 437 with LF line ends, as the report takes them: in
// UTF-8 for a UTF-8 report, with the stream's line ends.
void WriteReportText(TextStream& stream, const ReportDescription& description, const std::string& text);
// A ranked row as the classic sections show it, in code page 437 with an LF:
// a blank, `text` cut to 67 characters, full stops up to column 69, then the
// count. With `shareOf` (--percent) the text is cut to 60 and the full stops
// end at column 62, so that the count and the share after it, right-aligned
// in 7 columns (count * 100 / *shareOf, FormatShare), keep the row's 70
// columns for a count of one digit.
void AppendReportRow(std::string_view text, uint64_t count, const uint64_t* shareOf, std::string* out);
// AppendReportRow's rows made in place, for many rows: with the report's
// line end (CR LF when `crlf`), and a share worked out once for a run of
// equal counts, as rows come highest count first.
class ReportRowMaker {
 public:
  // The room a row may take.
  static constexpr size_t kLongestRow = 100;

  ReportRowMaker(const uint64_t* shareOf, bool crlf) : shareOf_(shareOf), crlf_(crlf) {}
  // Makes the row at `row`; returns its end.
  char* Row(std::string_view text, uint64_t count, char* row);
  // Makes the figures of a row whose text part lies before `at`: the
  // count, the share, the line end. Returns the row's end. A few bytes
  // past the end may be written too, within the row's room.
  char* Figures(uint64_t count, char* at);

 private:
  const uint64_t* shareOf_;
  bool crlf_;
  uint64_t lastCount_ = 0;
  bool shareMade_ = false;
  char share_[8];  // the share of lastCount_ right-aligned in 7 columns, when shareMade_
};
// A section's opening lines: rule, program line, rule, the board line and
// the period's line with the empty line under them.
void WriteSectionFrame(TextStream& stream, const ReportDescription& description);
// The overview of every board in the text layout.
void WriteBoardsReport(TextStream& stream, const ReportDescription& description, const FormatOverview& overview);

// The board's report in description.format (CSV, JSON or HTML): the three
// sections ranked (out of memory as in RankByCount, with each section's
// markers), then written to `file` a few hundred kilobytes at a time, the
// rows read from the rankings one by one, and the text statistics after
// them when `text` is given. The file is not committed. With `activity` the
// report also holds the activity, with `pairs` the pairs.
void WriteFormatReport(const ReportDescription& description, OutputFile& file, const TextSections* text = nullptr,
                       const Activity* activity = nullptr, const PairTally* pairs = nullptr);
// The overview in description.format (CSV, JSON or HTML), to `file`.
void WriteFormatOverview(const ReportDescription& description, const FormatOverview& overview, OutputFile& file);

#endif  // STATS_REPORT_H_
