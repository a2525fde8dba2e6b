// The options of a statistics run, from one table that also gives --help
// its text. A run without them is the classic run, byte for byte.
#ifndef RUN_OPTIONS_H_
#define RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "msgbase/posting_date.h"  // PostingDate; ReadPostingDate for the scan
#include "text/reply_prefix.h"     // StripReplyPrefixes for the scan

enum class ReportFormat { kText, kCsv, kJson, kHtml, kAnsi, kAvatar };

struct RunOptions {
  std::optional<uint64_t> top;
  std::optional<PostingDate> since;
  std::optional<PostingDate> until;
  bool skipDeleted = false;
  bool stripRe = false;
  bool utf8 = false;
  bool boards = false;
  bool activity = false;             // --activity: by weekday, hour and month, and weekday against hour
  bool percent = false;              // --percent: each row also shows its share
  bool pairs = false;                // --pairs: author-to-recipient pairs
  bool stats = false;                // --stats: all three
  bool quiet = false;                // nothing on standard output; errors and warnings on standard error
  std::optional<std::string> base;   // the folder of the base's files
  std::optional<std::string> all;    // the folder of every board's report and the index
  std::optional<std::string> names;  // a file of "<board#> <name>" lines
  std::optional<std::string> areas;  // an areas file naming boards by their area tags
  bool text = false;                 // --text: the statistics of the message texts
  ReportFormat format = ReportFormat::kText;
  bool ansiPlain = false;             // the ANSI bulletin without codes; alone, it asks for the bulletin
  std::optional<uint64_t> days;       // the N days up to and including today
  std::optional<std::string> period;  // a name of NamedPeriod: "last-week"
  std::optional<std::string> title;   // the heading of the page and the bulletin, as typed
  std::vector<std::string> typed;     // the options in force, as given, by their long names ("--top 10")

  // True when a header of this date counts under the period.
  bool InPeriod(const PostingDate& date) const {
    return (!since || date.key() >= since->key()) && (!until || date.key() <= until->key());
  }
  bool HasPeriod() const { return since.has_value() || until.has_value(); }
  // The sections the options ask for, --stats counting as all three.
  bool WantsActivity() const { return activity || stats; }
  bool WantsPercent() const { return percent || stats; }
  bool WantsPairs() const { return pairs || stats; }
};

struct ParsedCommandLine {
  enum Outcome { kRun, kHelp, kVersion, kRefused };
  Outcome outcome = kRun;
  RunOptions options;
  std::vector<const char*> positional;  // board#, outfile, name, as given
  int firstPositional = 1;              // the index in argv of positional[0]
  std::string error;                    // kRefused: what was wrong, one line without its end
};

// What an option sets when it is given: the run's outcome (--help), a
// flag, or a field of RunOptions read from the option's value.
using OptionTarget = std::variant<ParsedCommandLine::Outcome, bool RunOptions::*, std::optional<uint64_t> RunOptions::*,
                                  std::optional<PostingDate> RunOptions::*, ReportFormat RunOptions::*,
                                  std::optional<std::string> RunOptions::*>;

// One option. A target of a flag or an outcome takes no value; every other
// target takes one, read by the field's type: a whole number of 1 or more,
// a date as YYYY-MM-DD, one of the format names, or any text that is not
// empty (a folder, a file, a title).
struct OptionRow {
  const char* name;       // "--top"
  char shortName;         // 'q' for "-q" (a letter), or 0 for none
  const char* valueName;  // "N" in "--top N" in the help; null for one without a value
  const char* help;       // the help's one line about it
  OptionTarget target;
};

// Two options that cannot be given together, refused as "<first> cannot be
// used with <second><reason>". An option is given when its field differs
// from a fresh RunOptions; a format is shown with its name ("--format json").
struct RefusedPair {
  const char* first;
  const char* second;
  const char* reason;  // "" or the line's end, as ": that format is UTF-8 already"
};

struct OptionTable {
  std::span<const OptionRow> rows;  // in the order of the help
  std::span<const RefusedPair> refusedPairs;
};

// The options of a statistics run.
const OptionTable& RunOptionTable();

// Splits the arguments into options and positional arguments. Options are
// the leading arguments that begin with "--", or with "-" and the short form
// of an option (so "-5" is a board number), up to the first other argument
// or "--" alone; an argument after the first positional one is never an
// option. A long option takes its value as "--top 3" or "--top=3", a short
// one as "-t 3" or "-t3". --help and --version end the parse at once. The
// first refused option, then the first refused combination, is the error.
ParsedCommandLine ParseCommandLine(const OptionTable& table, int argc, const char* const* argv);
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);  // with RunOptionTable()

// The lines of the help about the options of `table`, one an option.
std::string OptionHelp(const OptionTable& table);

// The text of --help: the usage, the options of RunOptionTable() and the
// exit statuses.
std::string HelpText();

#endif  // RUN_OPTIONS_H_
