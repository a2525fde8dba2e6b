/*
 * Runs the program on a message base expanded from the fuzz input and compares its output with the
 * independent count made during the expansion. Control goes from the exit status to the console's
 * lines, then to one checker chosen by the report's format. CSV and JSON reports are parsed back
 * into counts and share the same row rules; text and HTML are searched for expected strings;
 * bulletins are first stripped of their codes. Each checker returns the first difference as a
 * sentence, or an empty string when it finds none. A number the expansion could not know is left
 * empty, and the comparisons that need it are skipped.
 */
#include "fuzz/large_base_check.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/large_base.h"
#include "fuzz/statistics_run_check.h"

#include <nlohmann/json.hpp>

namespace {

// The index is the section number `s` used by every checker, so the order must match Distinct and
// the bulletin's headings and nouns. The words are also the JSON keys and the CSV section values.
const char* const kSections[] = {"subjects", "authors", "recipients"};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The parameters widen to uint64_t, so each conversion in `format` must use PRIu64; a plain
// unsigned board number may be passed. Arguments the format does not use are ignored, and text
// beyond 127 characters is cut.
std::string Line(const char* format, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  char line[128];
  std::snprintf(line, sizeof line, format, a, b, c);
  return line;
}

// What the count says of the section `s` (0 to 2): its distinct texts, when known.
std::optional<uint64_t> Distinct(const LargeBase& base, int s) {
  return s == 0 ? base.subjects : s == 1 ? base.authors : base.recipients;
}

// A section's counts in report order against the count: ranked, at least 1,
// summing to the messages without --top, one row per distinct text.
std::string CheckRows(const LargeBase& base, int s, const std::vector<uint64_t>& counts) {
  const std::string where = std::string(" in the ") + kSections[s];
  uint64_t sum = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) return "a count of 0" + where;
    // Equal neighbours pass; only a rise is refused.
    if (i > 0 && counts[i] > counts[i - 1]) return "rows not ranked by count" + where;
    sum += counts[i];
  }
  const std::optional<uint64_t> distinct = Distinct(base, s);
  // Without --top each counted message must appear in exactly one row's count, so the sum is
  // exact. Under --top only upper bounds hold for the sum, while the row count is the smaller of N
  // and the distinct texts: for --top 10, 41 texts give 10 rows and 7 texts give 7.
  if (!base.top) {
    if (sum != base.messages)
      return "the rows sum to " + std::to_string(sum) + ", not " + std::to_string(base.messages) + where;
    if (distinct && counts.size() != *distinct)
      return std::to_string(counts.size()) + " rows for " + std::to_string(*distinct) + " distinct texts" + where;
    return "";
  }
  if (sum > base.messages) return "the rows shown sum to more than the messages" + where;
  if (counts.size() > *base.top) return "more rows than --top allows" + where;
  if (distinct && counts.size() != std::min(*base.top, *distinct))
    return "the wrong number of rows under --top" + where;
  return "";
}

