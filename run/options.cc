/*
 * Parses a command line against a table of options and writes the help from the same table. Each
 * argument is split into a name and a value, its row is looked up, and the type of the row's
 * target selects the reader that fills the field of RunOptions. Combinations are checked only
 * after all the arguments are read, so the order in which options are typed does not matter to
 * them. The first refusal ends the parse with one line of error text.
 */
#include "run/options.h"

#include <cassert>
#include <cstring>
#include <limits>

#include "run/moving_period.h"

namespace {

// The type of the last column decides how an option behaves: an outcome or a bool takes no value,
// any other field takes one and is read by the overload of ValueReader for that type. A new option
// of an existing type therefore needs only its field and a row here.
const OptionRow kRunOptionRows[] = {
    {"--top", 0, "N", "show only the N highest rows of each section", &RunOptions::top},
    {"--since", 0, "DATE", "count only headers posted on DATE (YYYY-MM-DD) or later", &RunOptions::since},
    {"--until", 0, "DATE", "count only headers posted on DATE or earlier", &RunOptions::until},
    {"--skip-deleted", 0, nullptr, "leave out headers marked deleted", &RunOptions::skipDeleted},
    {"--strip-re", 0, nullptr, "count \"Re: Hello\" as \"Hello\" (reply prefixes removed)", &RunOptions::stripRe},
    {"--format", 0, "FORMAT", "text (the classic report), csv, json, html, ansi or avatar", &RunOptions::format},
    {"--ansi-plain", 0, nullptr, "the bulletin without colour codes (implies --format ansi)", &RunOptions::ansiPlain},
    {"--days", 0, "N", "count only the N days up to and including today", &RunOptions::days},
    {"--period", 0, "NAME", "today, yesterday, this-/last-week, -month or -year", &RunOptions::period},
    {"--title", 0, "TEXT", "the heading of the html page and the bulletin", &RunOptions::title},
    {"--utf8", 0, nullptr, "the text report in UTF-8 with LF line ends", &RunOptions::utf8},
    {"--boards", 0, nullptr, "an overview of every board instead of one board", &RunOptions::boards},
    {"--activity", 0, nullptr, "messages by weekday, hour and month, and weekday by hour", &RunOptions::activity},
    {"--percent", 0, nullptr, "each row also shows its share of the messages", &RunOptions::percent},
    {"--pairs", 0, nullptr, "author-to-recipient pairs, most frequent first", &RunOptions::pairs},
    {"--stats", 0, nullptr, "all three: --activity, --percent and --pairs", &RunOptions::stats},
    {"--text", 0, nullptr, "add what the texts say: bytes, quoting, programs, origins", &RunOptions::text},
    {"--all", 0, "DIR", "a report of every board with headers into DIR, and an index", &RunOptions::all},
    {"--base", 'b', "DIR", "the folder of the message base instead of the current one", &RunOptions::base},
    {"--names", 0, "FILE", "board names from FILE, one \"<board#> <name>\" a line", &RunOptions::names},
    {"--areas", 0, "FILE", "board names from an areas file (AREAS.BBS): the area tags", &RunOptions::areas},
    {"--quiet", 'q', nullptr, "nothing on standard output; errors and warnings on stderr", &RunOptions::quiet},
    {"--help", 0, nullptr, "this text", ParsedCommandLine::kHelp},
    {"--version", 0, nullptr, "the version", ParsedCommandLine::kVersion},
};

// Pairs are tried from the top, so with several conflicts the earlier row gives the message. Both
// names must have a row in the option table, or the assert in RefusedCombination fails.
const RefusedPair kRunRefusedPairs[] = {
    {"--utf8", "--format", ": that format is UTF-8 already"},
    {"--boards", "--top", ""},
    {"--boards", "--strip-re", ""},
    {"--boards", "--activity", ""},
    {"--boards", "--percent", ""},
    {"--boards", "--pairs", ""},
    {"--boards", "--stats", ""},
    {"--all", "--boards", ""},
    {"--names", "--areas", ""},
    {"--boards", "--text", ""},
    {"--days", "--period", ""},
    {"--days", "--since", ""},
    {"--days", "--until", ""},
    {"--period", "--since", ""},
    {"--period", "--until", ""},
};

// The table only holds spans over the two arrays and owns neither; the arrays live as long as the
// program.
const OptionTable kRunOptionTable = {kRunOptionRows, kRunRefusedPairs};

// The names --format takes; the first is the default.
struct FormatName {
  const char* name;
  ReportFormat format;
};
// Used in both directions: ValueReader goes from name to format, NameOf from format to name. A
// format without an entry could not be typed, and refusals would show it as "text".
const FormatName kFormatNames[] = {{"text", ReportFormat::kText}, {"csv", ReportFormat::kCsv},
                                   {"json", ReportFormat::kJson}, {"html", ReportFormat::kHtml},
                                   {"ansi", ReportFormat::kAnsi}, {"avatar", ReportFormat::kAvatar}};

const char* NameOf(ReportFormat format) {
  for (const FormatName& f : kFormatNames)
    if (f.format == format) return f.name;
  return "text";
}

const char* const kHelpHead =
    "Usage: quorix [options] <board#> <outfile> [<BoardName>]\n"
    "       quorix [options] --boards <outfile>\n"
    "       quorix [options] --all <folder>\n"
    "\n"
    "Counts the subjects, authors and recipients of one board of the message base\n"
    "in the current directory and writes them, most frequent first, to <outfile>.\n"
    "The base is only read; the BBS may go on using it.\n"
    "\n"
    "  <board#>         the board, 1 to 255\n"
    "  <outfile>        the report file; replaced only when the new one is complete\n"
    "  <BoardName>      the board's name for the report's headings\n"
    "\n"
    "Options (before the board number; -- ends them):\n";

const char* const kHelpTail =
    "\n"
    "Exit status: 0 done, 1 the base could not be opened or read, 2 the board or\n"
    "the report was refused or could not be written, or memory ran out, 3 bad\n"
    "arguments.\n";

// The help's column of option texts: two blanks, the name, then the text.
constexpr size_t kHelpColumn = 19;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Judged by the target and not by valueName, which serves the help only.
bool TakesValue(const OptionRow& row) {
  return !std::holds_alternative<ParsedCommandLine::Outcome>(row.target) &&
         !std::holds_alternative<bool RunOptions::*>(row.target);
}

// Only the full name matches; there are no abbreviations, so "--to" does not find "--top".
const OptionRow* FindLong(const OptionTable& table, const std::string& name) {
  for (const OptionRow& row : table.rows)
    if (name == row.name) return &row;
  return nullptr;
}

const OptionRow* FindShort(const OptionTable& table, char letter) {
  for (const OptionRow& row : table.rows)
    if (row.shortName != 0 && row.shortName == letter) return &row;
  return nullptr;
}

// "--" and anything after it, or "-" and the letter of a short form.
bool IsOptionArgument(const OptionTable& table, const char* arg) {
  // An empty argument stops here at its terminator, and a lone "-" stops at the next test, so
  // nothing beyond the end of the string is read. Both count as positional.
  if (arg[0] != '-') return false;
  // Anything that begins with "--" is an option, so a misspelt long name is refused later as
  // unknown. A dash and a letter without a row, such as "-x", is positional instead and ends the
  // options.
  return arg[1] == '-' || (IsLetter(arg[1]) && FindShort(table, arg[1]) != nullptr);
}

// One option argument split up: "--top=3" is "--top" with the value "3",
// "-t3" is "-t" with "3".
struct TypedOption {
  const OptionRow* row = nullptr;  // null: no such option
  std::string name;                // as typed
  std::optional<std::string> value;
};

TypedOption SplitOption(const OptionTable& table, const std::string& arg) {
  TypedOption typed;
  // Needs an argument that IsOptionArgument accepted, which makes arg[1] either a second dash or
  // the letter of a known short form.
  if (arg[1] == '-') {
    size_t equals = arg.find('=');
    // Cut at the first equals sign only, so "--title=a=b" has the value "a=b". Without one, substr
    // takes the whole argument. "--top=" gives an empty value, which is not the same as no value:
    // ParseCommandLine then does not take the next argument.
    typed.name = arg.substr(0, equals);
    if (equals != std::string::npos) typed.value = arg.substr(equals + 1);
    typed.row = FindLong(table, typed.name);
    return typed;
  }
  typed.name = arg.substr(0, 2);
  typed.row = FindShort(table, arg[1]);
  assert(typed.row != nullptr);  // IsOptionArgument found it
  if (arg.size() > 2) {
    typed.value = arg.substr(2);
    if (!TakesValue(*typed.row)) typed.row = nullptr;  // "-qx" is no option: short forms are not grouped
  }
  return typed;
}

// "<name> needs <what>", and the value given when there was one.
std::string Needs(const std::string& name, const std::string& what, const std::optional<std::string>& value) {
  return name + " needs " + what + (value ? ", not '" + *value + "'" : std::string());
}

// Reads an option's value into its field. Returns the refusal, or empty.
struct ValueReader {
  // The three references point at locals of ParseCommandLine, so a reader must not outlive the
  // std::visit call it is made for.
  RunOptions& options;
  const std::string& name;
  const std::optional<std::string>& value;

