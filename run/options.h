// The options of a statistics run: leading arguments that begin with "--",
// up to the first other argument or "--" alone. A run without them is the
// classic run, byte for byte.
#ifndef RUN_OPTIONS_H_
#define RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A calendar date; `key` orders dates: year * 10000 + month * 100 + day.
struct PostingDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int key() const { return year * 10000 + month * 100 + day; }
  std::string ToString() const;  // "YYYY-MM-DD"
};

// "YYYY-MM-DD" with a real day of the Gregorian calendar (years 1 to 9999).
std::optional<PostingDate> ParseIsoDate(const std::string& text);

// The posting date of a header: a length-prefixed "MM-DD-YY" of 8
// characters in the 9 bytes at `field`; years 80 to 99 are 1980 to 1999, 00
// to 79 are 2000 to 2079. None when the field holds no real date ("00-00-00"
// and a month 13 included).
std::optional<PostingDate> ReadPostingDate(const uint8_t* field);

enum class ReportFormat { kText, kCsv, kJson, kHtml };

struct RunOptions {
  std::optional<uint64_t> top;
  std::optional<PostingDate> since;
  std::optional<PostingDate> until;
  bool skipDeleted = false;
  bool stripRe = false;
  bool utf8 = false;
  bool boards = false;
  ReportFormat format = ReportFormat::kText;
  std::vector<std::string> typed;  // the options in force, as given ("--top 10")

  // True when a header of this date counts under the period.
  bool InPeriod(const PostingDate& date) const {
    return (!since || date.key() >= since->key()) && (!until || date.key() <= until->key());
  }
  bool HasPeriod() const { return since.has_value() || until.has_value(); }
};

struct ParsedCommandLine {
  enum Outcome { kRun, kHelp, kVersion, kRefused };
  Outcome outcome = kRun;
  RunOptions options;
  std::vector<const char*> positional;  // board#, outfile, name, as given
  int firstPositional = 1;              // the index in argv of positional[0]
  std::string error;                    // kRefused: what was wrong, one line without its end
};

// Splits the arguments into options and positional arguments. Only a first
// argument that begins with "--" starts options; an argument after the first
// positional one is never an option.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The reply prefixes at the start of `subject` ("Re:", "RE:", "re:",
// "Re^2:", "Re[2]:", repeated, with blanks before and between them) and the
// blanks after them removed, in place. A subject without such a prefix
// stays as it is.
void StripReplyPrefixes(char* subject);

#endif  // RUN_OPTIONS_H_
