// The report as CSV: a board's sections one line a row, and the overview one
// line a board.
#include <string>

#include "stats/format_pieces.h"
#include "stats/report_formats.h"
#include "text/code_page_437.h"

namespace {

// Shares in all three sections are measured against the subjects' total, not the section's own; a
// null pointer stands for no share column.
void AppendCsvSection(const ReportDescription& description, const FormatReport& report, const char* name,
                      const FormatSection& section, const std::string& periodFields, std::string* out) {
  std::string text;
  FormatRowCursor rows(section);
  for (FormatRow row; rows.Next(&row);) {
    // The conversion appends, so without this each row would also carry the texts of the rows
    // before it.
    text.clear();
    AppendCodePage437AsUtf8(row.text, &text);
    AppendFormatCsvRow(description.board, name, text, row.count, report.text != nullptr,
                       description.percent ? &report.subjects.total : nullptr, periodFields, out);
    FormatRowDone(report, out);
  }
}

}  // namespace

// Optional columns must come in the same order in the header and in the rows. The period fields
// bring their own leading comma, so they can be added straight after the last column, or be empty.
void AppendCsv(const ReportDescription& description, const FormatReport& report, std::string* out) {
  // The text statistics' columns, the share under --percent, then those of
  // a moving period, which end every line.
  const std::string periodFields = FormatCsvPeriodFields(description.period, false);
  out->append("board,section,text,count");
  if (report.text) out->append(",version,bytes,quoted");
  if (description.percent) out->append(",share");
  out->append(FormatCsvPeriodFields(description.period, true)).push_back('\n');
  AppendCsvSection(description, report, "subjects", report.subjects, periodFields, out);
  AppendCsvSection(description, report, "authors", report.authors, periodFields, out);
  AppendCsvSection(description, report, "recipients", report.recipients, periodFields, out);
  // The text statistics' lines have no share: an empty field stands for it.
  if (report.text) AppendTextCsv(description.board, *report.text, (description.percent ? "," : "") + periodFields, out);
  AppendCsvActivity(description, report, out);
}

// Names, file and busiest time are optional columns, each tested for the header and again for
// every board; both places must keep the same conditions and order. With none of them and no
// moving period, board 3 with 12 headers, 1 deleted and no dates gives "3,12,1,,".
void AppendCsv(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  const std::string periodFields = FormatCsvPeriodFields(description.period, false);
  const bool names = overview.ShowsNames();
  out->append(names ? "board,name,headers,deleted,first,last" : "board,headers,deleted,first,last")
      .append(overview.index ? ",file" : "")
      .append(overview.busiest ? ",busiest_weekday,busiest_hour" : "")
      .append(FormatCsvPeriodFields(description.period, true))
      .push_back('\n');
  for (const FormatBoard& board : overview.boards) {
    AppendFormatNumber(board.board, out);
    out->push_back(',');
    if (names) {
      // A board without a name leaves the field empty; the comma stands outside this test so that
      // later columns keep their place.
      if (board.nameUtf8) AppendFormatCsvField(FormatGivenText(*board.nameUtf8), out);
      out->push_back(',');
    }
    AppendFormatNumber(board.headers, out);
    out->push_back(',');
    AppendFormatNumber(board.deleted, out);
    out->push_back(',');
    if (board.first) AppendFormatCsvField(FormatGivenText(*board.first), out);
    out->push_back(',');
    // No comma follows the last date, because each optional column after it writes its own first.
    if (board.last) AppendFormatCsvField(FormatGivenText(*board.last), out);
    if (overview.index) {
      out->push_back(',');
      AppendFormatCsvField(FormatGivenText(board.file), out);
    }
    if (overview.busiest) {
      out->append(",").append(board.busiestDay).push_back(',');
      // Hour 0 is a real value and is written; a negative hour leaves the field empty, as the cast
      // would turn it into a huge number.
      if (board.busiestHour >= 0) AppendFormatNumber(static_cast<uint64_t>(board.busiestHour), out);
    }
    out->append(periodFields);
    out->push_back('\n');
  }
}