  std::string operator()(std::optional<uint64_t> RunOptions::*field) const {
    const std::string kWhat = "a whole number of 1 or more";
    // A missing and an empty value are both refused; only the empty one is quoted in the message,
    // as "not ''".
    if (!value || value->empty()) return Needs(name, kWhat, value);
    uint64_t number = 0;
    bool tooLarge = false;
    for (char c : *value) {
      if (!IsDigit(c)) return Needs(name, kWhat, value);
      const uint64_t digit = static_cast<uint64_t>(c - '0');
      // Tests whether number * 10 + digit would pass the maximum, without computing it. After
      // 1844674407370955161 a 5 still fits, since (max - 5) / 10 is that same number, while a 6
      // gives a limit one lower and sets the flag. The loop goes on rather than returning, so that
      // a later character that is no digit gets the message about whole numbers; the unsigned wrap
      // meanwhile does no harm, as the flag stays set.
      tooLarge = tooLarge || number > (std::numeric_limits<uint64_t>::max() - digit) / 10;
      number = number * 10 + digit;
    }
    if (tooLarge)
      return name + " " + *value + " is too large (at most " + std::to_string(std::numeric_limits<uint64_t>::max()) +
             ")";
    // Tested after the loop, so that "0" and "000" are refused alike while leading zeros, as in
    // "007", are allowed.
    if (number == 0) return Needs(name, kWhat, value);
    options.*field = number;
    return "";
  }
  std::string operator()(std::optional<PostingDate> RunOptions::*field) const {
    std::optional<PostingDate> date = value ? ParseIsoDate(*value) : std::nullopt;
    if (!date) return Needs(name, "a date as YYYY-MM-DD", value);
    options.*field = date;
    return "";
  }
  std::string operator()(ReportFormat RunOptions::*field) const {
    std::string names;
    // The list for the refusal grows while the names are compared; it is complete only when none
    // matched, which is the only time it is used.
    for (const FormatName& f : kFormatNames) {
      if (value && *value == f.name) {
        options.*field = f.format;
        return "";
      }
      names += names.empty() ? f.name : std::string(", ") + f.name;
    }
    return Needs(name, "one of " + names, value);
  }
  std::string operator()(std::optional<std::string> RunOptions::*field) const {
    if (!value || value->empty()) return Needs(name, "a value", value);
    options.*field = *value;
    return "";
  }
  // Flags and outcomes take no value.
  std::string operator()(bool RunOptions::*) const { return ""; }
  // std::visit needs an overload for each alternative of OptionTarget. This one and the one for
  // flags are not reached from ParseCommandLine, which handles such targets before it makes a
  // reader.
  std::string operator()(ParsedCommandLine::Outcome) const { return ""; }
};

// True when the option's field differs from a fresh RunOptions.
bool IsGiven(const OptionRow& row, const RunOptions& options) {
  // Supplies the default format to compare with. As a result "--format text" counts as not given,
  // and "--utf8 --format text" is allowed.
  static const RunOptions kFresh;
  struct {
    const RunOptions& o;
    bool operator()(ParsedCommandLine::Outcome) const { return false; }
    bool operator()(bool RunOptions::*field) const { return o.*field; }
    bool operator()(std::optional<uint64_t> RunOptions::*field) const { return (o.*field).has_value(); }
    bool operator()(std::optional<PostingDate> RunOptions::*field) const { return (o.*field).has_value(); }
    bool operator()(ReportFormat RunOptions::*field) const { return o.*field != kFresh.*field; }
    bool operator()(std::optional<std::string> RunOptions::*field) const { return (o.*field).has_value(); }
  } given{options};
  return std::visit(given, row.target);
}

// The option as a refusal names it: "--top", "--format json".
std::string Shown(const OptionRow& row, const RunOptions& options) {
  // get_if returns a pointer to the member pointer held in the variant: the inner star reads that
  // member pointer, and the dot-star applies it to options.
  if (const auto* field = std::get_if<ReportFormat RunOptions::*>(&row.target))
    return row.name + std::string(" ") + NameOf(options.**field);
  return row.name;
}

// The refusals of the bulletins' options and of --period's and --title's
// values, which one pair of options cannot say; empty when none.
std::string RefusedBulletinOrPeriod(const RunOptions& options) {
  // Whether a name is known does not depend on the date, so any fixed day serves. This check is
  // what lets MovingPeriod assert that it gets a range.
  if (options.period && !NamedPeriod(PostingDate{2000, 1, 1}, *options.period)) {
    std::string names;
    for (std::string_view name : kPeriodNames) names += (names.empty() ? "" : ", ") + std::string(name);
    return Needs("--period", "one of " + names, options.period);
  }
  // False for --ansi-plain typed alone, which leaves the format at kText; the tests below
  // therefore ask for ansiPlain as well.
  const bool bulletin = options.format == ReportFormat::kAnsi || options.format == ReportFormat::kAvatar;
  const std::string format = std::string("--format ") + NameOf(options.format);
  // kText must pass, because it is also the format when none was typed.
  if (options.ansiPlain && options.format != ReportFormat::kText && options.format != ReportFormat::kAnsi)
    return "--ansi-plain cannot be used with " + format;
  // Comes before the table of pairs, whose row for --utf8 and --format would refuse a bulletin
  // too, but with the reason that the format is UTF-8 already.
  if (options.utf8 && (bulletin || options.ansiPlain))
    return "--utf8 cannot be used with " + (bulletin ? format : "--ansi-plain") + ": a bulletin is in code page 437";
  if (options.boards && (bulletin || options.ansiPlain))
    return "--boards cannot be used with " + (bulletin ? format : "--ansi-plain") + ": a bulletin is of one board";
  if (options.title && !bulletin && !options.ansiPlain && options.format != ReportFormat::kHtml)
    return "--title needs --format html, ansi or avatar: only they have a heading";
  // A bulletin shows the three sections only, without shares.
  const std::pair<bool, const char*> optional[] = {{options.activity, "--activity"},
                                                   {options.percent, "--percent"},
                                                   {options.pairs, "--pairs"},
                                                   {options.stats, "--stats"}};
  for (const auto& [given, name] : optional)
    if (given && (bulletin || options.ansiPlain))
      return std::string(name) + " cannot be used with " + (bulletin ? format : "--ansi-plain") +
             ": a bulletin shows its three sections only";
  return "";
}

// The first combination of the options and arguments that is refused, or
// empty.
std::string RefusedCombination(const OptionTable& table, const ParsedCommandLine& parsed) {
  const RunOptions& options = parsed.options;
  if (std::string refusal = RefusedBulletinOrPeriod(options); !refusal.empty()) return refusal;
  // Equal dates are allowed and make a period of one day.
  if (options.since && options.until && options.since->key() > options.until->key())
    return "--since " + options.since->ToString() + " is after --until " + options.until->ToString();
  for (const RefusedPair& pair : table.refusedPairs) {
    const OptionRow* first = FindLong(table, pair.first);
    const OptionRow* second = FindLong(table, pair.second);
    assert(first != nullptr && second != nullptr);
    if (IsGiven(*first, options) && IsGiven(*second, options))
      return Shown(*first, options) + " cannot be used with " + Shown(*second, options) + pair.reason;
  }
  // One positional argument is the report file; a second means that a board number was typed too.
  // A missing report file is not refused here.
  if (options.boards && parsed.positional.size() > 1) return "--boards cannot be used with a board number";
  if (options.all && !parsed.positional.empty()) return "--all cannot be used with a board number or a report file";
  return "";
}

}  // namespace

