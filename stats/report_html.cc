// The report as a self-contained HTML page: a board's page with its ranked
// sections, and the overview's page of every board.
#include <algorithm>
#include <string>
#include <string_view>

#include "stats/format_pieces.h"
#include "stats/report_formats.h"
#include "stats/report_html_style.h"
#include "stats/share.h"
#include "text/code_page_437.h"

namespace {

// Wraps the appending formatter for callers that need a value inside an expression, as the "Board
// 12" heading does.
std::string Number(uint64_t value) {
  std::string text;
  AppendFormatNumber(value, &text);
  return text;
}

std::string Html(std::string_view text) {
  std::string escaped;
  AppendFormatHtmlText(text, &escaped);
  return escaped;
}

// Whether `text` at `at` begins a bidirectional control in UTF-8 (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), and its length.
size_t BidiControlAt(std::string_view text, size_t at) {
  // Positions past the end read as 0, which matches none of the bytes tested below, so a sequence
  // cut off at the end of the text is no control and nothing is read out of bounds.
  const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
  if (byte(0) != 0xE2) return 0;
  // U+202E is E2 80 AE and gives 3, while the en dash U+2013, E2 80 93, shares the first two bytes
  // but gives 0 and so stays in the page title.
  if (byte(1) == 0x80 && (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE))) return 3;
  if (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
  return 0;
}

// The page's title: the window's and the tab's line, where no markup can
// isolate a text, so the bidirectional controls are left out.
void AppendTitleText(std::string_view title, std::string* out) {
  // The controls are removed before escaping, so the match runs on the raw UTF-8 bytes. Copying
  // the rest a byte at a time keeps other characters whole: in valid UTF-8, D8 and E2 occur only
  // as lead bytes, so a match can't begin in the middle of a character.
  std::string kept;
  for (size_t i = 0; i < title.size();) {
    // The returned length is both the test and the step: 0 means an ordinary byte, 2 or 3 the
    // bytes to skip.
    if (size_t control = BidiControlAt(title, i)) {
      i += control;
    } else {
      kept.push_back(title[i]);
      ++i;
    }
  }
  AppendFormatHtmlText(kept, out);
}

void AppendPageStart(const std::string& title, std::string* out, bool optionalStyle = false) {
  out->append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  out->append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  out->append("<title>");
  AppendTitleText(title, out);
  out->append("</title>\n<style>");
  out->append(kHtmlStyle);
  // The optional rules have to come after the base sheet. Both set the narrow-screen grid of
  // table.ranked with equally specific selectors, so the later one wins and makes room for the
  // share column.
  if (optionalStyle) out->append(kHtmlOptionalStyle);
  out->append("</style>\n</head>\n<body>\n");
}

// Closes only the body and the document; the caller must have closed its main element before this.
void AppendPageEnd(std::string* out) { out->append("<footer>Written by Quorix.</footer>\n</body>\n</html>\n"); }

// The page's heading, isolated, then the facts under it: the board (its
// number and name) when there is one, the period counted and when the page
// was made. The options of the run are for its maker, not for the readers,
// and are not shown.
void AppendHeader(const ReportDescription& description, const std::string& heading, std::string* out) {
  out->append("<header>\n<h1><bdi class=\"title\">");
  AppendFormatHtmlText(heading, out);
  out->append("</bdi></h1>\n<dl class=\"facts\">\n");
  // Board number 0 stands for no board and drops the whole entry, name included.
  if (description.board != 0) {
    out->append("<dt>Board</dt><dd class=\"board\">#");
    AppendFormatNumber(description.board, out);
    if (description.nameUtf8) {
      out->append(" <bdi>");
      AppendFormatHtmlText(FormatGivenText(*description.nameUtf8), out);
      out->append("</bdi>");
    }
    out->append("</dd>\n");
  }
  out->append("<dt>Period</dt><dd class=\"period\">");
  AppendFormatHtmlText(description.period.Given() ? description.period.RangeText() : "All messages", out);
  out->append("</dd>\n");
  if (!description.madeAt.empty()) {
    std::string stamp = description.madeAt;  // "YYYY-MM-DD HH:MM"; the attribute's form has a T between
    // Index 10 is the blank after the ten characters of the date, so "2024-01-02 03:04" becomes
    // "2024-01-02T03:04". The size check keeps the write inside a shorter string, which passes
    // unchanged.
    if (stamp.size() > 10) stamp[10] = 'T';
    out->append("<dt>Made</dt><dd class=\"made\"><time datetime=\"");
    AppendFormatHtmlText(stamp, out);
    out->append("\">");
    AppendFormatHtmlText(description.madeAt, out);
    out->append("</time></dd>\n");
  }
  out->append("</dl>\n");
  if (description.indexFile) {  // a board's page of --all: the way back to the index
    out->append("<p class=\"index\"><a href=\"");
    AppendFormatHtmlText(FormatGivenText(*description.indexFile), out);
    out->append("\">Every board</a></p>\n");
  }
  out->append("</header>\n");
}

// The page's heading: --title, else `fallback`.
std::string Heading(const ReportDescription& description, const std::string& fallback) {
  // Only the given title is converted here; `fallback` is used as it stands, so a caller passing a
  // board's name must convert it first.
  return description.title ? FormatGivenText(*description.title) : fallback;
}

// Under --percent, a row's share cell: the figure, and a bar of the share's
// width beneath it.
void AppendHtmlShare(uint64_t count, uint64_t total, std::string* out) {
  // Starts by closing the count cell and leaves its own cell open, because the caller's next piece
  // begins with the closing tag. It must therefore be called between those two cells.
  out->append("</td><td class=\"share\">");
  // One string serves as the visible figure and as the CSS width, so the format of FormatShare has
  // to stay a valid CSS percentage.
  const std::string share = FormatShare(count, total);
  out->append(share);
  out->append("<span class=\"sharebar\" style=\"width:");
  out->append(share);
  out->append("\"></span>");
}

}  // namespace

