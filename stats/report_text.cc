/*
 * Ranks the text statistics of a board and prints them as pages of fixed-width columns.
 * RankTextSections picks the rows, applies the limit and works out each row's share once;
 * WriteTextSections then hands every list to WriteSection with a layout whose columns read their
 * figures from a row. Totals are taken from the whole statistics, so the limit does not change
 * them. Rows are laid out in code page 437, where a byte is a character, and converted only when a
 * line is complete.
 */
#include "stats/report_text.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "stats/report.h"
#include "stats/share.h"
#include "text/code_page_437.h"

namespace {

// ShareTenths for any figures: both halved until the total is below 2^53,
// which only a damaged base whose texts repeat the same blocks passes.
uint64_t Tenths(uint64_t count, uint64_t total) {
  // Halving both keeps their ratio but for the bits dropped. A total of 2^54 is halved twice, to
  // 2^52, because 2^53 itself is still too large.
  while (total >= (uint64_t{1} << 53)) {
    count >>= 1;
    total >>= 1;
  }
  return ShareTenths(count, total);
}

// Works in whole numbers, so nothing is rounded again: 5 gives 0.5%, 750 gives 75.0% and 1000
// gives 100.0%.
std::string TenthsText(uint64_t tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

// The order holds indexes into statistics.authors(), already ranked, and may name only some of the
// authors. The number of distinct ones is therefore the length of the order.
TextSectionList RankAuthors(const TextStatistics& statistics, const std::vector<size_t>& order, uint64_t limit,
                            bool quoting) {
  TextSectionList list;
  list.distinct = order.size();
  for (size_t i : order) {
    // Goes on through the order after the limit is reached, to count what is left out. A limit of
    // 0 lets every row in; a limit of 1 with two authors gives one row and leaves out 1.
    if (limit != 0 && list.rows.size() == limit) {
      ++list.leftOut;
      continue;
    }
    const TextStatistics::Author& a = statistics.authors()[i];
    // The quoting list measures an author's quoted bytes against that author's own bytes, the
    // other list an author's bytes against everybody's: 30 of 40 bytes is 750 tenths.
    const uint64_t tenths = quoting ? Tenths(a.quoted, a.bytes) : Tenths(a.bytes, statistics.bytes());
    list.rows.push_back({a.name, "", a.messages, a.bytes, a.quoted, tenths});
  }
  return list;
}

TextSectionList RankCounted(const TextStatistics::RowView& rows, uint64_t messages, uint64_t limit) {
  TextSectionList list;
  list.distinct = rows.size();
  // The limit is narrowed to size_t only when it is below the number of rows, so the cast cannot
  // lose anything.
  const size_t shown = limit != 0 && limit < rows.size() ? static_cast<size_t>(limit) : rows.size();
  list.leftOut = rows.size() - shown;
  list.rows.reserve(shown);
  std::vector<uint64_t> counts(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) counts[i] = rows.count(i);
  // All rows are ranked even when few are shown, since only the ranking tells which come first.
  // The result holds row indexes, so names and versions are looked up through it.
  const std::vector<size_t> order = RankRows(counts);
  for (size_t k = 0; k < shown; ++k) {
    const size_t i = order[k];
    list.rows.push_back(
        {std::string(rows.name(i)), std::string(rows.version(i)), counts[i], 0, 0, Tenths(counts[i], messages)});
  }
  return list;
}

// ---------------------------------------------------------------- layout

constexpr const char kRule[] = " ======================================================================\n";

// The width is that of the whole column with the blanks on its left, since columns are joined
// without a separator.
struct Column {
  const char* heading;
  int width;
  uint64_t (*figure)(const TextSectionRow& row);
  bool tenths = false;  // a share in tenths of a percent
};

struct Layout {
  const char* title;
  const char* textColumn;
  size_t textWidth;  // one blank, the text cut to textWidth - 2, full stops
  std::vector<Column> columns;
  bool shareShown = false;  // a column shows the share already
};

// Fills the lines up to the 71 characters of the rule: 31 + 9 + 12 + 10 and 50 + 12 both make 62,
// and 9 more make 71. The quoting layout reaches 71 without it.
constexpr int kShareWidth = 9;  // the column --percent adds

uint64_t Count(const TextSectionRow& row) { return row.count; }
uint64_t Bytes(const TextSectionRow& row) { return row.bytes; }
uint64_t Quoted(const TextSectionRow& row) { return row.quoted; }
uint64_t Share(const TextSectionRow& row) { return row.shareTenths; }
uint64_t PerMessage(const TextSectionRow& row) { return BytesPerMessage(row); }

// The width is a minimum: a longer figure is written whole and moves the rest of the line to the
// right. The comparison also keeps the unsigned subtraction from wrapping.
void AppendRight(const std::string& text, int width, std::string* line) {
  if (text.size() < static_cast<size_t>(width)) line->append(static_cast<size_t>(width) - text.size(), ' ');
  line->append(text);
}

// A line of code page 437 text, without its end, to the report: converted
// for a UTF-8 report, with the stream's line end. *line is left as it may
// be, its room kept for the next line.
void WriteLine(TextStream& stream, const ReportDescription& description, std::string* line, std::string* converted) {
  *line += stream.LineEnd();
  if (description.utf8) {
    converted->clear();
    AppendCodePage437AsUtf8(*line, converted);
    // Swapping instead of copying lets both strings keep their room for the next row.
    line->swap(*converted);
  }
  stream.WriteAsIs(line->data(), line->size());
}

void WriteTitle(TextStream& stream, const char* title) {
  // Centres the title over the 71 columns of the rule: 21 characters get 25 blanks. A title longer
  // than 71 would make the unsigned subtraction wrap.
  std::string line((71 - std::string(title).size()) / 2, ' ');
  stream.Write((line + title + "\n").c_str());
}

void WriteSection(TextStream& stream, const ReportDescription& description, const Layout& layout,
                  const TextSectionList& list, const std::string& totals) {
  // A layout that already has a share column does not get a second one. Heading and rows both go
  // by this flag, so they stay in line.
  const bool shareColumn = description.percent && !layout.shareShown;
  stream.Write("\f\n\n");
  WriteSectionFrame(stream, description);
  WriteTitle(stream, layout.title);
  std::string columns = "  ";
  columns += layout.textColumn;
  columns.resize(layout.textWidth, ' ');
  for (const Column& column : layout.columns) AppendRight(column.heading, column.width, &columns);
  if (shareColumn) AppendRight("Share", kShareWidth, &columns);
  stream.Write((columns + "\n").c_str());
  stream.Write(kRule);
  // One line's room for every row: a section may hold thousands.
  std::string line, converted, figure;
  for (const TextSectionRow& row : list.rows) {
    line.assign(1, ' ');
    line += row.name;
    if (!row.version.empty()) line.append(1, ' ').append(row.version);
    // The leading blank counts towards the size, so a width of 31 leaves 29 characters for name
    // and version together, and the padding below always adds at least one full stop.
    if (line.size() > layout.textWidth - 1) line.resize(layout.textWidth - 1);  // the text cut to textWidth - 2
    line.resize(layout.textWidth, '.');
    for (const Column& column : layout.columns) {
      const uint64_t value = column.figure(row);
      figure = column.tenths ? TenthsText(value) : std::to_string(value);
      AppendRight(figure, column.width, &line);
    }
    if (shareColumn) AppendRight(TenthsText(row.shareTenths), kShareWidth, &line);
    // Has to come after all padding: in UTF-8 some characters take several bytes, and the widths
    // above count bytes.
    WriteLine(stream, description, &line, &converted);
  }
  if (list.leftOut > 0) stream.Print("  %" PRIu64 " more rows left out by --top\n", list.leftOut);
  stream.Write(kRule);
  stream.Write(totals.c_str());
  stream.Write(kRule);
}

std::string Totals(const char* what, uint64_t distinct, uint64_t messages) {
  return "  Total " + std::string(what) + " = " + std::to_string(distinct) +
         ", Messages = " + std::to_string(messages) + "\n";
}

}  // namespace

// Bytes and quoting are ranked by orders of their own over the same authors; the other four lists
// are counted rows whose shares are of all messages.
TextSections RankTextSections(const TextStatistics& statistics, uint64_t limit) {
  TextSections text;
  text.bytes = RankAuthors(statistics, statistics.ByBytes(), limit, false);
  text.quoting = RankAuthors(statistics, statistics.ByQuoting(), limit, true);
  text.programs = RankCounted(statistics.programRows(), statistics.messages(), limit);
  text.versions = RankCounted(statistics.versionRows(), statistics.messages(), limit);
  text.origins = RankCounted(statistics.originRows(), statistics.messages(), limit);
  text.nets = RankCounted(statistics.netRows(), statistics.messages(), limit);
  text.messages = statistics.messages();
  text.bytesWritten = statistics.bytes();
  text.quoted = statistics.quoted();
  text.quotedTenths = Tenths(statistics.quoted(), statistics.bytes());
  return text;
}

void WriteTextSections(TextStream& stream, const ReportDescription& description, const TextSections& text) {
  WriteSection(stream, description,
               {"Statistics on Bytes Written",
                "FROM:",
                31,
                {{"Messages", 9, Count}, {"Bytes", 12, Bytes}, {"Per Msg", 10, PerMessage}}},
               text.bytes,
               "  Total Authors = " + std::to_string(text.bytes.distinct) + ", Messages = " +
                   std::to_string(text.messages) + ", Bytes = " + std::to_string(text.bytesWritten) + "\n");
  // The last true marks the share as shown already. The line of totals gives the share of quoted
  // bytes in all bytes, not a sum over the rows.
  WriteSection(stream, description,
               {"Statistics on Quoting",
                "FROM:",
                31,
                {{"Messages", 8, Count}, {"Bytes", 12, Bytes}, {"Quoted", 12, Quoted}, {"Share", 8, Share, true}},
                true},
               text.quoting,
               "  Quoted = " + std::to_string(text.quoted) + " of " + std::to_string(text.bytesWritten) +
                   " Bytes = " + TenthsText(text.quotedTenths) + "\n");
  // The four counted lists differ only in title, heading and totals, so they share this one
  // column.
  const std::vector<Column> counted = {{"Messages", 12, Count}};
  WriteSection(stream, description, {"Statistics on Programs Used", "Program", 50, counted}, text.programs,
               Totals("Programs", text.programs.distinct, text.messages));
  WriteSection(stream, description, {"Statistics on Program Versions", "Program and Version", 50, counted},
               text.versions, Totals("Versions", text.versions.distinct, text.messages));
  WriteSection(stream, description, {"Statistics on Origin Systems", "System", 50, counted}, text.origins,
               Totals("Systems", text.origins.distinct, text.messages));
  WriteSection(stream, description, {"Statistics on Origin Networks", "Network", 50, counted}, text.nets,
               Totals("Networks", text.nets.distinct, text.messages));
}