std::string CheckText(const LargeBase& base, const std::string& report) {
  // Searches below append this line end so that a number cannot match as the start of a longer
  // one: 12 does not pass for 123.
  const std::string end = base.utf8 ? "\n" : "\r\n";
  if (!report.ends_with(" ======================================================================" + end))
    return "the report does not end with the rule line";
  if (base.boards) {
    uint64_t boards = 0;
    for (unsigned b = 1; b < 256; ++b) {
      if (base.boardHeaders[b] == 0) continue;
      ++boards;
      // The leading line end ties the match to the start of a line, and the blanks after the third
      // number close it. What follows on the line is not compared.
      if (!Holds(report, end + Line("  %5" PRIu64 "  %12" PRIu64 "  %12" PRIu64 "   ", b, base.boardHeaders[b],
                                    base.boardDeleted[b])))
        return "the overview's line of board " + std::to_string(b) + " differs";
    }
    // The overview starts at board 1, so headers on board 0 are taken off: 5,000 messages with 12
    // on board 0 must show as 4,988.
    if (!Holds(report,
               Line("  Boards = %" PRIu64 ", Headers = %" PRIu64, boards, base.messages - base.boardHeaders[0]) + end))
      return "the overview's totals differ";
    return "";
  }
  if (!Holds(report, Line("  Total Messages = %" PRIu64, base.messages) + end))
    return "the report's Total Messages differs";
  if (base.authors && !Holds(report, Line(" Total Authors = %" PRIu64, *base.authors) + end))
    return "the report's Total Authors differs";
  if (base.recipients && !Holds(report, Line(" Total Recipients = %" PRIu64, *base.recipients) + end))
    return "the report's Total Recipients differs";
  // Without --top the condition ends the loop at once, as no row is left out. With 41 distinct
  // texts and --top 10 the line must name 31.
  for (int s = 0; s < 3 && base.top; ++s) {
    const std::optional<uint64_t> distinct = Distinct(base, s);
    if (distinct && *distinct > *base.top &&
        !Holds(report, Line("  %" PRIu64 " more rows left out by --top", *distinct - *base.top) + end))
      return std::string("the report lacks the rows left out of the ") + kSections[s];
  }
  return "";
}

std::string CheckJsonLayout(const LargeBase& base, const std::string& report) {
  // The last argument turns off exceptions for syntax errors; bad text gives a discarded value
  // instead, tested on the next line.
  nlohmann::json json = nlohmann::json::parse(report, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return "the JSON report does not parse";
  if (base.boards) {
    size_t next = 0;
    nlohmann::json& boards = json["boards"];
    for (unsigned b = 1; b < 256; ++b) {
      if (base.boardHeaders[b] == 0) continue;
      // The size test must come first, because indexing a non-const JSON array past its end would
      // grow it. A missing member reads as null, which differs from any number.
      if (next >= boards.size() || boards[next]["board"] != b || boards[next]["headers"] != base.boardHeaders[b] ||
          boards[next]["deleted"] != base.boardDeleted[b])
        return "the JSON overview's board " + std::to_string(b) + " differs";
      ++next;
    }
    return next == boards.size() ? "" : "the JSON overview holds boards without headers";
  }
  nlohmann::json& totals = json["totals"];
  if (totals["messages"] != base.messages) return "the JSON report's messages differ";
  for (int s = 0; s < 3; ++s) {
    nlohmann::json& rows = json[kSections[s]];
    std::vector<uint64_t> counts;
    // A row whose count is missing or not a number throws here, and CheckJson turns that into a
    // reported difference.
    for (nlohmann::json& row : rows) counts.push_back(row["count"].get<uint64_t>());
    if (std::string broken = CheckRows(base, s, counts); !broken.empty()) return broken;
    const std::optional<uint64_t> distinct = Distinct(base, s);
    // The program's own total of distinct texts; the subjects' total is the messages.
    const std::optional<uint64_t> total = s == 0 ? distinct
                                                 : std::optional<uint64_t>(totals[kSections[s]].get<uint64_t>());
    if (s > 0 && distinct && *total != *distinct) return std::string("the JSON report's ") + kSections[s] + " differ";
    const uint64_t leftOut = base.top ? totals["left_out"][kSections[s]].get<uint64_t>() : 0;
    // For authors and recipients this also holds the report to its own total when the distinct
    // texts are unknown. Example: 10 rows and 31 left out must make 41.
    if (total && counts.size() + leftOut != *total)
      return std::string("the JSON report's rows and rows left out do not make up the ") + kSections[s];
  }
  return "";
}

// A member missing or of the wrong type throws.
std::string CheckJson(const LargeBase& base, const std::string& report) {
  try {
    return CheckJsonLayout(base, report);
  } catch (const nlohmann::json::exception& error) {
    return std::string("the JSON report's layout differs: ") + error.what();
  }
}

// The records of an RFC 4180 text with LF line ends; none when it is not one.
std::optional<std::vector<std::vector<std::string>>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  // A record has at least one field, so `fields` is kept non-empty and back() is valid throughout.
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' && fields.back().empty()) {
      // Starts past the opening quote. A quote followed by another stands for one quote and the
      // second is stored; a quote followed by anything else closes the field. So "a""b" gives a"b,
      // and text that ends inside the quotes is refused.
      for (++i;; ++i) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"' && (i + 1 >= text.size() || text[i + 1] != '"')) break;
        if (text[i] == '"') ++i;
        fields.back() += text[i];
      }
      if (i + 1 < text.size() && text[i + 1] != ',' && text[i + 1] != '\n') return std::nullopt;
    } else if (c == ',') {
      fields.emplace_back();
    } else if (c == '\n') {
      records.push_back(std::move(fields));
      // The vector was moved from, so it is set again to a single empty field for the next record.
      fields.assign(1, "");
    } else if (c == '\r' || c == '"') {
      return std::nullopt;  // only a quoted field holds them
    } else {
      fields.back() += c;
    }
  }
  if (fields.size() != 1 || !fields[0].empty()) return std::nullopt;  // the last line ends in LF
  return records;
}

