// The pieces of the CSV, JSON and HTML writers that the optional sections'
// writers share with the board's report, so that every row of a format is
// written the one way; and those writers, which the board's report calls.
#ifndef STATS_REPORT_FORMATS_PARTS_H_
#define STATS_REPORT_FORMATS_PARTS_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "stats/report_formats.h"

namespace format_part {

// A board's CSV line: the section, `text` (UTF-8, quoted where needed), the
// count, three empty fields with `textColumns` (--text), with `shareOf` the
// share of *shareOf as "6.3", and `periodFields`.
void CsvRow(std::string_view section, std::string_view text, uint64_t count, bool textColumns, const uint64_t* shareOf,
            std::string_view periodFields, std::string* out);
// The fields of a moving period that end every line of the board's CSV
// (",2026-12-20,2026-12-26"); none otherwise.
std::string CsvPeriodFields(const ReportDescription& description);
// A share as the CSV and JSON give it: "6.3", without the percent sign.
void ShareNumber(uint64_t count, uint64_t total, std::string* out);
void Number(uint64_t value, std::string* out);
// `text` (valid UTF-8) as a JSON string.
void JsonString(std::string_view text, std::string* out);
// A JSON member's `"key": ` at the indent of `depth`, after the line end of
// the one before it ("," unless `first`).
void JsonKey(const char* key, int depth, bool first, std::string* out);
// UTF-8 text for HTML, escaped.
void HtmlText(std::string_view text, std::string* out);
// A ranked section of the page as the classic sections' (a table with a bar
// per row, a share per row under --percent, its total).
void HtmlSection(const ReportDescription& description, const FormatReport& report, const char* id, const char* title,
                 const char* textColumn, const char* totalNoun, const char* none, const FormatSection& section,
                 std::string* out);

}  // namespace format_part

// The optional sections of a board's report in each format, after the
// classic ones; nothing when the report holds neither activity nor pairs.
// CSV: rows "weekday" (Monday to Sunday, then unknown), "hour" (00 to 23,
// unknown), "month" (YYYY-MM, unknown), "grid" ("Monday 00" to "Sunday 23"),
// "pairs" ("Ann Carter -> All").
void AppendCsvActivity(const ReportDescription& description, const FormatReport& report, std::string* out);
// JSON: the members "activity" and "pairs" (see AppendJson).
void AppendJsonActivity(const ReportDescription& description, const FormatReport& report, std::string* out);
// HTML: the charts of the hours, weekdays, months and the weekday-by-hour
// heat map, and the pairs' table.
void AppendHtmlActivity(const ReportDescription& description, const FormatReport& report, std::string* out);

#endif  // STATS_REPORT_FORMATS_PARTS_H_
