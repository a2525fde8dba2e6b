/*
 * Lays the activity counts and the author-to-recipient pairs out as text pages.
 * WriteActivitySections copies the counts into labelled rows with a closing "unknown" row, and
 * WriteCountsPage scales them against their largest before WritePage frames them. The weekday by
 * hour grid takes the same frame but draws shaded cells, not bars. Pairs go in two steps:
 * MakePairRows renders the rows into memory, then WritePairSection puts heading and total round
 * them, so the first step needs no stream.
 */
#include "stats/report_activity.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "stats/report.h"
#include "stats/report_charts.h"
#include "stats/share.h"
#include "text/code_page_437.h"

// The header's extern declaration gives this const array external linkage. Index 0 is Monday, and
// activity.weekday and the rows of activity.grid are read with the same index.
const char* const kWeekdayNames[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

namespace {

constexpr size_t kBarCells = 40;
constexpr char kBlock = '\xDB';
// The grid's shades by ShadeLevel, none to the most.
constexpr char kShades[5] = {' ', '\xB0', '\xB1', '\xB2', '\xDB'};

// A line of `text` centred in the report's 72 columns, with its LF.
std::string Centred(const std::string& text) {
  // "Messages by Weekday" has 19 characters, so it gets (72 - 19) / 2 = 26 blanks. The size test
  // keeps the unsigned subtraction from wrapping: a text of 72 or more starts at the left edge.
  return std::string(text.size() < 72 ? (72 - text.size()) / 2 : 0, ' ') + text + "\n";
}

// The columns' line: the label's heading, "Messages", "Share" under
// --percent, then the bar's heading.
std::string Columns(const char* label, bool percent) {
  char line[96];
  // The widths must stay those of AppendActivityRow: 2 + 9 for the label, 10 for the count, 7 for
  // the share, then two blanks before the bar.
  std::snprintf(line, sizeof line, "  %-9s%10s%s  Bar\n", label, "Messages", percent ? "  Share" : "");
  return line;
}

// A section's page: its frame, its rows, its total.
void WritePage(TextStream& stream, const ReportDescription& description, const std::string& title,
               const std::string& columns, const std::string& rows, uint64_t total) {
  // The form feed starts the new page, so it has to come before the heading.
  stream.Write("\f\n\n");
  WriteSectionHeading(stream, description, Centred(title).c_str(), columns.c_str());
  WriteReportText(stream, description, rows);
  stream.Write(" ======================================================================\n");
  stream.Print("  Total Messages = %llu\n", static_cast<unsigned long long>(total));
  stream.Write(" ======================================================================\n");
}

// The rows of one activity section, the last one "unknown".
struct LabelledCounts {
  std::vector<std::string> labels;
  std::vector<uint64_t> counts;
};

// `counted` serves the shares alone. The bars are scaled to the section's own largest row, and the
// total below is the sum of its rows.
void WriteCountsPage(TextStream& stream, const ReportDescription& description, const char* title, const char* label,
                     const LabelledCounts& section, uint64_t counted) {
  // Dereferencing needs at least one row. The "unknown" row that WriteActivitySections appends
  // guarantees it, even for an activity without months, and that row takes part in the scale too.
  const uint64_t largest = *std::max_element(section.counts.begin(), section.counts.end());
  std::string rows;
  for (size_t i = 0; i < section.counts.size(); ++i)
    AppendActivityRow(section.labels[i].c_str(), section.counts[i], largest, description.percent ? &counted : nullptr,
                      &rows);
  uint64_t total = 0;
  for (uint64_t count : section.counts) total += count;
  WritePage(stream, description, title, Columns(label, description.percent), rows, total);
}

void WriteGridPage(TextStream& stream, const ReportDescription& description, const Activity& activity) {
  // The shades depend on the largest cell, so a first pass over the whole grid must finish before
  // a row can be drawn.
  uint64_t largest = 0;
  uint64_t total = 0;
  for (const auto& day : activity.grid)
    for (uint64_t cell : day) {
      largest = std::max(largest, cell);
      total += cell;
    }
  std::string rows;
  for (int day = 0; day < 7; ++day) {
    rows += "  ";
    // The first three letters, "Mon" to "Sun". With the blanks around them they fill the six
    // columns that stand before the hours in the heading.
    rows.append(kWeekdayNames[day], 3);
    rows += ' ';
    uint64_t ofDay = 0;
    for (int hour = 0; hour < 24; ++hour) {
      // ShadeLevel gives 0 to 4, which is exactly the range of kShades.
      rows += kShades[ShadeLevel(activity.grid[day][hour], largest)];
      ofDay += activity.grid[day][hour];
    }
    rows += "  " + std::to_string(ofDay) + "\n";
  }
  rows += "\n  Shades by quarter of the busiest hour (" + std::to_string(largest) + "): ";
  // The braces make a string of these seven characters; all four shades but the blank one appear
  // in the legend.
  rows += std::string{kShades[1], ' ', kShades[2], ' ', kShades[3], ' ', kShades[4]} + ", blank for none\n";
  // The two lines are read downwards: the tens of the hour above, the units below, so column 17
  // shows 1 over 7.
  const std::string columns = "      000000000011111111112222\n  Day 012345678901234567890123  Messages\n";
  WritePage(stream, description, "Messages by Weekday and Hour", columns, rows, total);
}

}  // namespace

std::string MonthLabel(const Activity& activity, size_t i) {
  char label[16];
  // Seven characters for a four-digit year, so texts in this form sort by date. AppendLineChart
  // looks for the same form when it picks out Januaries.
  std::snprintf(label, sizeof label, "%04d-%02d", activity.YearOf(i), activity.MonthOf(i));
  return label;
}

// A null `shareOf` leaves the share column out. The row is appended to *out, which keeps what it
// held.
void AppendActivityRow(const char* label, uint64_t count, uint64_t largest, const uint64_t* shareOf, std::string* out) {
  char head[64];
  // The widths are minimums: a longer label or count is not cut but pushes the rest of its row to
  // the right.
  std::snprintf(head, sizeof head, "  %-9s%10llu", label, static_cast<unsigned long long>(count));
  out->append(head);
  if (shareOf) {
    std::snprintf(head, sizeof head, "%7s", FormatShare(count, *shareOf).c_str());
    out->append(head);
  }
  size_t cells = 0;
  if (count > 0 && largest > 0) {
    // Adding `largest` before dividing by twice `largest` rounds half up without floating point.
    // Count 1 against 16 is 2.5 cells: (80 + 16) / 32 = 3.
    cells = static_cast<size_t>((count * 2 * kBarCells + largest) / (2 * largest));
    // Count 1 against 1000 rounds to 0 and is raised to 1, so a small count still differs from
    // none. The upper bound holds the bar to 40 cells should `count` exceed `largest`.
    cells = std::clamp<size_t>(cells, 1, kBarCells);
  }
  // A row without a bar ends right after its figures, with no trailing blanks.
  if (cells > 0) out->append(2, ' ').append(cells, kBlock);
  out->push_back('\n');
}

void WriteActivitySections(TextStream& stream, const ReportDescription& description, const Activity& activity,
                           uint64_t counted) {
  LabelledCounts weekdays;
  for (int day = 0; day < 7; ++day) {
    weekdays.labels.push_back(kWeekdayNames[day]);
    weekdays.counts.push_back(activity.weekday[day]);
  }
  weekdays.labels.push_back("unknown");
  // The same unknownDate closes the weekday and the month sections, as both are derived from the
  // date; the hours have unknownTime instead.
  weekdays.counts.push_back(activity.unknownDate);
  WriteCountsPage(stream, description, "Messages by Weekday", "Weekday", weekdays, counted);

  LabelledCounts hours;
  for (int hour = 0; hour < 24; ++hour) {
    char label[4];
    std::snprintf(label, sizeof label, "%02d", hour);
    hours.labels.push_back(label);
    hours.counts.push_back(activity.hour[hour]);
  }
  hours.labels.push_back("unknown");
  hours.counts.push_back(activity.unknownTime);
  WriteCountsPage(stream, description, "Messages by Hour of the Day", "Hour", hours, counted);

  LabelledCounts months;
  for (size_t i = 0; i < activity.months.size(); ++i) {
    months.labels.push_back(MonthLabel(activity, i));
    months.counts.push_back(activity.months[i]);
  }
  months.labels.push_back("unknown");
  months.counts.push_back(activity.unknownDate);
  WriteCountsPage(stream, description, "Messages by Month", "Month", months, counted);

  WriteGridPage(stream, description, activity);
}

std::string PairText(const PairTally::Pair& pair) { return std::string(pair.from).append(" -> ").append(pair.to); }

PairRows MakePairRows(const ReportDescription& description, const PairTally& pairs, uint64_t counted) {
  PairRows made;
  const std::vector<size_t> ranked = pairs.Ranked();
  // A limit of 0 means no limit. With 25 pairs, a limit of 10 shows 10, while 0 or 40 shows all
  // 25.
  const uint64_t limit = description.RowLimit();
  made.distinct = ranked.size();
  made.shown = limit != 0 && limit < ranked.size() ? static_cast<size_t>(limit) : ranked.size();
  // Code page 437 with CR LF, or in UTF-8 with LF, in working memory with
  // room for the longest rows, each code page 437 byte at most three bytes
  // in UTF-8; the pages past the rows are never touched.
  ReportRowMaker maker(description.percent ? &counted : nullptr, !description.utf8);
  const size_t room = made.shown * ReportRowMaker::kLongestRow * (description.utf8 ? 3 : 1);
  // The whole room is taken before the first row. `end` points into this memory, so the array must
  // not be resized again until the loop is done.
  if (!made.bytes.Resize(room)) throw std::bad_alloc();
  char* end = made.bytes.data();
  // Room for two names of full capacity and the four bytes of " -> ". The copies below do no check
  // of their own and rely on names no longer than kNameCapacity.
  char text[2 * PairTally::kNameCapacity + 4];
  char row[ReportRowMaker::kLongestRow];
  std::string converted;
  for (size_t i = 0; i < made.shown; ++i) {
    const PairTally::Pair pair = pairs.pair(ranked[i]);
    std::memcpy(text, pair.from.data(), pair.from.size());
    std::memcpy(text + pair.from.size(), " -> ", 4);
    std::memcpy(text + pair.from.size() + 4, pair.to.data(), pair.to.size());
    // The view carries the length, as no terminator is written, and is valid until the next round
    // overwrites `text`.
    const std::string_view texts(text, pair.from.size() + 4 + pair.to.size());
    if (!description.utf8) {
      // Row returns the position after its last byte, so here the rows are written one after
      // another straight into the result.
      end = maker.Row(texts, pair.count, end);
      continue;
    }
    converted.clear();
    // For UTF-8 the row is made in `row` first, since its length changes in the conversion; the
    // bytes written are the returned end less the start.
    AppendCodePage437AsUtf8(std::string_view(row, static_cast<size_t>(maker.Row(texts, pair.count, row) - row)),
                            &converted);
    std::memcpy(end, converted.data(), converted.size());
    end += converted.size();
  }
  // From the worst-case room down to the bytes written.
  made.bytes.Resize(static_cast<size_t>(end - made.bytes.data()));
  return made;
}

void WritePairSection(TextStream& stream, const ReportDescription& description, const PairRows& rows) {
  stream.Write("\f\n\n");
  // The heading's 14 characters, 51 blanks and "Total" end at column 70.
  WriteSectionHeading(stream, description, Centred("Statistics on Authors to Recipients").c_str(),
                      ("  FROM: -> TO:" + std::string(51, ' ') + "Total\n").c_str());
  // The rows already have the report's encoding and line ends, so they must not pass through the
  // stream's conversion a second time.
  if (rows.bytes.size() > 0) stream.WriteAsIs(rows.bytes.data(), rows.bytes.size());
  if (rows.shown < rows.distinct)
    stream.Print("  %llu more rows left out by --top\n", static_cast<unsigned long long>(rows.distinct - rows.shown));
  stream.Write(" ======================================================================\n");
  // The number of different pairs, not of messages, and it includes the rows left out: 25 pairs
  // with 10 shown give "15 more rows" and a total of 25.
  stream.Print(" Total Pairs = %llu\n", static_cast<unsigned long long>(rows.distinct));
  stream.Write(" ======================================================================\n");
}

void WritePairSection(TextStream& stream, const ReportDescription& description, const PairTally& pairs,
                      uint64_t counted) {
  // Both ways of writing the section share this one layout, so rows made ahead and rows made here
  // come out alike.
  WritePairSection(stream, description, MakePairRows(description, pairs, counted));
}