std::string CheckCsv(const LargeBase& base, const std::string& report) {
  const auto records = ParseCsv(report);
  // Empty text parses to no records, so this test must precede the use of the first one.
  if (!records || records->empty()) return "the CSV report does not parse";
  if (base.boards) {
    if ((*records)[0] != std::vector<std::string>{"board", "headers", "deleted", "first", "last"})
      return "the CSV overview lacks its header line";
    size_t next = 1;
    for (unsigned b = 1; b < 256; ++b) {
      if (base.boardHeaders[b] == 0) continue;
      // The field count is tested before the fields are indexed. The first and last columns are
      // not compared.
      if (next >= records->size() || (*records)[next].size() != 5 || (*records)[next][0] != std::to_string(b) ||
          (*records)[next][1] != std::to_string(base.boardHeaders[b]) ||
          (*records)[next][2] != std::to_string(base.boardDeleted[b]))
        return "the CSV overview's board " + std::to_string(b) + " differs";
      ++next;
    }
    return next == records->size() ? "" : "the CSV overview holds boards without headers";
  }
  if ((*records)[0] != std::vector<std::string>{"board", "section", "text", "count"})
    return "the CSV report lacks its header line";
  std::vector<uint64_t> counts[3];
  // Moves forward only. A section without rows is passed over, but a subjects line after an
  // authors line runs the search to 3 and is refused.
  int section = 0;
  for (size_t r = 1; r < records->size(); ++r) {
    const std::vector<std::string>& record = (*records)[r];
    if (record.size() != 4) return "a CSV line without four fields";
    if (record[0].empty() || record[0].find_first_not_of("0123456789") != std::string::npos)
      return "a CSV board that is not a number";
    while (section < 3 && record[1] != kSections[section]) ++section;  // in the sections' order
    if (section == 3) return "a CSV line of an unknown section, or out of order";
    // Nineteen digits fit in 64 bits, while twenty may not, and std::stoull would then throw.
    if (record[3].empty() || record[3].size() > 19 || record[3].find_first_not_of("0123456789") != std::string::npos)
      return "a CSV count that is not a number";
    counts[section].push_back(std::stoull(record[3]));
  }
  for (int s = 0; s < 3; ++s)
    if (std::string broken = CheckRows(base, s, counts[s]); !broken.empty()) return broken;
  return "";
}

std::string CheckHtml(const LargeBase& base, const std::string& report) {
  if (!report.ends_with("</html>\n")) return "the HTML page is not whole";
  // For an overview only the end of the page is checked.
  if (base.boards) return "";
  if (!Holds(report, "Total messages: " + std::to_string(base.messages))) return "the page's total of messages differs";
  if (base.authors && !Holds(report, "Total authors: " + std::to_string(*base.authors)))
    return "the page's total of authors differs";
  if (base.recipients && !Holds(report, "Total recipients: " + std::to_string(*base.recipients)))
    return "the page's total of recipients differs";
  return "";
}