const OptionTable& RunOptionTable() { return kRunOptionTable; }

ParsedCommandLine ParseCommandLine(const OptionTable& table, int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  // Returns a copy of parsed, in which the options read before the refusal are still set; callers
  // must look at the outcome first.
  auto refuse = [&parsed](std::string line) {
    parsed.outcome = ParsedCommandLine::kRefused;
    parsed.error = std::move(line);
    return parsed;
  };
  int i = 1;
  // Stops at the first argument that is no option, leaving i on it; argv[0], the program's name,
  // is skipped.
  for (; i < argc && IsOptionArgument(table, argv[i]); ++i) {
    if (std::strcmp(argv[i], "--") == 0) {
      // Steps over "--" itself, so the first positional argument is the one after it, even if that
      // begins with a dash.
      ++i;
      break;
    }
    TypedOption typed = SplitOption(table, argv[i]);
    if (typed.row == nullptr) return refuse("unknown option '" + std::string(argv[i]) + "'");
    const OptionRow& row = *typed.row;
    if (!TakesValue(row)) {
      if (typed.value) return refuse(typed.name + " takes no value");
      // Returns before the later arguments are read and before combinations are checked, so
      // "--help --frobnicate" shows the help. With the two swapped, the unknown option is refused
      // first.
      if (const auto* outcome = std::get_if<ParsedCommandLine::Outcome>(&row.target)) {
        parsed.outcome = *outcome;
        return parsed;
      }
      parsed.options.*std::get<bool RunOptions::*>(row.target) = true;
      parsed.options.typed.push_back(row.name);
      continue;
    }
    // The next argument is taken whatever it looks like: "--top --utf8" is refused with "not
    // '--utf8'". At the end of the line the value stays unset, and the reader refuses it.
    if (!typed.value && i + 1 < argc) typed.value = argv[++i];
    std::string refusal = std::visit(ValueReader{parsed.options, typed.name, typed.value}, row.target);
    if (!refusal.empty()) return refuse(std::move(refusal));
    // The value is present by now, because each reader for a target that takes one refuses when it
    // is missing. The long name from the row is stored, so "-b DIR" is kept as "--base DIR".
    parsed.options.typed.push_back(row.name + std::string(" ") + *typed.value);
  }
  // Equals argc when there are no positional arguments, so it must be compared with argc before it
  // is used as an index.
  parsed.firstPositional = i;
  for (; i < argc; ++i) parsed.positional.push_back(argv[i]);
  if (std::string refusal = RefusedCombination(table, parsed); !refusal.empty()) return refuse(std::move(refusal));
  return parsed;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  return ParseCommandLine(RunOptionTable(), argc, argv);
}

std::string OptionHelp(const OptionTable& table) {
  std::string lines;
  for (const OptionRow& row : table.rows) {
    // The text starts at column 19 with at least two blanks before it. "  --format FORMAT" is 17
    // characters long, so it just fits; one character more would move its text to the next line.
    std::string line = "  ";
    if (row.shortName != 0) line += std::string("-") + row.shortName + ", ";
    line += row.name;
    if (row.valueName != nullptr) line += std::string(" ") + row.valueName;
    // A name too long for the column puts its text on the next line.
    if (line.size() + 2 > kHelpColumn)
      line += "\n" + std::string(kHelpColumn, ' ');
    else
      line.resize(kHelpColumn, ' ');
    lines += line + row.help + "\n";
  }
  return lines;
}

std::string HelpText() { return kHelpHead + OptionHelp(RunOptionTable()) + kHelpTail; }
