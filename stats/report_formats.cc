#include "stats/report_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "stats/report_formats_parts.h"
#include "stats/share.h"
#include "text/code_page_437.h"

namespace {

// A text that should be UTF-8 already (the board name, dates, options). One
// that is not valid UTF-8 is taken as code page 437 bytes, as the command
// line's arguments are, so that every output stays valid UTF-8.
std::string GivenText(std::string_view text) {
  // The decoded text serves as a validity test and is then dropped; valid input comes back byte
  // for byte. A lone byte 0x81 is not valid UTF-8, so it is read as code page 437 and becomes ü.
  // Code page 437 bytes that happen to form valid UTF-8 are kept as they stand.
  std::u32string decoded;
  if (DecodeUtf8(text, &decoded)) return std::string(text);
  return CodePage437ToUtf8(text);
}

// Between rows: the bytes so far go on once there are enough of them.
void RowDone(const FormatReport& report, std::string* out) {
  // 262144 bytes. The size is tested after a whole row, so a chunk can exceed this by up to a row
  // but does not split one. If the callback leaves the string this large, the next row calls it
  // again; with no callback set, everything gathers in memory.
  constexpr size_t kSpillAt = size_t{256} << 10;
  if (report.spill && out->size() >= kSpillAt) report.spill(out);
}

// The largest 64-bit value has 20 digits, so 24 bytes always suffice and the error code of
// to_chars needs no check. to_chars writes no terminator, hence the append by range, and it
// ignores the locale, so no grouping marks get into the numbers.
void AppendNumber(uint64_t value, std::string* out) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out->append(digits, end);
}

std::string Number(uint64_t value) {
  std::string text;
  AppendNumber(value, &text);
  return text;
}

// A section's rows in order, from its source or from its own list.
class RowCursor {
 public:
  explicit RowCursor(const FormatSection& section) : section_(section) {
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

// ---------------------------------------------------------------- CSV

// A field as RFC 4180 has it: quoted when it holds a comma, a quote, CR or
// LF, and also when it begins or ends with a blank, which some readers would
// otherwise trim.
void AppendCsvField(std::string_view field, std::string* out) {
  // The test for an empty field must come before front() and back(), which are undefined on an
  // empty view. An empty field is written as nothing at all, without quotes.
  bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!field.empty() && (field.front() == ' ' || field.back() == ' '));
  if (!quote) {
    out->append(field);
    return;
  }
  out->push_back('"');
  for (char c : field) {
    // A quote inside a quoted field is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') out->push_back('"');
    out->push_back(c);
  }
  out->push_back('"');
}

// The period's two fields that end every line under a moving period
// (",since,until" and ",2026-12-20,2026-12-26"); nothing otherwise, so that
// a fixed period's CSV keeps its three columns.
std::string CsvPeriodFields(const ReportPeriod& period, bool header) {
  if (!period.moving) return {};
  if (header) return ",since,until";
  return "," + (period.since ? IsoDayText(*period.since) : std::string()) + "," +
         (period.until ? IsoDayText(*period.until) : std::string());
}

// The share column's figure: "6.3", the share without its percent sign.
void AppendShareNumber(uint64_t count, uint64_t total, std::string* out) {
  const uint64_t tenths = ShareTenths(count, total);
  AppendNumber(tenths / 10, out);
  out->push_back('.');
  AppendNumber(tenths % 10, out);
}

// One line of a board's CSV: the section, the text (UTF-8), the count, the
// text statistics' three empty fields with `textColumns`, under --percent
// (`shareOf`) the share, and `periodFields`.
void AppendCsvRow(std::string_view section, std::string_view text, uint64_t count, bool textColumns,
                  const uint64_t* shareOf, std::string_view periodFields, std::string* out) {
  out->append(section);
  out->push_back(',');
  AppendCsvField(text, out);
  out->push_back(',');
  AppendNumber(count, out);
  if (textColumns) out->append(",,,");
  if (shareOf) {
    out->push_back(',');
    AppendShareNumber(count, *shareOf, out);
  }
  out->append(periodFields);
  out->push_back('\n');
}

void AppendCsvSection(const ReportDescription& description, const FormatReport& report, const char* name,
                      const FormatSection& section, const std::string& periodFields, std::string* out) {
  std::string text;
  RowCursor rows(section);
  for (FormatRow row; rows.Next(&row);) {
    text.clear();
    AppendCodePage437AsUtf8(row.text, &text);
    AppendCsvRow(name, text, row.count, report.text != nullptr, description.percent ? &report.subjects.total : nullptr,
                 periodFields, out);
    RowDone(report, out);
  }
}

// ---------------------------------------------------------------- JSON
//
// Written by hand, row by row, as the JSON library writes the same document
// with an indent of two (the rows one per line, as its compact form of an
// object): strings with \", \\, \b, \f, \n, \r and \t, any other byte
// below 0x20 as \u00xx, everything else as it is, which needs valid UTF-8.

// `text` (valid UTF-8) as a JSON string.
void AppendJsonString(std::string_view text, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->push_back('"');
  size_t plain = 0;  // bytes from here on that need no escape
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out->append(text.substr(plain, i - plain));
    plain = i + 1;
    out->push_back('\\');
    switch (byte) {
      case '"': out->push_back('"'); break;
      case '\\': out->push_back('\\'); break;
      case '\b': out->push_back('b'); break;
      case '\f': out->push_back('f'); break;
      case '\n': out->push_back('n'); break;
      case '\r': out->push_back('r'); break;
      case '\t': out->push_back('t'); break;
      default:
        out->append("u00");
        out->push_back(kHex[byte >> 4]);
        out->push_back(kHex[byte & 0xF]);
    }
  }
  out->append(text.substr(plain));
  out->push_back('"');
}