void AppendFormatHtmlSection(const ReportDescription& description, const FormatReport& report,
                             const FormatHtmlSectionLayout& layout, const FormatSection& section, std::string* out) {
  const bool top = description.top.has_value();
  // The strings of `layout` go out unescaped, here and below, so they must be fixed text that is
  // valid HTML; only the rows' own text is escaped.
  out->append("<section id=\"").append(layout.id).append("\">\n<h2>").append(layout.title).append("</h2>\n");
  // A first pass for the largest count, which needs no memory.
  uint64_t largest = 0;
  bool empty = true;
  FormatRowCursor counted(section);
  // `empty` is cleared in the loop's step, which runs only after a row has been read, so it stays
  // true exactly when the cursor yields nothing. The maximum is taken over all rows rather than
  // from the first, so the bars don't depend on the order.
  for (FormatRow row; counted.Next(&row); empty = false) largest = std::max(largest, row.count);
  if (empty) {
    out->append("<p class=\"none\">").append(layout.none).append("</p>\n");
  } else {
    out->append("<table class=\"ranked\">\n<thead><tr><th class=\"rank\">#</th><th class=\"text\">");
    out->append(layout.textColumn);
    out->append("</th><th class=\"count\">Messages</th>");
    if (description.percent) out->append("<th class=\"share\">Share</th>");
    out->append("<th class=\"bar\"></th></tr></thead>\n<tbody>\n");
    uint64_t rank = 0;
    std::string text;
    // The first cursor has run to its end, so the rows are read again through a new one.
    FormatRowCursor rows(section);
    for (FormatRow row; rows.Next(&row);) {
      out->append("<tr><td class=\"rank\">");
      // The rank is the row's position, and ties aren't shared: counts of 9, 9 and 4 are numbered
      // 1, 2 and 3.
      AppendFormatNumber(++rank, out);
      out->append("</td><td class=\"text\" dir=\"auto\">");
      text.clear();
      // The row's bytes are code page 437 and become UTF-8 before they are escaped, to match the
      // charset the page declares. The conversion appends, hence the clear before it; the buffer
      // is reused from row to row.
      AppendCodePage437AsUtf8(row.text, &text);
      if (text.empty())
        out->append("<span class=\"label\">").append(layout.emptyLabel).append("</span>");
      else
        AppendFormatHtmlText(text, out);
      out->append("</td><td class=\"count\">");
      AppendFormatNumber(row.count, out);
      // The share is taken of the subjects' total in every section, authors and recipients too, so
      // the percentages of the tables have the same base.
      if (description.percent) AppendHtmlShare(row.count, report.subjects.total, out);
      out->append("</td><td class=\"bar\"><div style=\"width:");
      AppendFormatBarWidth(row.count, largest, out);
      out->append("\"></div></td></tr>\n");
      // Called once the row's closing tag is written, so `out` ends on a whole row at this point.
      FormatRowDone(report, out);
    }
    out->append("</tbody>\n</table>\n");
  }
  out->append("<p class=\"totals\">Total ").append(layout.totalNoun).append(": ");
  AppendFormatNumber(section.total, out);
  // The option only adds this note, and does so even for 0 ("0 rows left out"); no row is dropped
  // in this function.
  if (top) {
    out->append(" &middot; ");
    AppendFormatNumber(section.leftOut, out);
    out->append(section.leftOut == 1 ? " row left out" : " rows left out");
  }
  out->append("</p>\n</section>\n");
}

