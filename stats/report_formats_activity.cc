// The optional sections of a board's report (activity and pairs) as CSV,
// JSON and HTML.
#include <cstdio>
#include <string>
#include <vector>

#include "stats/format_pieces.h"
#include "stats/report_charts.h"
#include "text/code_page_437.h"

namespace {

// Index 0 is Monday, the order in which the weekday counts and the rows of the grid are read
// below, so both tables must keep it. The long names go to the CSV lines and the short ones to the
// HTML charts; the JSON arrays carry no names, only positions.
const char* const kDays[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const kShortDays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// Zero-padded, so hour 7 gives "07" and the labels sort as text in the order of the day. The
// buffer has room for two digits and the terminator; snprintf cuts off a longer number instead of
// overrunning it.
std::string HourLabel(int hour) {
  char label[4];
  std::snprintf(label, sizeof label, "%02d", hour);
  return label;
}

// `i` is an index into activity.months and must be below its size; the year and month are asked of
// the Activity for that index. March 2024 gives "2024-03", padded so that text order is date
// order.
std::string MonthText(const Activity& activity, size_t i) {
  char label[16];
  std::snprintf(label, sizeof label, "%04d-%02d", activity.YearOf(i), activity.MonthOf(i));
  return label;
}

// "from -> to" in UTF-8.
std::string PairUtf8(const FormatPair& pair) {
  // Both conversions append to the same string, so the order of these calls is the order in the
  // result.
  std::string text;
  AppendCodePage437AsUtf8(pair.from, &text);
  text += " -> ";
  AppendCodePage437AsUtf8(pair.to, &text);
  return text;
}

// A JSON array of counts on one line: "[1, 2, 3]"; their shares of `total`
// instead with `shares`.
void AppendJsonCounts(const uint64_t* counts, size_t n, bool shares, uint64_t total, std::string* out) {
  // The caller vouches that `counts` holds at least `n` values. Commas go before every value but
  // the first, so n = 0 gives "[]". `total` is used only with `shares`.
  out->push_back('[');
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) out->append(", ");
    if (shares)
      AppendFormatShareNumber(counts[i], total, out);
    else
      AppendFormatNumber(counts[i], out);
  }
  out->push_back(']');
}

// Writes the counts by position: weekdays from Monday, hours from 0. Under --percent the weekdays
// and hours get a second array of the same length and order, while a month carries its share in
// its own object. The grid stays in counts either way.
void AppendJsonActivityMember(const ReportDescription& description, const Activity& activity, uint64_t total,
                              std::string* out) {
  AppendFormatJsonKey("activity", 1, false, out);
  out->push_back('{');
  // True is passed for the first member of the object only; a member put ahead of this one would
  // have to take the true over.
  AppendFormatJsonKey("weekday", 2, true, out);
  AppendJsonCounts(activity.weekday, 7, false, total, out);
  if (description.percent) {
    AppendFormatJsonKey("weekday_share", 2, false, out);
    AppendJsonCounts(activity.weekday, 7, true, total, out);
  }
  AppendFormatJsonKey("hour", 2, false, out);
  AppendJsonCounts(activity.hour, 24, false, total, out);
  if (description.percent) {
    AppendFormatJsonKey("hour_share", 2, false, out);
    AppendJsonCounts(activity.hour, 24, true, total, out);
  }
  AppendFormatJsonKey("month", 2, false, out);
  out->push_back('[');
  for (size_t i = 0; i < activity.months.size(); ++i) {
    // The separator leads each row, so the last one is not followed by a comma, which JSON does
    // not allow.
    out->append(i == 0 ? "\n      {\"month\": " : ",\n      {\"month\": ");
    AppendFormatJsonString(MonthText(activity, i), out);
    out->append(", \"count\": ");
    AppendFormatNumber(activity.months[i], out);
    if (description.percent) {
      out->append(", \"share\": ");
      AppendFormatShareNumber(activity.months[i], total, out);
    }
    out->push_back('}');
  }
  // Without months the array closes at once as "[]"; otherwise the bracket goes on a line of its
  // own below the rows.
  out->append(activity.months.empty() ? "]" : "\n    ]");
  AppendFormatJsonKey("grid", 2, false, out);
  out->push_back('[');
  // Seven inner arrays of 24 counts, one line per weekday.
  for (int day = 0; day < 7; ++day) {
    out->append(day == 0 ? "\n      " : ",\n      ");
    AppendJsonCounts(activity.grid[day], 24, false, total, out);
  }
  out->append("\n    ]");
  AppendFormatJsonKey("unknown_date", 2, false, out);
  AppendFormatNumber(activity.unknownDate, out);
  AppendFormatJsonKey("unknown_time", 2, false, out);
  AppendFormatNumber(activity.unknownTime, out);
  out->append("\n  }");
}

