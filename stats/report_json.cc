// The report as JSON: a board's totals and sections, and the overview's
// boards, written as the JSON library writes them with an indent of two.
#include <optional>
#include <string>

#include "stats/format_pieces.h"
#include "stats/report_formats.h"
#include "text/code_page_437.h"

namespace {

// A text given on the command line (see FormatGivenText) as a JSON string.
void AppendJsonGivenText(std::string_view text, std::string* out) {
  // Quotes the text only after FormatGivenText has converted it, so what stands between the quotes
  // is the converted form.
  AppendFormatJsonString(FormatGivenText(text), out);
}

// Writes a value only, so the key must already stand in *out. A bound that was not given becomes a
// bare null, not a quoted text, and the member is still there for a reader to find.
void AppendJsonDay(const std::optional<CalendarDay>& day, std::string* out) {
  if (day)
    AppendFormatJsonString(IsoDayText(*day), out);
  else
    out->append("null");
}

// No caller here writes a comma between members: that is left to AppendFormatJsonKey, steered by
// first. Pass true just for the member right after an opening brace, and the depth of the object
// it belongs to.
void AppendJsonNumberMember(const char* key, uint64_t value, int depth, bool first, std::string* out) {
  AppendFormatJsonKey(key, depth, first, out);
  AppendFormatNumber(value, out);
}

// The members the board's report and the overview open with: the period and
// the options (at depth 1).
void AppendJsonPeriodAndOptions(const ReportDescription& description, bool first, std::string* out) {
  // Only this member takes the caller's first: the overview opens with it, while the board's
  // report has board and name before it.
  AppendFormatJsonKey("since", 1, first, out);
  AppendJsonDay(description.period.since, out);
  AppendFormatJsonKey("until", 1, false, out);
  AppendJsonDay(description.period.until, out);
  AppendFormatJsonKey("options", 1, false, out);
  // Returns early so that an empty list stays on one line as [], without the line break that
  // closes a filled one.
  if (description.options.empty()) {
    out->append("[]");
    return;
  }
  out->push_back('[');
  for (size_t i = 0; i < description.options.size(); ++i) {
    // The separator goes before each option, never after, so the last one leaves no trailing
    // comma. Two options come out as a bracket, a line with the first and its comma, a line with
    // the second, and the closing bracket.
    out->append(i == 0 ? "\n    " : ",\n    ");
    AppendJsonGivenText(description.options[i], out);
  }
  out->append("\n  ]");
}

// A section's member: its rows, each an object of its text, its count and
// under --percent its share of the messages.
void AppendJsonSection(const ReportDescription& description, const FormatReport& report, const char* key,
                       const FormatSection& section, std::string* out) {
  // One buffer serves all rows. It must be cleared for each, because the conversion appends to
  // what is there.
  std::string text;
  AppendFormatJsonKey(key, 1, false, out);
  out->push_back('[');
  bool first = true;
  FormatRowCursor rows(section);
  for (FormatRow row; rows.Next(&row);) {
    text.clear();
    // Row texts are held in code page 437 and have to become UTF-8 before they are quoted.
    AppendCodePage437AsUtf8(row.text, &text);
    out->append(first ? "\n    {\"text\": " : ",\n    {\"text\": ");
    AppendFormatJsonString(text, out);
    out->append(", \"count\": ");
    AppendFormatNumber(row.count, out);
    // The divisor is the subjects' total, written as messages under totals, for authors and
    // recipients too. Their own totals would not give a share of the messages.
    if (description.percent) {
      out->append(", \"share\": ");
      AppendFormatShareNumber(row.count, report.subjects.total, out);
    }
    out->push_back('}');
    first = false;
    // Called once the row's object is closed, so *out never ends in the middle of a row at this
    // point.
    FormatRowDone(report, out);
  }
  // If first is still true no row came, and the bracket closes on the same line as [].
  out->append(first ? "]" : "\n  ]");
}

// A board's object of the overview, its members after the opening brace.
void AppendJsonBoard(const FormatOverview& overview, const FormatBoard& board, std::string* out) {
  const bool names = overview.ShowsNames();
  AppendJsonNumberMember("board", board.board, 3, true, out);
  // Without names in the overview the member is left out altogether; with them, a board that has
  // none gets null. A reader can tell the two apart.
  if (names) {
    AppendFormatJsonKey("name", 3, false, out);
    if (board.nameUtf8)
      AppendJsonGivenText(*board.nameUtf8, out);
    else
      out->append("null");
  }
  AppendJsonNumberMember("headers", board.headers, 3, false, out);
  AppendJsonNumberMember("deleted", board.deleted, 3, false, out);
  AppendFormatJsonKey("first", 3, false, out);
  if (board.first)
    AppendJsonGivenText(*board.first, out);
  else
    out->append("null");
  AppendFormatJsonKey("last", 3, false, out);
  if (board.last)
    AppendJsonGivenText(*board.last, out);
  else
    out->append("null");
  if (overview.index) {
    AppendFormatJsonKey("file", 3, false, out);
    AppendJsonGivenText(board.file, out);
  }
  // Both members come and go together, after the others. An empty weekday and an hour below 0 each
  // mean that there is none and give null.
  if (overview.busiest) {
    AppendFormatJsonKey("busiest_weekday", 3, false, out);
    if (board.busiestDay.empty())
      out->append("null");
    else
      AppendJsonGivenText(board.busiestDay, out);
    AppendFormatJsonKey("busiest_hour", 3, false, out);
    // The sign is tested before the cast: -1 turned into uint64_t would be written as
    // 18446744073709551615.
    if (board.busiestHour < 0)
      out->append("null");
    else
      AppendFormatNumber(static_cast<uint64_t>(board.busiestHour), out);
  }
}

}  // namespace