// A text given on the command line (see GivenText) as a JSON string.
void AppendJsonGivenText(std::string_view text, std::string* out) { AppendJsonString(GivenText(text), out); }

void AppendJsonDay(const std::optional<CalendarDay>& day, std::string* out) {
  if (day)
    AppendJsonString(IsoDayText(*day), out);
  else
    out->append("null");
}

// `"key": ` at the indent of `depth` levels, after the line end that ends
// the member before it (or opens the object).
void AppendJsonKey(const char* key, int depth, bool first, std::string* out) {
  out->append(first ? "\n" : ",\n");
  out->append(static_cast<size_t>(2 * depth), ' ');
  out->push_back('"');
  out->append(key);
  out->append("\": ");
}

void AppendJsonNumberMember(const char* key, uint64_t value, int depth, bool first, std::string* out) {
  AppendJsonKey(key, depth, first, out);
  AppendNumber(value, out);
}

// The members the board's report and the overview open with: the period and
// the options (at depth 1).
void AppendJsonPeriodAndOptions(const ReportDescription& description, bool first, std::string* out) {
  AppendJsonKey("since", 1, first, out);
  AppendJsonDay(description.period.since, out);
  AppendJsonKey("until", 1, false, out);
  AppendJsonDay(description.period.until, out);
  AppendJsonKey("options", 1, false, out);
  if (description.options.empty()) {
    out->append("[]");
    return;
  }
  out->push_back('[');
  for (size_t i = 0; i < description.options.size(); ++i) {
    out->append(i == 0 ? "\n    " : ",\n    ");
    AppendJsonGivenText(description.options[i], out);
  }
  out->append("\n  ]");
}

// ---------------------------------------------------------------- HTML

// Text for an element or an attribute value. C0 control characters other
// than tab, LF and CR (code page 437 bytes 0x01 to 0x1F, and 0x7F) are not
// allowed in HTML; they are shown as their control pictures (U+2401 and on,
// U+2421 for DEL).
void AppendHtmlText(std::string_view text, std::string* out) {
  // The cast to unsigned matters: where char is signed, the bytes of a multi-byte UTF-8 character
  // are negative and would count as below 0x20. Tab, LF and CR also fail this test, but the loop
  // below copies them unchanged.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
  });
  if (plain) {  // as most texts are: nothing to escape
    out->append(text);
    return;
  }
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out->append("&amp;"); break;
      case '<': out->append("&lt;"); break;
      case '>': out->append("&gt;"); break;
      case '"': out->append("&quot;"); break;
      case '\'': out->append("&#39;"); break;
      default:
        // The control pictures stand in the same order as the control characters, so adding the
        // byte to U+2400 finds the right one: 0x07 gives U+2407. DEL lies outside that run and is
        // mapped by itself. The bytes of multi-byte characters fall to the else branch and are
        // copied one by one, which keeps them intact.
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
          char32_t picture = byte == 0x7F ? U'\u2421' : static_cast<char32_t>(U'\u2400' + byte);
          out->append(EncodeUtf8(std::u32string_view(&picture, 1)));
        } else {
          out->push_back(c);
        }
    }
  }
}