void AppendJsonPairsMember(const ReportDescription& description, const FormatPairs& pairs, uint64_t total,
                           std::string* out) {
  AppendFormatJsonKey("pairs", 1, false, out);
  out->push_back('[');
  std::string text;
  for (size_t i = 0; i < pairs.rows.size(); ++i) {
    const FormatPair& pair = pairs.rows[i];
    out->append(i == 0 ? "\n    {\"from\": " : ",\n    {\"from\": ");
    // The conversion appends, so the shared buffer is emptied before each name; otherwise "to"
    // would begin with the text of "from".
    text.clear();
    AppendCodePage437AsUtf8(pair.from, &text);
    AppendFormatJsonString(text, out);
    out->append(", \"to\": ");
    text.clear();
    AppendCodePage437AsUtf8(pair.to, &text);
    AppendFormatJsonString(text, out);
    out->append(", \"count\": ");
    AppendFormatNumber(pair.count, out);
    if (description.percent) {
      out->append(", \"share\": ");
      AppendFormatShareNumber(pair.count, total, out);
    }
    out->push_back('}');
  }
  out->append(pairs.rows.empty() ? "]" : "\n  ]");
}

// The section's figures told for screen readers beside its chart, and the
// headers it could not place.
void AppendUnknownLine(const char* what, uint64_t count, std::string* out) {
  // `what` goes into the page as it is, without escaping, so it has to be plain text free of
  // markup characters.
  out->append("<p class=\"totals\">").append(what).append(": ");
  AppendFormatNumber(count, out);
  out->append("</p>\n");
}

// Four sections, each with an id of its own and another for its chart. They show counts only: the
// description is not passed in, so --percent changes nothing here.
void AppendHtmlCharts(const Activity& activity, std::string* out) {
  std::vector<ChartPoint> hours;
  for (int hour = 0; hour < 24; ++hour) hours.push_back({HourLabel(hour), activity.hour[hour]});
  out->append("<section id=\"hours\">\n<h2>Messages by hour of the day</h2>\n");
  AppendColumnChart("hours-chart", "Messages by hour of the day", hours, 3, out);
  AppendUnknownLine("Unknown time", activity.unknownTime, out);
  out->append("</section>\n");

  std::vector<ChartPoint> days;
  for (int day = 0; day < 7; ++day) days.push_back({kShortDays[day], activity.weekday[day]});
  out->append("<section id=\"weekdays\">\n<h2>Messages by weekday</h2>\n");
  AppendBarChart("weekdays-chart", "Messages by weekday", days, out);
  AppendUnknownLine("Unknown date", activity.unknownDate, out);
  out->append("</section>\n");

  out->append("<section id=\"months\">\n<h2>Messages by month</h2>\n");
  // With no month to draw, a sentence takes the chart's place; the line of unknown dates still
  // follows and tells how many headers had none.
  if (activity.months.empty()) {
    out->append("<p class=\"none\">No readable dates.</p>\n");
  } else {
    std::vector<ChartPoint> months;
    for (size_t i = 0; i < activity.months.size(); ++i) months.push_back({MonthText(activity, i), activity.months[i]});
    AppendLineChart("months-chart", "Messages by month", months, out);
  }
  AppendUnknownLine("Unknown date", activity.unknownDate, out);
  out->append("</section>\n");

  std::vector<std::string> rows(kShortDays, kShortDays + 7);
  std::vector<std::string> columns;
  std::vector<uint64_t> cells;
  for (int hour = 0; hour < 24; ++hour) columns.push_back(HourLabel(hour));
  // Flattens the grid row by row into 168 cells: weekday d and hour h land at d * 24 + h, so
  // Tuesday 05 is cell 29. The order must match that of `rows` and `columns`.
  for (const auto& day : activity.grid) cells.insert(cells.end(), day, day + 24);
  out->append("<section id=\"grid\">\n<h2>Messages by weekday and hour</h2>\n");
  AppendHeatMap("grid-chart", "Messages by weekday and hour", rows, columns, cells, out);
  out->append("<p class=\"totals\">Darker cells hold more messages, by quarter of the busiest hour.</p>\n</section>\n");
}

}  // namespace