void AppendHtml(const ReportDescription& description, const FormatReport& report, std::string* out) {
  // A given title wins over the board's name, and the name over its number.
  const std::string heading = Heading(description, description.nameUtf8 ? FormatGivenText(*description.nameUtf8)
                                                                        : "Board " + Number(description.board));
  // Decided before anything is written, since the style goes into the head, ahead of the sections
  // that need it.
  const bool optional = description.percent || report.activity != nullptr || report.pairs != nullptr;
  AppendPageStart(heading + " \u2013 Quorix", out, optional);
  AppendHeader(description, heading, out);
  out->append("<main>\n");
  // The layout is filled by position: id, title, text column, noun of the total, message for an
  // empty section, label for an empty text. Swapping two strings still compiles.
  AppendFormatHtmlSection(description, report,
                          {"subjects", "Subjects", "Subject", "messages", "No subjects.", "(no subject)"},
                          report.subjects, out);
  AppendFormatHtmlSection(description, report, {"authors", "Authors", "From", "authors", "No authors.", "(no name)"},
                          report.authors, out);
  AppendFormatHtmlSection(description, report,
                          {"recipients", "Recipients", "To", "recipients", "No recipients.", "(no name)"},
                          report.recipients, out);
  if (report.text) AppendTextHtml(description, *report.text, out);
  AppendHtmlActivity(description, report, out);
  out->append("</main>\n");
  AppendPageEnd(out);
}