// The same escaping as a value, for places that need a string expression, such as a choice between
// a date and ready markup.
std::string Html(std::string_view text) {
  std::string escaped;
  AppendHtmlText(text, &escaped);
  return escaped;
}

// The bar's width: `count` against `largest`, in percent with one decimal,
// "0.0%" when the largest count is 0.
void AppendBarWidth(uint64_t count, uint64_t largest, std::string* out) {
  // The width is held in tenths of a percent and printed as two integers, so the decimal sign is a
  // point in every locale, as CSS requires. For 1 of 3 the share gives 333 tenths, written
  // "33.3%". For 1 of 5000 it rounds to 0 and gives "0.0%"; the stylesheet's min-width still shows
  // a sliver. Dividing as doubles avoids the overflow that multiplying a large count by 1000 could
  // cause, and min caps the result at "100.0%".
  uint64_t tenths = 0;
  if (largest > 0) {
    double share = static_cast<double>(std::min(count, largest)) / static_cast<double>(largest);
    tenths = static_cast<uint64_t>(std::llround(share * 1000.0));
  }
  AppendNumber(tenths / 10, out);
  out->push_back('.');
  AppendNumber(tenths % 10, out);
  out->push_back('%');
}

// One stylesheet for both pages. The tables are ordinary tables on a wide
// screen; below 40em each row becomes a grid of rank, text and count with the
// bar on a line of its own beneath the text. Bars have a border of their own
// colour so that they stay visible in print, where backgrounds are dropped;
// a bar is an empty block, which HTML checkers take without the warning an
// empty inline element draws.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; --ink: #1f2328; --muted: #59636e; --line: #d1d9e0; --bar: #2f6fb3; --head: #f6f8fa; }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; color: var(--ink); background: #fff; }
main, header { max-width: 60rem; margin: 0 auto; }
header { border-bottom: 2px solid var(--bar); margin-bottom: 1.25rem; padding-bottom: .5rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; line-height: 1.2; overflow-wrap: anywhere; }
h2 { font-size: 1.25rem; margin: 1.75rem 0 .5rem; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .15rem .75rem; margin: .5rem 0 0; color: var(--muted); }
dl.facts dt { font-weight: 600; }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .9em; background: var(--head); padding: 0 .25em; border-radius: 3px; white-space: nowrap; }
table { width: 100%; border-collapse: collapse; }
th, td { padding: .3rem .5rem; border-bottom: 1px solid var(--line); vertical-align: top; text-align: left; }
thead th { background: var(--head); font-size: .85rem; text-transform: uppercase; letter-spacing: .03em; color: var(--muted); }
tfoot td { font-weight: 600; border-bottom: none; }
.rank, .count, .number, .date { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.rank { width: 3em; color: var(--muted); }
.count, .number { width: 6em; }
td.text, th.text { overflow-wrap: anywhere; word-break: break-word; white-space: pre-wrap; }
.bar { width: 35%; }
.bar div { display: block; height: .8rem; min-width: 2px; margin-top: .35em; background: var(--bar); border: 1px solid var(--bar); border-radius: 2px; }
.totals { margin: .5rem 0 0; color: var(--muted); }
.none, .label { color: var(--muted); font-style: italic; }
footer { max-width: 60rem; margin: 2rem auto 0; color: var(--muted); font-size: .8rem; }
@media (max-width: 40em) {
  body { padding: .75rem; font-size: 15px; }
  h1 { font-size: 1.3rem; }
  table.ranked thead { display: none; }
  table.ranked tr { display: grid; grid-template-columns: 2.25em 1fr auto; column-gap: .5rem; padding: .35rem 0; border-bottom: 1px solid var(--line); }
  table.ranked td { display: block; padding: 0; border: none; width: auto; }
  table.ranked td.bar { grid-column: 2 / 4; margin-top: .25rem; }
  table.ranked td.bar div, table.boards td.bar div { margin-top: 0; }
  table.boards thead { display: none; }
  table.boards tr { display: grid; grid-template-columns: 3em 1fr 1fr; column-gap: .75rem; padding: .35rem 0; border-bottom: 1px solid var(--line); }
  table.boards tfoot tr { border-bottom: none; }
  table.boards td { display: block; padding: 0; border: none; width: auto; text-align: left; }
  table.boards td:empty { display: none; }
  table.boards td.board { grid-row: 1 / 4; text-align: right; font-weight: 600; }
  table.boards td.bar { grid-column: 2 / 4; margin-top: .25rem; }
  table.boards td.headers::before { content: "Headers "; color: var(--muted); }
  table.boards td.deleted::before { content: "Deleted "; color: var(--muted); }
  table.boards td.first::before { content: "First "; color: var(--muted); }
  table.boards td.last::before { content: "Last "; color: var(--muted); }
}
@media print {
  body { padding: 0; font-size: 11pt; }
  main, header, footer { max-width: none; }
  thead th, code { background: none; }
  tr { break-inside: avoid; }
  h2 { break-after: avoid; }
  .bar div { background: none; border: 1px solid #000; border-bottom-width: .5rem; height: .6rem; }
}
)css";

// The rules of the shares and charts, only on a page that shows them, so
// that a page without the options keeps every byte.
constexpr std::string_view kOptionalStyle = R"css(.share { width: 5.5em; text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
.sharebar { display: block; height: .3rem; margin-top: .15rem; background: var(--muted); border: 1px solid var(--muted); }
svg.chart { display: block; width: 100%; max-width: 40rem; height: auto; margin: .5rem 0; }
@media (max-width: 40em) {
  table.ranked tr { grid-template-columns: 2.25em 1fr auto auto; }
  table.ranked td.bar { grid-column: 2 / 5; }
}
)css";

