/*
 * Writes a report's text sections as CSV lines, as a JSON object and as HTML tables.
 * AppendTextCsv, AppendTextJson and AppendTextHtml each pass the section lists, in the same order,
 * to a row writer shared by the sections of that format, with arguments that say which figures a
 * section has. They append to the caller's string and write the rows in the order given. Row texts
 * are in code page 437 and go through Utf8 before the escaping of the format.
 */
#include "stats/text_sections.h"

#include <algorithm>
#include <string_view>

#include "stats/format_pieces.h"
#include "text/code_page_437.h"

namespace {

std::string Utf8(const std::string& codePage437) {
  std::string text;
  AppendCodePage437AsUtf8(codePage437, &text);
  return text;
}

// Tenths of a percent as "12.5".
void AppendTenths(uint64_t tenths, std::string* out) {
  // Splitting by whole-number division avoids floating-point rounding: 125 gives "12.5" and 7
  // gives "0.7".
  AppendFormatNumber(tenths / 10, out);
  out->push_back('.');
  AppendFormatNumber(tenths % 10, out);
}

// ---------------------------------------------------------------- CSV

// One line: the section, the text, then the four figures, each empty when
// not given.
void AppendCsvLine(unsigned board, const char* section, const std::string& text, const uint64_t* count,
                   const std::string* version, const uint64_t* bytes, const uint64_t* quoted,
                   std::string_view periodFields, std::string* out) {
  // A null pointer leaves its field empty while a pointer to 0 writes 0, which keeps a figure the
  // section lacks apart from one that is zero.
  AppendFormatNumber(board, out);
  out->push_back(',');
  out->append(section);
  out->push_back(',');
  AppendFormatCsvField(Utf8(text), out);
  out->push_back(',');
  if (count) AppendFormatNumber(*count, out);
  out->push_back(',');
  if (version) AppendFormatCsvField(Utf8(*version), out);
  out->push_back(',');
  if (bytes) AppendFormatNumber(*bytes, out);
  out->push_back(',');
  if (quoted) AppendFormatNumber(*quoted, out);
  // No comma is written before `periodFields`, so it must be empty or begin with its own.
  out->append(periodFields);
  out->push_back('\n');
}

// ---------------------------------------------------------------- JSON

void AppendJsonRows(const char* key, const TextSectionList& list, bool authors, bool quoting, const char* nameKey,
                    bool version, std::string* out) {
  // Only "bytes" is passed as the first key of its object, so AppendTextJson has to write that
  // section before the others.
  AppendFormatJsonKey(key, 2, std::string_view(key) == "bytes", out);
  if (list.rows.empty()) {
    out->append("[]");
    return;
  }
  out->push_back('[');
  bool first = true;
  for (const TextSectionRow& row : list.rows) {
    // The literal opens the quotes of the row's first key, and the append after `nameKey` closes
    // them; the key itself goes out unescaped.
    out->append(first ? "\n      {\"" : ",\n      {\"");
    first = false;
    out->append(nameKey).append("\": ");
    AppendFormatJsonString(Utf8(row.name), out);
    if (version) {
      out->append(", \"version\": ");
      AppendFormatJsonString(Utf8(row.version), out);
    }
    out->append(authors ? ", \"messages\": " : ", \"count\": ");
    AppendFormatNumber(row.count, out);
    if (authors) {
      out->append(", \"bytes\": ");
      AppendFormatNumber(row.bytes, out);
    }
    if (quoting) {
      out->append(", \"quoted\": ");
      AppendFormatNumber(row.quoted, out);
      out->append(", \"share\": ");
      AppendTenths(row.shareTenths, out);
    }
    out->push_back('}');
  }
  out->append("\n    ]");
}

void AppendJsonNumber(const char* key, uint64_t value, int depth, bool first, std::string* out) {
  AppendFormatJsonKey(key, depth, first, out);
  AppendFormatNumber(value, out);
}

// ---------------------------------------------------------------- HTML

// A column of a section's table: its heading and the figure of a row.
struct HtmlColumn {
  const char* heading;
  uint64_t (*figure)(const TextSectionRow& row);
  bool tenths = false;  // the figure is a share in tenths of a percent
};

// What sets one HTML section apart from another. AppendTextHtml fills it by position from brace
// lists, so the order of the members matters. The strings go into the markup unescaped, and `none`
// takes the table's place when there are no rows.
struct HtmlLayout {
  const char* id;
  const char* title;
  const char* textColumn;
  const char* none;
  std::vector<HtmlColumn> columns;
  uint64_t (*bar)(const TextSectionRow& row);  // the figure the bars scale
  bool shareShown = false;                     // a column shows the share already
};

// The totals line is written with or without a table. `totals` is already markup, entities
// included, and is not escaped here, so it must not carry raw row texts.
void AppendHtmlSection(const ReportDescription& description, const HtmlLayout& layout, const TextSectionList& list,
                       const std::string& totals, std::string* out) {
  out->append("<section id=\"").append(layout.id).append("\">\n<h2>").append(layout.title).append("</h2>\n");
  if (list.rows.empty()) {
    out->append("<p class=\"none\">").append(layout.none).append("</p>\n");
  } else {
    // Bars are scaled to the largest figure among the rows shown, so a full pass comes before the
    // first row is written. It stays 0 when every bar figure is 0.
    uint64_t largest = 0;
    for (const TextSectionRow& row : list.rows) largest = std::max(largest, layout.bar(row));
    out->append("<table class=\"ranked\">\n<thead><tr><th class=\"rank\">#</th><th class=\"text\">");
    out->append(layout.textColumn).append("</th>");
    for (const HtmlColumn& column : layout.columns)
      out->append("<th class=\"count\">").append(column.heading).append("</th>");
    // A section with a share column of its own would otherwise show the share twice. The heading
    // and the rows test the same flag, which keeps their cells aligned.
    const bool shareColumn = description.percent && !layout.shareShown;
    if (shareColumn) out->append("<th class=\"count\">Share</th>");
    out->append("<th class=\"bar\"></th></tr></thead>\n<tbody>\n");
    uint64_t rank = 0;
    for (const TextSectionRow& row : list.rows) {
      out->append("<tr><td class=\"rank\">");
      AppendFormatNumber(++rank, out);
      out->append("</td><td class=\"text\" dir=\"auto\">");
      // The version shares the text cell, joined to the name by a space; a row with an empty
      // version shows the name alone.
      AppendFormatHtmlText(Utf8(row.version.empty() ? row.name : row.name + " " + row.version), out);
      out->append("</td>");
      for (const HtmlColumn& column : layout.columns) {
        out->append("<td class=\"count\">");
        if (column.tenths) {
          AppendTenths(column.figure(row), out);
          out->push_back('%');
        } else {
          AppendFormatNumber(column.figure(row), out);
        }
        out->append("</td>");
      }
      if (shareColumn) {
        out->append("<td class=\"count\">");
        AppendTenths(row.shareTenths, out);
        out->append("%</td>");
      }
      out->append("<td class=\"bar\"><span style=\"width:");
      AppendFormatBarWidth(layout.bar(row), largest, out);
      out->append("\"></span></td></tr>\n");
    }
    out->append("</tbody>\n</table>\n");
  }
  out->append("<p class=\"totals\">").append(totals);
  // With `top` set the count is written even at 0, as "0 rows left out"; only 1 takes the
  // singular.
  if (description.top) {
    out->append(" &middot; ");
    AppendFormatNumber(list.leftOut, out);
    out->append(list.leftOut == 1 ? " row left out" : " rows left out");
  }
  out->append("</p>\n</section>\n");
}

uint64_t Count(const TextSectionRow& row) { return row.count; }
uint64_t Bytes(const TextSectionRow& row) { return row.bytes; }
uint64_t Quoted(const TextSectionRow& row) { return row.quoted; }
uint64_t PerMessage(const TextSectionRow& row) { return BytesPerMessage(row); }
uint64_t Share(const TextSectionRow& row) { return row.shareTenths; }

std::string Figure(uint64_t value) {
  std::string text;
  AppendFormatNumber(value, &text);
  return text;
}

}  // namespace