namespace {

constexpr std::string_view kUnknownCell = "<span class=\"none\">\u2013</span>";

// A board's row of the overview's table; `most` is the largest count of
// headers, the full bar.
void AppendBoardRow(const FormatOverview& overview, const FormatBoard& board, uint64_t most, std::string* out) {
  // The head and the foot of the table ask the same question; the three must agree or the columns
  // shift.
  const bool names = overview.ShowsNames();
  const std::string unknown(kUnknownCell);
  out->append("<tr><td class=\"number board\">#");
  AppendFormatNumber(board.board, out);
  if (names) {
    out->append("</td><td class=\"name\">");
    // A board without a name leaves the cell empty rather than dashed; the narrow layout hides
    // empty cells of this table.
    if (board.nameUtf8) {
      out->append("<bdi>");
      AppendFormatHtmlText(FormatGivenText(*board.nameUtf8), out);
      out->append("</bdi>");
    }
  }
  out->append("</td><td class=\"number headers\">");
  AppendFormatNumber(board.headers, out);
  out->append("</td><td class=\"number deleted\">");
  AppendFormatNumber(board.deleted, out);
  out->append("</td><td class=\"date first\">");
  // The dash is markup and must bypass Html(), which would escape its tags; a real date must go
  // through it.
  out->append(board.first ? Html(FormatGivenText(*board.first)) : unknown);
  out->append("</td><td class=\"date last\">");
  out->append(board.last ? Html(FormatGivenText(*board.last)) : unknown);
  out->append("</td><td class=\"bar\"><div style=\"width:");
  AppendFormatBarWidth(board.headers, most, out);
  // The bar's cell is closed here, unlike those before it, because the optional cells that follow
  // each open and close themselves.
  out->append("\"></div></td>");
  if (overview.busiest) {
    out->append("<td class=\"date busiest\">");
    out->append(board.busiestDay.empty() ? unknown : Html(board.busiestDay));
    out->append("</td><td class=\"number busiest\">");
    // A negative hour means none is known, while 0 is a real hour and is printed. The test must
    // precede the cast, which would turn -1 into 18446744073709551615.
    if (board.busiestHour < 0)
      out->append(unknown);
    else
      AppendFormatNumber(static_cast<uint64_t>(board.busiestHour), out);
    out->append("</td>");
  }
  // A board without a file still gets a cell, so the row keeps its width under the Report heading.
  if (overview.index && board.file.empty()) {
    out->append("<td class=\"file\">").append(unknown).append("</td>");
  } else if (overview.index) {
    out->append("<td class=\"file\"><a href=\"");
    AppendFormatHtmlText(FormatGivenText(board.file), out);
    out->append("\">");
    AppendFormatHtmlText(FormatGivenText(board.file), out);
    out->append("</a></td>");
  }
  out->append("</tr>\n");
}

// The overview's table of a board a row, with the totals under them.
void AppendBoardsTable(const FormatOverview& overview, std::string* out) {
  const bool names = overview.ShowsNames();
  uint64_t most = 0;
  uint64_t headers = 0;
  uint64_t deleted = 0;
  // The whole list is read before any row is written, because the first bar already needs the
  // largest count.
  for (const FormatBoard& board : overview.boards) {
    most = std::max(most, board.headers);
    headers += board.headers;
    deleted += board.deleted;
  }
  out->append("<table class=\"boards\">\n<thead><tr><th class=\"number\">Board</th>");
  if (names) out->append("<th class=\"name\">Name</th>");
  out->append(
      "<th class=\"number\">Headers</th>"
      "<th class=\"number\">Deleted</th><th class=\"date\">First</th><th class=\"date\">Last</th>"
      "<th class=\"bar\"></th>");
  if (overview.busiest) out->append("<th class=\"date\">Busiest day</th><th class=\"number\">Busiest hour</th>");
  out->append(overview.index ? "<th class=\"file\">Report</th></tr></thead>\n<tbody>\n" : "</tr></thead>\n<tbody>\n");
  for (const FormatBoard& board : overview.boards) AppendBoardRow(overview, board, most, out);
  out->append("</tbody>\n<tfoot><tr><td class=\"number board\">All</td>");
  if (names) out->append("<td></td>");
  out->append("<td class=\"number headers\">");
  AppendFormatNumber(headers, out);
  out->append("</td><td class=\"number deleted\">");
  AppendFormatNumber(deleted, out);
  // Spans the columns after Deleted: First, Last and the bar make 3, the file adds 1 and the
  // busiest day and hour add 2, so 6 with both. A new column has to be counted here too.
  const int rest = 3 + (overview.index ? 1 : 0) + (overview.busiest ? 2 : 0);
  out->append("</td><td colspan=\"").append(std::to_string(rest)).append("\"></td></tr></tfoot>\n</table>\n");
}

}  // namespace

void AppendHtml(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  const std::string heading = Heading(description, "Message Bases");
  // The optional rules are left at their default, off, as this page's table has no share column or
  // chart.
  AppendPageStart(heading + " \u2013 Quorix", out);
  AppendHeader(description, heading, out);
  out->append("<main>\n<section id=\"boards\">\n<h2>Boards</h2>\n");
  if (overview.boards.empty())
    out->append("<p class=\"none\">No board has messages.</p>\n");
  else
    AppendBoardsTable(overview, out);
  out->append("</section>\n</main>\n");
  AppendPageEnd(out);
}
