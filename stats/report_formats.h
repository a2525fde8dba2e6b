// The report in the formats a script or a web page takes: CSV, JSON and a
// self-contained HTML page, for one board's three sections or for the
// overview of every board. All three are UTF-8 with LF line ends; texts from
// the base (code page 437) are converted with the program's own table.
// Every writer takes the run's ReportDescription for the board, its name,
// the period and the options in force.
//
// The writers append to a string; the run writes that string to the report
// file as it is, with no line-end translation, and for a board's report it
// takes the bytes between rows as they grow, so that a board of many rows
// needs no page of its size in memory. The rows themselves come one at a
// time from a FormatRowSource, so that no list of them is needed either.
#ifndef STATS_REPORT_FORMATS_H_
#define STATS_REPORT_FORMATS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "stats/activity.h"
#include "stats/report_description.h"
#include "stats/text_sections.h"

// One row of a section: a text as the base holds it (code page 437 bytes,
// zero-terminated, owned by the caller) and its count.
struct FormatRow {
  const char* text;
  uint64_t count;
};

// A section's rows handed over one at a time, in ranking order.
class FormatRowSource {
 public:
  virtual ~FormatRowSource() = default;
  // Starts again at the first row.
  virtual void Rewind() = 0;
  // Sets `*row` to the next row and returns true; false after the last.
  virtual bool Next(FormatRow* row) = 0;
};

// One section in ranking order, highest count first.
struct FormatSection {
  // The rows shown (under --top, the first N): those of `source` when it is
  // set, else `rows`, which is for a caller that holds its few rows anyway.
  std::vector<FormatRow> rows;
  FormatRowSource* source = nullptr;
  uint64_t total = 0;    // messages for subjects; authors or recipients otherwise: every one, shown or not
  uint64_t leftOut = 0;  // rows that --top left out; 0 without it
};

// One author-to-recipient pair: the names as the base holds them (code page
// 437, zero-terminated, owned by the caller) and the messages between them.
struct FormatPair {
  const char* from;
  const char* to;
  uint64_t count;
};

// The pairs shown, most frequent first, and every pair's number.
struct FormatPairs {
  std::vector<FormatPair> rows;
  uint64_t total = 0;    // the distinct pairs, shown or not
  uint64_t leftOut = 0;  // rows that --top left out
};

// A board's three sections, and the optional ones.
struct FormatReport {
  FormatSection subjects;
  FormatSection authors;
  FormatSection recipients;
  // --activity's figures and --pairs' rows; none without them. Under
  // --percent every row's share is of subjects.total, the messages counted.
  const Activity* activity = nullptr;
  const FormatPairs* pairs = nullptr;
  const TextSections* text = nullptr;  // --text: the text statistics after the three sections
  // Called between rows with the bytes written so far, once they reach a
  // few hundred kilobytes: it takes them and empties the string. Without
  // it every byte stays in the string.
  std::function<void(std::string* bytes)> spill;
};

// One line of the overview of every board.
struct FormatBoard {
  unsigned board = 0;  // 1 to 255
  uint64_t headers = 0;
  uint64_t deleted = 0;                 // of those, marked deleted
  std::optional<std::string> first;     // earliest readable posting date, "YYYY-MM-DD"; none when no date could be read
  std::optional<std::string> last;      // latest readable posting date
  std::optional<std::string> name;      // the board's name from --names or --areas, in code page 437
  std::optional<std::string> nameUtf8;  // the same in UTF-8
  std::string file;                     // in an index: the name of the board's report file
  // In an index under --activity: the weekday ("Monday") and the hour (0 to
  // 23) with the most messages, the first of equals; empty and -1 without.
  std::string busiestDay = std::string();
  int busiestHour = -1;
};

struct FormatOverview {
  std::vector<FormatBoard> boards;  // in board order, only boards with headers
  // The index of every board's report: each board's name and file shown,
  // and its file linked from an HTML index.
  bool index = false;
  // The index shows each board's busiest weekday and hour (--activity).
  bool busiest = false;

  // Whether the boards' names are shown: in an index, or when one is named.
  bool ShowsNames() const {
    if (index) return true;
    for (const FormatBoard& board : boards)
      if (board.name || board.nameUtf8) return true;
    return false;
  }
};

// CSV (RFC 4180): a header line "board,section,text,count", then one line
// per row of subjects, authors and recipients in that order, the board
// first (so that the files of several boards can be joined), the section
// being "subjects", "authors" or "recipients". Fields are quoted where RFC
// 4180 needs it (a comma, a quote, CR or LF in them; quotes doubled); a text
// that begins with '=', '+', '-', '@', TAB or CR starts with a "'", so that
// a spreadsheet does not take it for a formula. Lines end in LF. Under
// --percent the header line gains ",share" and each line ends in its share
// of the messages ("6.3"); the lines of the optional sections follow
// (AppendCsvActivity), the board first on each. With text statistics the
// header line is "board,section,text,count,version,bytes,quoted", the three
// sections' lines end in three empty fields and the lines of AppendTextCsv
// follow.
void AppendCsv(const ReportDescription& description, const FormatReport& report, std::string* out);
// The overview: "board,headers,deleted,first,last", empty fields where a
// date is unknown; "board,name,headers,deleted,first,last" when it shows
// names, and the index ends each line with the column "file".
void AppendCsv(const ReportDescription& description, const FormatOverview& overview, std::string* out);

// One JSON object: "board", "name" (null without one), "since" and "until"
// (null without them), "options" (array of strings), "totals" ("messages",
// "authors", "recipients", and under --top "left_out" with "subjects",
// "authors", "recipients"), then "subjects", "authors", "recipients": arrays
// of {"text": ..., "count": ...} in ranking order, one per line. Ends with
// LF. Every byte is the one the JSON library writes for the same values (a
// test holds the two side by side); the writer needs no document in memory.
// Under --percent each row also has "share" (6.3); "activity" and "pairs"
// follow when the report holds them (AppendJsonActivity).
// With text statistics the member of AppendTextJson follows.
void AppendJson(const ReportDescription& description, const FormatReport& report, std::string* out);
// The overview: "since", "until", "options", "boards": an array of
// {"board", "headers", "deleted", "first", "last"} (dates null when unknown);
// with "name" after "board" (null for a board without one) when it shows
// names, and "file" last in the index.
void AppendJson(const ReportDescription& description, const FormatOverview& overview, std::string* out);

// One self-contained page (no script, no external file): the three sections
// as tables with a bar per row scaled to the section's largest count, the
// totals, the period and the options in force. Reads on a phone, prints well.
// Every text from the base or the command line is isolated from what is
// around it (dir="auto"), so that a right-to-left override in it turns only
// itself around; the title, where markup cannot isolate, drops the
// bidirectional controls of the name. Under --percent each row also shows
// its share, with a bar of that width; the charts and the pairs follow
// when the report holds them (AppendHtmlActivity).
// bidirectional controls of the name. The sections of AppendTextHtml follow
// the three with text statistics.
void AppendHtml(const ReportDescription& description, const FormatReport& report, std::string* out);
// The overview as one table with a bar per board scaled to the most headers,
// with a column of names when it shows them; the index links each board to
// its file.
void AppendHtml(const ReportDescription& description, const FormatOverview& overview, std::string* out);

#endif  // STATS_REPORT_FORMATS_H_