// An average rounded to the nearest whole byte: 10 bytes in 4 messages leave 2, not less than 4 -
// 2, and give 3, while 9 bytes leave 1, less than 3, and give 2. Comparing with the rest avoids
// doubling the remainder, which could overflow. A count of 0 gives 0 instead of a division by
// zero.
uint64_t BytesPerMessage(const TextSectionRow& row) {
  // Half up: the remainder at least the rest of the count.
  return row.count == 0 ? 0
                        : row.bytes / row.count + (row.bytes % row.count >= row.count - row.bytes % row.count ? 1 : 0);
}

// One line for every row, section after section, then a line of totals. No heading line is written
// here.
void AppendTextCsv(unsigned board, const TextSections& text, std::string_view periodFields, std::string* out) {
  for (const TextSectionRow& row : text.bytes.rows)
    AppendCsvLine(board, "bytes", row.name, &row.count, nullptr, &row.bytes, nullptr, periodFields, out);
  for (const TextSectionRow& row : text.quoting.rows)
    AppendCsvLine(board, "quoting", row.name, &row.count, nullptr, &row.bytes, &row.quoted, periodFields, out);
  const std::pair<const char*, const TextSectionList*> counted[] = {
      {"programs", &text.programs}, {"versions", &text.versions}, {"origins", &text.origins}, {"nets", &text.nets}};
  // The versions list is recognised by its address; it alone fills the version field.
  for (const auto& [section, list] : counted)
    for (const TextSectionRow& row : list->rows)
      AppendCsvLine(board, section, row.name, &row.count, list == &text.versions ? &row.version : nullptr, nullptr,
                    nullptr, periodFields, out);
  // The totals come from `text` itself and not from adding up the rows, so they do not depend on
  // how many rows the lists hold.
  AppendCsvLine(board, "text_totals", "", &text.messages, nullptr, &text.bytesWritten, &text.quoted, periodFields, out);
}

