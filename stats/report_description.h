// What a report is told before it is written: the board and its name, the
// period, the options in force, the format and what the options change.
// The run builds one ReportDescription and hands it to every writer (the text
// report's sections and closing block, the overview, CSV, JSON and HTML).
#ifndef STATS_REPORT_DESCRIPTION_H_
#define STATS_REPORT_DESCRIPTION_H_

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// A day of the calendar, as the period names it.
struct CalendarDay {
  int year = 0;   // 1 to 9999
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// "YYYY-MM-DD".
inline std::string IsoDayText(const CalendarDay& day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
  return text;
}

// The posting dates a report counts, both ends inclusive; none at an end
// that was not given.
struct ReportPeriod {
  std::optional<CalendarDay> since;
  std::optional<CalendarDay> until;
  bool moving = false;  // from --days or --period: the CSV then names it in two columns of its own

  bool Given() const { return since.has_value() || until.has_value(); }
  // "A to B", "from A", "until B" with the days as "YYYY-MM-DD"; empty
  // without either end.
  std::string RangeText() const {
    if (since && until) return IsoDayText(*since) + " to " + IsoDayText(*until);
    if (since) return "from " + IsoDayText(*since);
    if (until) return "until " + IsoDayText(*until);
    return {};
  }
  // The text report's line under the board line: "Posted " and the range;
  // empty without a period.
  std::string PostedLine() const { return Given() ? "Posted " + RangeText() : std::string(); }
};

enum class ReportFileFormat { kText, kCsv, kJson, kHtml, kAnsi, kAnsiPlain, kAvatar };

struct ReportDescription {
  unsigned board = 0;                   // 1 to 255; 0 in the overview of every board
  std::optional<std::string> name;      // the board name in code page 437, as the text report shows it
  std::optional<std::string> nameUtf8;  // the same name as typed, in UTF-8, for the UTF-8 outputs
  ReportPeriod period;
  std::vector<std::string> options;  // the options in force, as typed ("--top 10", "--skip-deleted")
  ReportFileFormat format = ReportFileFormat::kText;
  std::optional<uint64_t> top;           // rows shown per section under --top; none shows every row
  bool utf8 = false;                     // the text report in UTF-8 with LF line ends
  std::optional<std::string> indexFile;  // the index a board's page links back to (--all), by its file name
  bool percent = false;                  // --percent: each row also shows its share
  std::optional<std::string> title;      // --title as typed: the page's and the bulletin's heading
  std::string madeAt;                    // "YYYY-MM-DD HH:MM" in local time, when the report was made

  // The rows shown per section: the --top figure, 0 for every row.
  uint64_t RowLimit() const { return top.value_or(0); }
};

#endif  // STATS_REPORT_DESCRIPTION_H_