// Whether `text` at `at` begins a bidirectional control in UTF-8 (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), and its length.
size_t BidiControlAt(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0; };
  if (byte(0) == 0xD8 && byte(1) == 0x9C) return 2;
  if (byte(0) != 0xE2) return 0;
  if (byte(1) == 0x80 && (byte(2) == 0x8E || byte(2) == 0x8F || (byte(2) >= 0xAA && byte(2) <= 0xAE))) return 3;
  if (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) return 3;
  return 0;
}

// The page's title: the window's and the tab's line, where no markup can
// isolate a text, so the bidirectional controls are left out.
void AppendTitleText(std::string_view title, std::string* out) {
  std::string kept;
  for (size_t i = 0; i < title.size();) {
    if (size_t control = BidiControlAt(title, i)) {
      i += control;
    } else {
      kept.push_back(title[i]);
      ++i;
    }
  }
  AppendHtmlText(kept, out);
}

void AppendPageStart(const std::string& title, std::string* out, bool optionalStyle = false) {
  out->append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  out->append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  out->append("<title>");
  AppendTitleText(title, out);
  out->append("</title>\n<style>");
  out->append(kStyle);
  if (optionalStyle) out->append(kOptionalStyle);
  out->append("</style>\n</head>\n<body>\n");
}

void AppendPageEnd(std::string* out) {
  out->append("<footer>Written by Quorix.</footer>\n</body>\n</html>\n");
}

// The page's heading, isolated, then the facts under it: the board (its
// number and name) when there is one, the period counted and when the page
// was made. The options of the run are for its maker, not for the readers,
// and are not shown.
void AppendHeader(const ReportDescription& description, const std::string& heading, std::string* out) {
  out->append("<header>\n<h1><bdi class=\"title\">");
  AppendHtmlText(heading, out);
  out->append("</bdi></h1>\n<dl class=\"facts\">\n");
  if (description.board != 0) {
    out->append("<dt>Board</dt><dd class=\"board\">#");
    AppendNumber(description.board, out);
    if (description.nameUtf8) {
      out->append(" <bdi>");
      AppendHtmlText(GivenText(*description.nameUtf8), out);
      out->append("</bdi>");
    }
    out->append("</dd>\n");
  }
  out->append("<dt>Period</dt><dd class=\"period\">");
  AppendHtmlText(description.period.Given() ? description.period.RangeText() : "All messages", out);
  out->append("</dd>\n");
  if (!description.madeAt.empty()) {
    std::string stamp = description.madeAt;  // "YYYY-MM-DD HH:MM"; the attribute's form has a T between
    if (stamp.size() > 10) stamp[10] = 'T';
    out->append("<dt>Made</dt><dd class=\"made\"><time datetime=\"");
    AppendHtmlText(stamp, out);
    out->append("\">");
    AppendHtmlText(description.madeAt, out);
    out->append("</time></dd>\n");
  }
  out->append("</dl>\n</header>\n");
}