// The lines of a bulletin as a caller's screen shows them: the codes of its
// format taken out, CR LF the line end; none, with the fault in `broken`,
// when a code or a byte does not belong to the format.
std::vector<std::string> ShownBulletinLines(const LargeBase& base, const std::string& report, std::string* broken) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < report.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up, such as the box and bar characters, do not turn
    // negative and count as control bytes.
    const unsigned char c = report[i];
    if (c == 0x1B && base.format == LargeBaseFormat::kAnsi && i + 1 < report.size() && report[i + 1] == '[') {
      // Skips the parameters and stops on the final byte, which the outer loop then steps over:
      // for ESC [1;33m it stops at the m.
      for (i += 2; i < report.size() && !(report[i] >= 0x40 && report[i] <= 0x7E);) ++i;
    } else if (c == 0x16 && base.format == LargeBaseFormat::kAvatar && i + 2 < report.size() && report[i + 1] == 1) {
      // The third byte is the code's argument and may have any value, so it is skipped unjudged.
      i += 2;
    } else if (c == 0x0C && base.format == LargeBaseFormat::kAvatar) {
    } else if (c == '\r' && i + 1 < report.size() && report[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      *broken = "the bulletin holds the control byte " + std::to_string(c) + " outside a code of its format";
      return {};
    } else {
      lines.back() += static_cast<char>(c);
    }
  }
  return lines;
}

// A section of the bulletin from its heading `lines[at]`: at most 20 rows
// (and --top's), ranked, with bars of the highest count's 18 cells, the rows
// not shown counted, and the total.
std::string CheckBulletinSection(const LargeBase& base, int s, const std::vector<std::string>& lines, size_t at) {
  const std::string where = std::string(" in the bulletin's ") + kSections[s];
  uint64_t shown = 0, sum = 0, highest = 0;
  // A row is recognised by the rank due next, so a missing or repeated rank ends the rows and the
  // checks below see too few.
  for (size_t i = at + 1; i < lines.size() && lines[i].starts_with(Line(" %3" PRIu64 ". ", shown + 1)); ++i) {
    const std::string& row = lines[i];
    // The count fills columns 50 to 59 and the bar starts at 60; a shorter row could make substr
    // throw.
    if (row.size() < 60) return "a row too short" + where;
    // Text that is not a number gives 0, which the next line refuses.
    const uint64_t count = std::strtoull(row.substr(50, 10).c_str(), nullptr, 10);
    if (count == 0 || (highest != 0 && count > highest)) return "rows not ranked by count" + where;
    if (highest == 0) highest = count;
    // Rounds up, so any counted row has at least one cell: with a highest count of 40, a count of
    // 7 gives (126 + 39) / 40 = 4 cells and the first row gives 18. Nothing may follow the bar.
    if (row.substr(60) != std::string((count * 18 + highest - 1) / highest, '\xDB'))
      return "a bar out of scale" + where;
    sum += count;
    ++shown;
  }
  const uint64_t limit = std::min<uint64_t>(base.top.value_or(20), 20);
  const std::optional<uint64_t> distinct = Distinct(base, s);
  if (shown > limit || (distinct && shown != std::min(limit, *distinct))) return "the wrong number of rows" + where;
  size_t next = at + 1 + shown;
  // Counted from the rows shown, not from --top: 41 distinct texts with 20 shown must read 21
  // more.
  if (distinct && *distinct > shown) {
    if (next >= lines.size() || lines[next] != Line("       ... and %" PRIu64 " more", *distinct - shown))
      return "the rows left out are not counted" + where;
    ++next;
  } else if (distinct && sum != base.messages) {
    return "the rows sum to " + std::to_string(sum) + ", not " + std::to_string(base.messages) + where;
  } else if (!distinct && next < lines.size() && lines[next].starts_with("       ... and ")) {
    ++next;
  }
  // The subjects' total counts messages, not distinct subjects, so it is known even when those are
  // not.
  const std::optional<uint64_t> total = s == 0 ? std::optional<uint64_t>(base.messages) : distinct;
  const char* const nouns[] = {" messages", " authors", " recipients"};
  if (next >= lines.size() || !lines[next].starts_with("       Total: ") ||
      (total && lines[next] != Line("       Total: %" PRIu64, *total) + nouns[s]))
    return "the total differs" + where;
  // Counts the lines from heading to total and one more. With 20 rows and a line for those left
  // out that makes 24, so the row limit has little room to grow.
  if (next + 2 - at > 25) return "more than a screen of 25 lines" + where;
  return "";
}

