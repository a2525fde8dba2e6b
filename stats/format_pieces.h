// The pieces the CSV, JSON and HTML writers build their rows from, shared by
// the board's report, the overview and the writers of further sections, so
// that every section escapes and lays out its values alike; and the further
// sections' writers, which the board's report calls. Texts given are UTF-8
// unless said otherwise. An internal header of the report's formats.
#ifndef STATS_FORMAT_PIECES_H_
#define STATS_FORMAT_PIECES_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/report_formats.h"

// ------------------------------------------------ shared by every format

// A text that should be UTF-8 already (the board name, dates, options); one
// that is not is taken as code page 437 bytes.
std::string FormatGivenText(std::string_view text);
// Between rows: hands the bytes so far to the report's spill once there are
// enough of them.
void FormatRowDone(const FormatReport& report, std::string* out);
void AppendFormatNumber(uint64_t value, std::string* out);
// A share as the CSV and JSON give it: "6.3", without the percent sign.
void AppendFormatShareNumber(uint64_t count, uint64_t total, std::string* out);

// A section's rows in order, from its source or from its own list.
class FormatRowCursor {
 public:
  explicit FormatRowCursor(const FormatSection& section) : section_(section) {
    if (section_.source) section_.source->Rewind();
  }
  bool Next(FormatRow* row) {
    if (section_.source) return section_.source->Next(row);
    if (next_ == section_.rows.size()) return false;
    *row = section_.rows[next_++];
    return true;
  }

 private:
  const FormatSection& section_;
  size_t next_ = 0;
};

// ------------------------------------------------ CSV

// A CSV field, quoted where RFC 4180 needs it, guarded against being taken
// for a formula.
void AppendFormatCsvField(std::string_view text, std::string* out);
// The fields of a moving period that end every line of the board's CSV:
// ",since,until" for the `header`, else ",2026-12-20,2026-12-26"; none for a
// fixed period.
std::string FormatCsvPeriodFields(const ReportPeriod& period, bool header);
// A board's CSV line: the board, the section, `text` (quoted where needed),
// the count, three empty fields with `textColumns` (--text), with `shareOf`
// the share of *shareOf as "6.3", and `periodFields`.
void AppendFormatCsvRow(unsigned board, std::string_view section, std::string_view text, uint64_t count,
                        bool textColumns, const uint64_t* shareOf, std::string_view periodFields, std::string* out);

// ------------------------------------------------ JSON

// A JSON string, escaped as the JSON library escapes it.
void AppendFormatJsonString(std::string_view text, std::string* out);
// `"key": ` at the indent of `depth` levels, after ",\n" (or "\n" when first).
void AppendFormatJsonKey(const char* key, int depth, bool first, std::string* out);

// ------------------------------------------------ HTML

// Text for an HTML element or attribute value.
void AppendFormatHtmlText(std::string_view text, std::string* out);
// A bar's width: `count` against `largest` in percent with one decimal.
void AppendFormatBarWidth(uint64_t count, uint64_t largest, std::string* out);

struct FormatHtmlSectionLayout {
  const char* id;
  const char* title;
  const char* textColumn;
  const char* totalNoun;   // "messages", "authors", "recipients"
  const char* none;        // the line of an empty section
  const char* emptyLabel;  // the label of an empty text: "(no subject)"
};
// A ranked section of the page as the classic sections' (a table with a bar
// per row, a share per row under --percent, its total); in report_html.cc.
void AppendFormatHtmlSection(const ReportDescription& description, const FormatReport& report,
                             const FormatHtmlSectionLayout& layout, const FormatSection& section, std::string* out);

// ------------------------------------------------ the further sections

// The optional sections of a board's report in each format, after the
// classic ones; nothing when the report holds neither activity nor pairs
// (report_formats_activity.cc).
// CSV: rows "weekday" (Monday to Sunday, then unknown), "hour" (00 to 23,
// unknown), "month" (YYYY-MM, unknown), "grid" ("Monday 00" to "Sunday 23"),
// "pairs" ("Ann Carter -> All").
void AppendCsvActivity(const ReportDescription& description, const FormatReport& report, std::string* out);
// JSON: the members "activity" and "pairs" (see AppendJson).
void AppendJsonActivity(const ReportDescription& description, const FormatReport& report, std::string* out);
// HTML: the charts of the hours, weekdays, months and the weekday-by-hour
// heat map, and the pairs' table.
void AppendHtmlActivity(const ReportDescription& description, const FormatReport& report, std::string* out);

#endif  // STATS_FORMAT_PIECES_H_