// The page's heading: --title, else `fallback`.
std::string Heading(const ReportDescription& description, const std::string& fallback) {
  return description.title ? GivenText(*description.title) : fallback;
}

// Under --percent, a row's share cell: the figure, and a bar of the share's
// width beneath it.
void AppendHtmlShare(uint64_t count, uint64_t total, std::string* out) {
  out->append("</td><td class=\"share\">");
  const std::string share = FormatShare(count, total);
  out->append(share);
  out->append("<span class=\"sharebar\" style=\"width:");
  out->append(share);
  out->append("\"></span>");
}

struct HtmlSectionLayout {
  const char* id;
  const char* title;
  const char* textColumn;
  const char* totalNoun;  // "messages", "authors", "recipients"
  const char* none;       // the line of an empty section
  const char* emptyLabel;  // the label of an empty text: "(no subject)"
};

void AppendHtmlSection(const ReportDescription& description, const FormatReport& report,
                       const HtmlSectionLayout& layout, const FormatSection& section, std::string* out) {
  const bool top = description.top.has_value();
  out->append("<section id=\"").append(layout.id).append("\">\n<h2>").append(layout.title).append("</h2>\n");
  // A first pass for the largest count, which needs no memory.
  uint64_t largest = 0;
  bool empty = true;
  RowCursor counted(section);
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
    RowCursor rows(section);
    for (FormatRow row; rows.Next(&row);) {
      out->append("<tr><td class=\"rank\">");
      AppendNumber(++rank, out);
      out->append("</td><td class=\"text\" dir=\"auto\">");
      text.clear();
      AppendCodePage437AsUtf8(row.text, &text);
      if (text.empty())
        out->append("<span class=\"label\">").append(layout.emptyLabel).append("</span>");
      else
        AppendHtmlText(text, out);
      out->append("</td><td class=\"count\">");
      AppendNumber(row.count, out);
      if (description.percent) AppendHtmlShare(row.count, report.subjects.total, out);
      out->append("</td><td class=\"bar\"><div style=\"width:");
      AppendBarWidth(row.count, largest, out);
      out->append("\"></div></td></tr>\n");
      RowDone(report, out);
    }
    out->append("</tbody>\n</table>\n");
  }
  out->append("<p class=\"totals\">Total ").append(layout.totalNoun).append(": ");
  AppendNumber(section.total, out);
  if (top) {
    out->append(" &middot; ");
    AppendNumber(section.leftOut, out);
    out->append(section.leftOut == 1 ? " row left out" : " rows left out");
  }
  out->append("</p>\n</section>\n");
}

}  // namespace

void AppendCsv(const ReportDescription& description, const FormatReport& report, std::string* out) {
  // The text statistics' columns, the share under --percent, then those of
  // a moving period, which end every line.
  const std::string periodFields = CsvPeriodFields(description.period, false);
  out->append("section,text,count");
  if (report.text) out->append(",version,bytes,quoted");
  if (description.percent) out->append(",share");
  out->append(CsvPeriodFields(description.period, true)).push_back('\n');
  AppendCsvSection(description, report, "subjects", report.subjects, periodFields, out);
  AppendCsvSection(description, report, "authors", report.authors, periodFields, out);
  AppendCsvSection(description, report, "recipients", report.recipients, periodFields, out);
  // The text statistics' lines have no share: an empty field stands for it.
  if (report.text) AppendTextCsv(*report.text, (description.percent ? "," : "") + periodFields, out);
  AppendCsvActivity(description, report, out);
}

void AppendCsv(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  const std::string periodFields = CsvPeriodFields(description.period, false);
  out->append("board,headers,deleted,first,last").append(CsvPeriodFields(description.period, true)).push_back('\n');
  for (const FormatBoard& board : overview.boards) {
    AppendNumber(board.board, out);
    out->push_back(',');
    AppendNumber(board.headers, out);
    out->push_back(',');
    AppendNumber(board.deleted, out);
    out->push_back(',');
    if (board.first) AppendCsvField(GivenText(*board.first), out);
    out->push_back(',');
    if (board.last) AppendCsvField(GivenText(*board.last), out);
    out->append(periodFields);
    out->push_back('\n');
  }
}

