/*
 * Renders a ranked report or an overview of boards as CSV, JSON or HTML, appended to a string the
 * caller owns. Row texts arrive as code page 437 and are converted one at a time, while names,
 * dates and options go through GivenText; escaping for the format comes after that conversion. In
 * a report, RowDone follows every row and may hand the bytes so far to the report's spill
 * callback, so a writer must not look back at what it has appended. Whatever is left after the
 * last spill stays in the string for the caller. Overviews are built whole, without spilling.
 */
#include "stats/report_formats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include <nlohmann/json.hpp>

#include "text/code_page_437.h"

namespace {

using Json = nlohmann::ordered_json;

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

// Writes one line per row, such as subjects,"Re: a, b",12. The name goes out unquoted, so it must
// hold no comma, quote or line break. A section without rows adds nothing.
void AppendCsvSection(const FormatReport& report, const char* name, const FormatSection& section, std::string* out) {
  std::string text;
  for (const FormatRow& row : section.rows) {
    out->append(name);
    out->push_back(',');
    // The conversion appends, so the previous row's text has to be cleared first. Keeping one
    // string outside the loop lets its memory be reused from row to row.
    text.clear();
    AppendCodePage437AsUtf8(row.text, &text);
    AppendCsvField(text, out);
    out->push_back(',');
    AppendNumber(row.count, out);
    out->push_back('\n');
    RowDone(report, out);
  }
}

// ---------------------------------------------------------------- JSON

Json OptionalText(const std::optional<std::string>& text) {
  // An absent value becomes null, so its key is still present in the output; a value that is given
  // but empty becomes "".
  return text ? Json(GivenText(*text)) : Json(nullptr);
}

// Starting from an explicit array makes an empty list come out as [] and not as null, which a
// default Json would give.
Json Options(const std::vector<std::string>& options) {
  Json array = Json::array();
  for (const std::string& option : options) array.push_back(GivenText(option));
  return array;
}

void AppendJsonDocument(const Json& document, std::string* out) {
  // Every string is valid UTF-8 by now; should one not be, it is written
  // with U+FFFD rather than stopping the run.
  out->append(document.dump(2, ' ', false, Json::error_handler_t::replace));
  // dump ends at the closing brace without a line break, so the last line is ended here.
  out->push_back('\n');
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
// colour so that they stay visible in print, where backgrounds are dropped.
constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; --ink: #1f2328; --muted: #59636e; --line: #d1d9e0; --bar: #2f6fb3; --head: #f6f8fa; }
* { box-sizing: border-box; }
body { margin: 0; padding: 1rem; font: 16px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif; color: var(--ink); background: #fff; }
main, header { max-width: 60rem; margin: 0 auto; }
header { border-bottom: 2px solid var(--bar); margin-bottom: 1.25rem; padding-bottom: .5rem; }
h1 { font-size: 1.6rem; margin: 0 0 .25rem; line-height: 1.2; overflow-wrap: anywhere; }
h1 .program { color: var(--bar); }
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
.bar span { display: block; height: .8rem; min-width: 2px; margin-top: .35em; background: var(--bar); border: 1px solid var(--bar); border-radius: 2px; }
.totals { margin: .5rem 0 0; color: var(--muted); }
.none { color: var(--muted); font-style: italic; }
footer { max-width: 60rem; margin: 2rem auto 0; color: var(--muted); font-size: .8rem; }
@media (max-width: 40em) {
  body { padding: .75rem; font-size: 15px; }
  h1 { font-size: 1.3rem; }
  table.ranked thead { display: none; }
  table.ranked tr { display: grid; grid-template-columns: 2.25em 1fr auto; column-gap: .5rem; padding: .35rem 0; border-bottom: 1px solid var(--line); }
  table.ranked td { display: block; padding: 0; border: none; width: auto; }
  table.ranked td.bar { grid-column: 2 / 4; margin-top: .25rem; }
  table.ranked td.bar span, table.boards td.bar span { margin-top: 0; }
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
  .bar span { background: none; border: 1px solid #000; border-bottom-width: .5rem; height: .6rem; }
}
)css";

// Leaves the body element open; AppendPageEnd must follow once the content is written. The title
// is escaped here, so it has to be passed as plain text: escaped beforehand, an ampersand would
// show up as &amp;.
void AppendPageStart(const std::string& title, std::string* out) {
  out->append("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n");
  out->append("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
  out->append("<title>");
  AppendHtmlText(title, out);
  out->append("</title>\n<style>");
  out->append(kStyle);
  out->append("</style>\n</head>\n<body>\n");
}

void AppendPageEnd(std::string* out) {
  out->append("<footer>Written by Quorix.</footer>\n</body>\n</html>\n");
}

// The period line's text: "2024-01-01 to 2024-03-31", "from 2024-01-01",
// "until 2024-03-31"; empty without either.
std::string PeriodText(const std::optional<std::string>& since, const std::optional<std::string>& until) {
  // The case with both dates must be tested first, or the end date would be lost to the "from"
  // form.
  if (since && until) return GivenText(*since) + " to " + GivenText(*until);
  if (since) return "from " + GivenText(*since);
  if (until) return "until " + GivenText(*until);
  return {};
}

// The facts under the heading: the period when one was given, then the
// options in force ("none" without any).
void AppendFacts(const std::optional<std::string>& since, const std::optional<std::string>& until,
                 const std::vector<std::string>& options, std::string* out) {
  // The list is written for every page, since the options entry is always there; the period entry
  // is left out when PeriodText returns an empty string.
  out->append("<dl class=\"facts\">\n");
  std::string period = PeriodText(since, until);
  if (!period.empty()) {
    out->append("<dt>Period</dt><dd class=\"period\">");
    AppendHtmlText(period, out);
    out->append("</dd>\n");
  }
  out->append("<dt>Options</dt><dd class=\"options\">");
  // With no options the loop below does not run, so "none" stands alone in the entry.
  if (options.empty()) out->append("none");
  for (size_t i = 0; i < options.size(); ++i) {
    if (i > 0) out->push_back(' ');
    out->append("<code>");
    AppendHtmlText(GivenText(options[i]), out);
    out->append("</code>");
  }
  out->append("</dd>\n</dl>\n");
}

// The wording of one section. The strings are appended without escaping, so they must be ready for
// HTML as they are, and the pointers are not owned: AppendHtml passes string literals.
struct HtmlSectionLayout {
  const char* id;
  const char* title;
  const char* textColumn;
  const char* totalNoun;  // "messages", "authors", "recipients"
  const char* none;       // the line of an empty section
};

// Writes one complete section element. An empty section gets a sentence in place of the table but
// keeps its totals line.
void AppendHtmlSection(const FormatReport& report, const HtmlSectionLayout& layout, const FormatSection& section,
                       std::string* out) {
  // The number of rows left out is shown when report.top is set, even if it is 0; otherwise the
  // totals line ends after the total.
  const bool top = report.top;
  out->append("<section id=\"").append(layout.id).append("\">\n<h2>").append(layout.title).append("</h2>\n");
  if (section.rows.empty()) {
    out->append("<p class=\"none\">").append(layout.none).append("</p>\n");
  } else {
    // The bars are scaled to the largest count among the rows shown, which gets 100.0%. Searching
    // all rows means the scale does not depend on their order. This needs a pass of its own
    // because the first row's width already depends on the result.
    uint64_t largest = 0;
    for (const FormatRow& row : section.rows) largest = std::max(largest, row.count);
    out->append("<table class=\"ranked\">\n<thead><tr><th class=\"rank\">#</th><th class=\"text\">");
    out->append(layout.textColumn);
    out->append("</th><th class=\"count\">Messages</th><th class=\"bar\"></th></tr></thead>\n<tbody>\n");
    // The rank is simply the row's position: counts 7, 7 and 3 are numbered 1, 2 and 3, so equal
    // counts do not share a rank.
    uint64_t rank = 0;
    std::string text;
    for (const FormatRow& row : section.rows) {
      out->append("<tr><td class=\"rank\">");
      AppendNumber(++rank, out);
      out->append("</td><td class=\"text\">");
      text.clear();
      AppendCodePage437AsUtf8(row.text, &text);
      AppendHtmlText(text, out);
      out->append("</td><td class=\"count\">");
      AppendNumber(row.count, out);
      out->append("</td><td class=\"bar\"><span style=\"width:");
      AppendBarWidth(row.count, largest, out);
      out->append("\"></span></td></tr>\n");
      // At this point the row is closed, so a spilled chunk ends on a complete table row.
      RowDone(report, out);
    }
    out->append("</tbody>\n</table>\n");
  }
  out->append("<p class=\"totals\">Total ").append(layout.totalNoun).append(": ");
  // This is the total carried by the section, not the sum of the rows above.
  AppendNumber(section.total, out);
  if (top) {
    out->append(" &middot; ");
    AppendNumber(section.leftOut, out);
    // The singular is for exactly one: "1 row left out", but "0 rows left out".
    out->append(section.leftOut == 1 ? " row left out" : " rows left out");
  }
  out->append("</p>\n</section>\n");
}

}  // namespace

// All three sections share one table under a single heading line, told apart by their first
// column. Totals and the number of rows left out have no place in this format.
void AppendCsv(const FormatReport& report, std::string* out) {
  out->append("section,text,count\n");
  AppendCsvSection(report, "subjects", report.subjects, out);
  AppendCsvSection(report, "authors", report.authors, out);
  AppendCsvSection(report, "recipients", report.recipients, out);
}

void AppendCsv(const FormatOverview& overview, std::string* out) {
  out->append("board,headers,deleted,first,last\n");
  for (const FormatBoard& board : overview.boards) {
    AppendNumber(board.board, out);
    out->push_back(',');
    AppendNumber(board.headers, out);
    out->push_back(',');
    AppendNumber(board.deleted, out);
    out->push_back(',');
    // A missing date leaves its field empty, but both commas are still written so that each line
    // keeps five fields: board 3 with 10 headers, none deleted and no dates gives 3,10,0,,
    if (board.first) AppendCsvField(GivenText(*board.first), out);
    out->push_back(',');
    if (board.last) AppendCsvField(GivenText(*board.last), out);
    out->push_back('\n');
  }
}

// The small members are built as a document, then the rows are added to its text by hand. Json is
// an ordered type, so keys appear in the order they are assigned here, with the row arrays last.
// The layout written by hand has to match the library's two-blank indent for the result to look
// uniform.
void AppendJson(const FormatReport& report, std::string* out) {
  Json document = Json::object();
  document["board"] = report.board;
  document["name"] = OptionalText(report.name);
  document["since"] = OptionalText(report.since);
  document["until"] = OptionalText(report.until);
  document["options"] = Options(report.options);
  Json totals = Json::object();
  totals["messages"] = report.subjects.total;
  totals["authors"] = report.authors.total;
  totals["recipients"] = report.recipients.total;
  // The left_out object exists only when a row limit is set; a reader has to treat it as optional.
  if (report.top) {
    Json leftOut = Json::object();
    leftOut["subjects"] = report.subjects.leftOut;
    leftOut["authors"] = report.authors.leftOut;
    leftOut["recipients"] = report.recipients.leftOut;
    totals["left_out"] = std::move(leftOut);
  }
  document["totals"] = std::move(totals);
  // The rows, tens of thousands of them, are written one per line as they
  // come rather than built into the document first: each text still goes
  // through the library's string writer.
  std::string head = document.dump(2, ' ', false, Json::error_handler_t::replace);
  // Cutting these two bytes reopens the outer object after its last member, so that a comma and
  // further keys can follow. This relies on the object having members: an empty one is dumped as
  // {} without a line break, and the cut would remove its opening brace too.
  head.resize(head.size() - 2);  // "\n}"
  out->append(head);
  // The pairs point at the report's own sections, so no rows are copied. The keys are written
  // between quotes as they are and must need no escaping.
  const std::pair<const char*, const FormatSection*> sections[] = {
      {"subjects", &report.subjects}, {"authors", &report.authors}, {"recipients", &report.recipients}};
  // One JSON string value serves all rows. Its inner string is filled in place through get_ref, so
  // a text that needs escaping can be dumped without first being copied into a new value. get_ref
  // throws if the value is of another type, so it must stay a string.
  Json text = std::string();
  for (const auto& [key, section] : sections) {
    out->append(",\n  \"").append(key).append("\": [");
    bool first = true;
    for (const FormatRow& row : section->rows) {
      std::string& utf8 = text.get_ref<std::string&>();
      utf8.clear();
      AppendCodePage437AsUtf8(row.text, &utf8);
      // The comma is written before each row except the first, so none is left trailing after the
      // last. A flag keeps track of this because RowDone may already have taken the earlier bytes
      // out of the buffer.
      out->append(first ? "\n    {\"text\": " : ",\n    {\"text\": ");
      // A text with nothing that JSON escapes is written between quotes as
      // it is, which is what the library writes for it; any other through
      // the library.
      const bool plain = std::none_of(utf8.begin(), utf8.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
      });
      if (plain)
        out->append("\"").append(utf8).append("\"");
      else
        out->append(text.dump(-1, ' ', false, Json::error_handler_t::replace));
      out->append(", \"count\": ");
      AppendNumber(row.count, out);
      out->push_back('}');
      first = false;
      RowDone(report, out);
    }
    // An empty section closes on the same line as [], while one with rows puts its bracket on a
    // line of its own.
    out->append(first ? "]" : "\n  ]");
  }
  // Closes the outer object whose end was cut from head above; without it the document would be
  // incomplete.
  out->append("\n}\n");
}

// Here the boards are built into the document as well and written in one go. With no boards the
// array is still there, as [].
void AppendJson(const FormatOverview& overview, std::string* out) {
  Json document = Json::object();
  document["since"] = OptionalText(overview.since);
  document["until"] = OptionalText(overview.until);
  document["options"] = Options(overview.options);
  Json boards = Json::array();
  for (const FormatBoard& board : overview.boards) {
    Json entry = Json::object();
    entry["board"] = board.board;
    entry["headers"] = board.headers;
    entry["deleted"] = board.deleted;
    entry["first"] = OptionalText(board.first);
    entry["last"] = OptionalText(board.last);
    boards.push_back(std::move(entry));
  }
  document["boards"] = std::move(boards);
  AppendJsonDocument(document, out);
}

void AppendHtml(const FormatReport& report, std::string* out) {
  // A given name is shown in quotes, otherwise the number is used, as in Message Base #12. The
  // string stays unescaped because it is used twice below, in the title and in the heading, and
  // each place escapes it itself.
  std::string board = report.name ? "Message Base '" + GivenText(*report.name) + "'"
                                  : "Message Base #" + Number(report.board);
  AppendPageStart("Quorix \u2013 " + board, out);
  out->append("<header>\n<h1><span class=\"program\">Quorix</span> <span class=\"board\">");
  AppendHtmlText(board, out);
  out->append("</span></h1>\n");
  AppendFacts(report.since, report.until, report.options, out);
  out->append("</header>\n<main>\n");
  // The braces fill HtmlSectionLayout in the order of its fields: id, title, text column, noun of
  // the total, line for an empty section. The subjects' total is worded as messages, while the
  // other two count authors and recipients.
  AppendHtmlSection(report, {"subjects", "Subjects", "Subject", "messages", "No subjects."}, report.subjects, out);
  AppendHtmlSection(report, {"authors", "Authors", "From", "authors", "No authors."}, report.authors, out);
  AppendHtmlSection(report, {"recipients", "Recipients", "To", "recipients", "No recipients."}, report.recipients, out);
  out->append("</main>\n");
  AppendPageEnd(out);
}

void AppendHtml(const FormatOverview& overview, std::string* out) {
  AppendPageStart("Quorix \u2013 Message Bases", out);
  out->append("<header>\n<h1><span class=\"program\">Quorix</span> <span class=\"board\">Message Bases</span></h1>\n");
  AppendFacts(overview.since, overview.until, overview.options, out);
  out->append("</header>\n<main>\n<section id=\"boards\">\n<h2>Boards</h2>\n");
  if (overview.boards.empty()) {
    out->append("<p class=\"none\">No board has messages.</p>\n");
  } else {
    // The totals and the largest header count are gathered before any row is written, since every
    // bar is measured against that largest count.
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
    // This is finished markup, so it is used as it is below; a real date goes through Html
    // instead. Escaping both alike would show the tags as text.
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
      out->append("</td><td class=\"bar\"><span style=\"width:");
      // The bar stands for headers alone, not deleted messages: 50 headers where the largest board
      // has 200 give a width of 25.0%.
      AppendBarWidth(board.headers, most, out);
      out->append("\"></span></td></tr>\n");
    }
    out->append("</tbody>\n<tfoot><tr><td class=\"number board\">All</td><td class=\"number headers\">");
    AppendNumber(headers, out);
    out->append("</td><td class=\"number deleted\">");
    AppendNumber(deleted, out);
    // The empty cell spans First, Last and the bar, so that the totals row fills all six columns.
    // Being empty, it is hidden by the stylesheet's rule for narrow screens.
    out->append("</td><td colspan=\"3\"></td></tr></tfoot>\n</table>\n");
  }
  out->append("</section>\n</main>\n");
  AppendPageEnd(out);
}