// Appends one member to an object that the caller has opened and must close. "text" is not passed
// as the first key, so another member has to come before it.
void AppendTextJson(const ReportDescription& description, const TextSections& text, std::string* out) {
  AppendFormatJsonKey("text", 1, false, out);
  out->push_back('{');
  AppendJsonRows("bytes", text.bytes, true, false, "name", false, out);
  AppendJsonRows("quoting", text.quoting, true, true, "name", false, out);
  AppendJsonRows("programs", text.programs, false, false, "name", false, out);
  AppendJsonRows("versions", text.versions, false, false, "name", true, out);
  AppendJsonRows("origins", text.origins, false, false, "address", false, out);
  AppendJsonRows("nets", text.nets, false, false, "net", false, out);
  AppendFormatJsonKey("totals", 2, false, out);
  out->push_back('{');
  AppendJsonNumber("messages", text.messages, 3, true, out);
  AppendJsonNumber("bytes", text.bytesWritten, 3, false, out);
  AppendJsonNumber("quoted", text.quoted, 3, false, out);
  // The keys under "left_out" repeat those of the sections, so a list's count is found by the
  // section's own name. Without `top` the whole member is absent.
  if (description.top) {
    AppendFormatJsonKey("left_out", 3, false, out);
    out->push_back('{');
    const std::pair<const char*, const TextSectionList*> lists[] = {
        {"bytes", &text.bytes},       {"quoting", &text.quoting}, {"programs", &text.programs},
        {"versions", &text.versions}, {"origins", &text.origins}, {"nets", &text.nets}};
    bool first = true;
    for (const auto& [key, list] : lists) {
      AppendJsonNumber(key, list->leftOut, 4, first, out);
      first = false;
    }
    out->append("\n      }");
  }
  out->append("\n    }\n  }");
}

void AppendTextHtml(const ReportDescription& description, const TextSections& text, std::string* out) {
  const std::string messages = Figure(text.messages);
  AppendHtmlSection(description,
                    {"bytes",
                     "Bytes Written",
                     "From",
                     "No messages.",
                     {{"Messages", Count}, {"Bytes", Bytes}, {"Per message", PerMessage}},
                     Bytes},
                    text.bytes,
                    "Total authors: " + Figure(text.bytes.distinct) + " &middot; messages: " + messages +
                        " &middot; bytes: " + Figure(text.bytesWritten),
                    out);
  std::string board;
  AppendTenths(text.quotedTenths, &board);
  // The last `true` sets `shareShown`, since the fourth column already prints the share. The bars
  // scale that share too, so an author who wrote little but quoted much gets a long bar.
  AppendHtmlSection(description,
                    {"quoting",
                     "Quoting",
                     "From",
                     "No author has 5 messages.",
                     {{"Messages", Count}, {"Bytes", Bytes}, {"Quoted", Quoted}, {"Share", Share, true}},
                     Share,
                     true},
                    text.quoting,
                    "Quoted bytes: " + Figure(text.quoted) + " of " + Figure(text.bytesWritten) + " (" + board + "%)",
                    out);
  // The four sections that remain have the count as their only figure of their own, and their bars
  // scale it as well.
  const std::vector<HtmlColumn> counted = {{"Messages", Count}};
  AppendHtmlSection(description, {"programs", "Programs", "Program", "No messages.", counted, Count}, text.programs,
                    "Total programs: " + Figure(text.programs.distinct) + " &middot; messages: " + messages, out);
  AppendHtmlSection(
      description, {"versions", "Program Versions", "Program and version", "No messages.", counted, Count},
      text.versions, "Total versions: " + Figure(text.versions.distinct) + " &middot; messages: " + messages, out);
  AppendHtmlSection(description, {"origins", "Origin Systems", "System", "No messages.", counted, Count}, text.origins,
                    "Total systems: " + Figure(text.origins.distinct) + " &middot; messages: " + messages, out);
  AppendHtmlSection(description, {"nets", "Origin Networks", "Network", "No messages.", counted, Count}, text.nets,
                    "Total networks: " + Figure(text.nets.distinct) + " &middot; messages: " + messages, out);
}