void AppendCsvActivity(const ReportDescription& description, const FormatReport& report, std::string* out) {
  // The pointer doubles as the switch: null means no share column, otherwise it points at the
  // message total inside `report`. Pairs are measured against the same total.
  const uint64_t* shareOf = description.percent ? &report.subjects.total : nullptr;
  // With text statistics the header line has more columns, so these rows are told to match it.
  const bool textColumns = report.text != nullptr;
  const std::string periodFields = FormatCsvPeriodFields(description.period, false);
  if (const Activity* activity = report.activity) {
    for (int day = 0; day < 7; ++day)
      AppendFormatCsvRow(description.board, "weekday", kDays[day], activity->weekday[day], textColumns, shareOf,
                         periodFields, out);
    // The same count of unknown dates also closes the months below, so adding up the lines of
    // several sections counts those headers more than once.
    AppendFormatCsvRow(description.board, "weekday", "unknown", activity->unknownDate, textColumns, shareOf,
                       periodFields, out);
    for (int hour = 0; hour < 24; ++hour)
      AppendFormatCsvRow(description.board, "hour", HourLabel(hour), activity->hour[hour], textColumns, shareOf,
                         periodFields, out);
    AppendFormatCsvRow(description.board, "hour", "unknown", activity->unknownTime, textColumns, shareOf, periodFields,
                       out);
    for (size_t i = 0; i < activity->months.size(); ++i)
      AppendFormatCsvRow(description.board, "month", MonthText(*activity, i), activity->months[i], textColumns, shareOf,
                         periodFields, out);
    AppendFormatCsvRow(description.board, "month", "unknown", activity->unknownDate, textColumns, shareOf, periodFields,
                       out);
    // 168 lines with texts such as "Monday 07", zero counts included; unlike the other three
    // groups, the grid has no "unknown" line.
    for (int day = 0; day < 7; ++day)
      for (int hour = 0; hour < 24; ++hour)
        AppendFormatCsvRow(description.board, "grid", std::string(kDays[day]) + " " + HourLabel(hour),
                           activity->grid[day][hour], textColumns, shareOf, periodFields, out);
  }
  if (report.pairs)
    for (const FormatPair& pair : report.pairs->rows)
      AppendFormatCsvRow(description.board, "pairs", PairUtf8(pair), pair.count, textColumns, shareOf, periodFields,
                         out);
}

void AppendJsonActivity(const ReportDescription& description, const FormatReport& report, std::string* out) {
  if (report.activity) AppendJsonActivityMember(description, *report.activity, report.subjects.total, out);
  if (report.pairs) AppendJsonPairsMember(description, *report.pairs, report.subjects.total, out);
}

void AppendHtmlActivity(const ReportDescription& description, const FormatReport& report, std::string* out) {
  if (report.activity) AppendHtmlCharts(*report.activity, out);
  if (report.pairs) {
    // The rows as the classic sections', their texts "from -> to" in code
    // page 437 as the base's.
    std::vector<std::string> texts;
    // Needed for correctness, not only speed: the rows keep c_str() pointers into these strings.
    // Were the vector to grow, its strings would move, and the pointers to short ones, stored
    // inside the string object, would dangle.
    texts.reserve(report.pairs->rows.size());
    FormatSection section;
    for (const FormatPair& pair : report.pairs->rows) {
      texts.push_back(std::string(pair.from) + " -> " + pair.to);
      section.rows.push_back({texts.back().c_str(), pair.count});
    }
    // The total is that of the distinct pairs, not of messages. `source` stays null, so the
    // section is read from `rows`.
    section.total = report.pairs->total;
    section.leftOut = report.pairs->leftOut;
    AppendFormatHtmlSection(description, report,
                            {"pairs", "Authors to recipients", "From -> To", "pairs", "No pairs.", ""}, section, out);
  }
}
