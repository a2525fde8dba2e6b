// The options of a statistics run: leading arguments that begin with "--",
// up to the first other argument or "--" alone. A run without them is the
// classic run, byte for byte.
#ifndef RUN_OPTIONS_H_
#define RUN_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/posting_date.h"  // PostingDate; ReadPostingDate for the scan
#include "text/reply_prefix.h"     // StripReplyPrefixes for the scan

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

#endif  // RUN_OPTIONS_H_