std::string CheckBulletin(const LargeBase& base, const std::string& report) {
  std::string broken;
  const std::vector<std::string> lines = ShownBulletinLines(base, report, &broken);
  // A fault comes with no lines, so it must be returned before they are examined.
  if (!broken.empty()) return broken;
  for (const std::string& line : lines)
    if (line.size() > 79) return "a line of the bulletin is wider than 79 columns";
  // With its two corners the rule is 79 columns, the widest line allowed.
  const std::string rule(77, '\xCD');
  if (lines.size() < 4 || lines[0] != "\xC9" + rule + "\xBB" || lines[3] != "\xC8" + rule + "\xBC")
    return "the bulletin lacks its heading box";
  if (!Holds(lines[2], base.period ? "Posted " : "All messages")) return "the box does not name the period";
  const char* const headings[] = {" Top subjects", " Top authors", " Top recipients"};
  // Carried from one section to the next, so the headings must come in this order after the four
  // lines of the box.
  size_t at = 4;
  for (int s = 0; s < 3; ++s) {
    while (at < lines.size() && lines[at] != headings[s]) ++at;
    if (at == lines.size()) return std::string("the bulletin lacks \"") + headings[s] + "\"";
    if (std::string fault = CheckBulletinSection(base, s, lines, at); !fault.empty()) return fault;
  }
  // The report's final CR LF leaves an empty last entry, which puts the closing line just before
  // it.
  if (!lines.back().empty() || lines.size() < 2 || !lines[lines.size() - 2].starts_with(" Made on "))
    return "the bulletin does not end with its closing line";
  return "";
}

}  // namespace

std::string CheckLargeBaseRun(const uint8_t* data, size_t size) {
  const LargeBase base = ExpandLargeBase(data, size);
  FakeRun run = RunOnFakeBase(base.args, base.headers);
  if (!run.broken.empty()) return run.broken;
  if (run.status != base.status)
    return "status " + std::to_string(run.status) + " where " + std::to_string(base.status) + " was due";
  // Refused options and board 0 end here once their status matches; no report is compared.
  if (run.status != 0) return "";
  // Every header in the file at 187 bytes each, including other boards and deleted ones, and so
  // not `base.messages`: 935,000 bytes are 5,000 headers.
  const uint64_t records = base.headers.size() / 187;
  if (!Holds(run.console, Line("%" PRIu64 " Messages Read in ", records)))
    return "the console's count of headers differs";
  const std::string undated = " headers without a readable date left out of the period.\n";
  // The leading line break keeps 12 from matching inside 112. With no period, or nothing undated,
  // the sentence must be absent altogether.
  if (base.period && base.undated > 0 ? !Holds(run.console, "\n" + std::to_string(base.undated) + undated)
                                      : Holds(run.console, undated))
    return "the console's count of undated headers differs";
  switch (base.format) {
    case LargeBaseFormat::kText: return CheckText(base, run.report);
    case LargeBaseFormat::kCsv: return CheckCsv(base, run.report);
    case LargeBaseFormat::kJson: return CheckJson(base, run.report);
    case LargeBaseFormat::kHtml: return CheckHtml(base, run.report);
    // The three bulletin formats share one checker, since they differ only in the codes it takes
    // out.
    default: return CheckBulletin(base, run.report);
  }
}