// Writes one object from its opening to its closing brace. Each helper adds members at depth 1 and
// relies on the ones before it, so only board may be passed as first.
void AppendJson(const ReportDescription& description, const FormatReport& report, std::string* out) {
  out->push_back('{');
  AppendJsonNumberMember("board", description.board, 1, true, out);
  AppendFormatJsonKey("name", 1, false, out);
  if (description.nameUtf8)
    AppendJsonGivenText(*description.nameUtf8, out);
  else
    out->append("null");
  AppendJsonPeriodAndOptions(description, false, out);
  AppendFormatJsonKey("totals", 1, false, out);
  out->push_back('{');
  AppendJsonNumberMember("messages", report.subjects.total, 2, true, out);
  AppendJsonNumberMember("authors", report.authors.total, 2, false, out);
  AppendJsonNumberMember("recipients", report.recipients.total, 2, false, out);
  // The left_out object exists only when a row limit is set. It is the last member of totals, so
  // the brace that follows closes totals itself.
  if (description.top) {
    AppendFormatJsonKey("left_out", 2, false, out);
    out->push_back('{');
    AppendJsonNumberMember("subjects", report.subjects.leftOut, 3, true, out);
    AppendJsonNumberMember("authors", report.authors.leftOut, 3, false, out);
    AppendJsonNumberMember("recipients", report.recipients.leftOut, 3, false, out);
    out->append("\n    }");
  }
  out->append("\n  }");
  AppendJsonSection(description, report, "subjects", report.subjects, out);
  AppendJsonSection(description, report, "authors", report.authors, out);
  AppendJsonSection(description, report, "recipients", report.recipients, out);
  // The text statistics are optional, and their member is missing when the report has none. They
  // and the activity are added to the same object, so both have to come before the final brace.
  if (report.text) AppendTextJson(description, *report.text, out);
  AppendJsonActivity(description, report, out);
  out->append("\n}\n");
}

void AppendJson(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  out->push_back('{');
  // Nothing stands before the period here, so it is the first member of the object.
  AppendJsonPeriodAndOptions(description, true, out);
  AppendFormatJsonKey("boards", 1, false, out);
  if (overview.boards.empty()) {
    out->append("[]");
  } else {
    out->push_back('[');
    bool first = true;
    for (const FormatBoard& board : overview.boards) {
      // The braces are written here and the members by AppendJsonBoard, which is why its board
      // member is always passed as first.
      out->append(first ? "\n    {" : ",\n    {");
      first = false;
      AppendJsonBoard(overview, board, out);
      out->append("\n    }");
    }
    out->append("\n  ]");
  }
  out->append("\n}\n");
}