void AppendJson(const ReportDescription& description, const FormatReport& report, std::string* out) {
  out->push_back('{');
  AppendJsonNumberMember("board", description.board, 1, true, out);
  AppendJsonKey("name", 1, false, out);
  if (description.nameUtf8)
    AppendJsonGivenText(*description.nameUtf8, out);
  else
    out->append("null");
  AppendJsonPeriodAndOptions(description, false, out);
  AppendJsonKey("totals", 1, false, out);
  out->push_back('{');
  AppendJsonNumberMember("messages", report.subjects.total, 2, true, out);
  AppendJsonNumberMember("authors", report.authors.total, 2, false, out);
  AppendJsonNumberMember("recipients", report.recipients.total, 2, false, out);
  if (description.top) {
    AppendJsonKey("left_out", 2, false, out);
    out->push_back('{');
    AppendJsonNumberMember("subjects", report.subjects.leftOut, 3, true, out);
    AppendJsonNumberMember("authors", report.authors.leftOut, 3, false, out);
    AppendJsonNumberMember("recipients", report.recipients.leftOut, 3, false, out);
    out->append("\n    }");
  }
  out->append("\n  }");
  const std::pair<const char*, const FormatSection*> sections[] = {
      {"subjects", &report.subjects}, {"authors", &report.authors}, {"recipients", &report.recipients}};
  std::string text;
  for (const auto& [key, section] : sections) {
    AppendJsonKey(key, 1, false, out);
    out->push_back('[');
    bool first = true;
    RowCursor rows(*section);
    for (FormatRow row; rows.Next(&row);) {
      text.clear();
      AppendCodePage437AsUtf8(row.text, &text);
      out->append(first ? "\n    {\"text\": " : ",\n    {\"text\": ");
      AppendJsonString(text, out);
      out->append(", \"count\": ");
      AppendNumber(row.count, out);
      if (description.percent) {
        out->append(", \"share\": ");
        AppendShareNumber(row.count, report.subjects.total, out);
      }
      out->push_back('}');
      first = false;
      RowDone(report, out);
    }
    out->append(first ? "]" : "\n  ]");
  }
  if (report.text) AppendTextJson(description, *report.text, out);
  AppendJsonActivity(description, report, out);
  out->append("\n}\n");
}

void AppendJson(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  out->push_back('{');
  AppendJsonPeriodAndOptions(description, true, out);
  AppendJsonKey("boards", 1, false, out);
  if (overview.boards.empty()) {
    out->append("[]");
  } else {
    out->push_back('[');
    bool first = true;
    for (const FormatBoard& board : overview.boards) {
      out->append(first ? "\n    {" : ",\n    {");
      first = false;
      AppendJsonNumberMember("board", board.board, 3, true, out);
      AppendJsonNumberMember("headers", board.headers, 3, false, out);
      AppendJsonNumberMember("deleted", board.deleted, 3, false, out);
      AppendJsonKey("first", 3, false, out);
      if (board.first)
        AppendJsonGivenText(*board.first, out);
      else
        out->append("null");
      AppendJsonKey("last", 3, false, out);
      if (board.last)
        AppendJsonGivenText(*board.last, out);
      else
        out->append("null");
      out->append("\n    }");
    }
    out->append("\n  ]");
  }
  out->append("\n}\n");
}

void AppendHtml(const ReportDescription& description, const FormatReport& report, std::string* out) {
  const std::string heading = Heading(
      description, description.nameUtf8 ? GivenText(*description.nameUtf8) : "Board " + Number(description.board));
  const bool optional = description.percent || report.activity != nullptr || report.pairs != nullptr;
  AppendPageStart(heading + " \u2013 Quorix", out, optional);
  AppendHeader(description, heading, out);
  out->append("<main>\n");
  AppendHtmlSection(description, report,
                    {"subjects", "Subjects", "Subject", "messages", "No subjects.", "(no subject)"}, report.subjects,
                    out);
  AppendHtmlSection(description, report, {"authors", "Authors", "From", "authors", "No authors.", "(no name)"},
                    report.authors, out);
  AppendHtmlSection(description, report,
                    {"recipients", "Recipients", "To", "recipients", "No recipients.", "(no name)"},
                    report.recipients, out);
  if (report.text) AppendTextHtml(description, *report.text, out);
  AppendHtmlActivity(description, report, out);
  out->append("</main>\n");
  AppendPageEnd(out);
}

void AppendHtml(const ReportDescription& description, const FormatOverview& overview, std::string* out) {
  const std::string heading = Heading(description, "Message Bases");
  AppendPageStart(heading + " \u2013 Quorix", out);
  AppendHeader(description, heading, out);
  out->append("<main>\n<section id=\"boards\">\n<h2>Boards</h2>\n");
  if (overview.boards.empty()) {
    out->append("<p class=\"none\">No board has messages.</p>\n");
  } else {
    uint64_t most = 0;
    uint64_t headers = 0;
    uint64_t deleted = 0;
    for (const FormatBoard& board : overview.boards) {
      most = std::max(most, board.headers);
      headers += board.headers;
      deleted += board.deleted;
    }
    out->append(
        "<table class=\"boards\">\n<thead><tr><th class=\"number\">Board</th><th class=\"number\">Headers</th>"
        "<th class=\"number\">Deleted</th><th class=\"date\">First</th><th class=\"date\">Last</th>"
        "<th class=\"bar\"></th></tr></thead>\n<tbody>\n");
    const std::string unknown = "<span class=\"none\">\u2013</span>";
    for (const FormatBoard& board : overview.boards) {
      out->append("<tr><td class=\"number board\">#");
      AppendNumber(board.board, out);
      out->append("</td><td class=\"number headers\">");
      AppendNumber(board.headers, out);
      out->append("</td><td class=\"number deleted\">");
      AppendNumber(board.deleted, out);
      out->append("</td><td class=\"date first\">");
      out->append(board.first ? Html(GivenText(*board.first)) : unknown);
      out->append("</td><td class=\"date last\">");
      out->append(board.last ? Html(GivenText(*board.last)) : unknown);
      out->append("</td><td class=\"bar\"><div style=\"width:");
      AppendBarWidth(board.headers, most, out);
      out->append("\"></div></td></tr>\n");
    }
    out->append("</tbody>\n<tfoot><tr><td class=\"number board\">All</td><td class=\"number headers\">");
    AppendNumber(headers, out);
    out->append("</td><td class=\"number deleted\">");
    AppendNumber(deleted, out);
    out->append("</td><td colspan=\"3\"></td></tr></tfoot>\n</table>\n");
  }
  out->append("</section>\n</main>\n");
  AppendPageEnd(out);
}

// The parts the optional sections' writers share with the board's report.
void format_part::CsvRow(std::string_view section, std::string_view text, uint64_t count, bool textColumns,
                         const uint64_t* shareOf, std::string_view periodFields, std::string* out) {
  AppendCsvRow(section, text, count, textColumns, shareOf, periodFields, out);
}
std::string format_part::CsvPeriodFields(const ReportDescription& description) {
  return ::CsvPeriodFields(description.period, false);
}
void format_part::ShareNumber(uint64_t count, uint64_t total, std::string* out) {
  AppendShareNumber(count, total, out);
}
void format_part::Number(uint64_t value, std::string* out) { AppendNumber(value, out); }
void format_part::JsonString(std::string_view text, std::string* out) { AppendJsonString(text, out); }
void format_part::JsonKey(const char* key, int depth, bool first, std::string* out) {
  AppendJsonKey(key, depth, first, out);
}
void format_part::HtmlText(std::string_view text, std::string* out) { AppendHtmlText(text, out); }
void format_part::HtmlSection(const ReportDescription& description, const FormatReport& report, const char* id,
                              const char* title, const char* textColumn, const char* totalNoun, const char* none,
                              const FormatSection& section, std::string* out) {
  AppendHtmlSection(description, report, {id, title, textColumn, totalNoun, none, ""}, section, out);
}
void AppendFormatNumber(uint64_t value, std::string* out) { AppendNumber(value, out); }
void AppendFormatCsvField(std::string_view text, std::string* out) { AppendCsvField(text, out); }
void AppendFormatJsonString(std::string_view text, std::string* out) { AppendJsonString(text, out); }
void AppendFormatJsonKey(const char* key, int depth, bool first, std::string* out) {
  AppendJsonKey(key, depth, first, out);
}
void AppendFormatHtmlText(std::string_view text, std::string* out) { AppendHtmlText(text, out); }
void AppendFormatBarWidth(uint64_t count, uint64_t largest, std::string* out) { AppendBarWidth(count, largest, out); }
