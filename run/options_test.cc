/*
 * Checks how a command line becomes options, positional arguments and an outcome, and how the
 * option table becomes help text. Argument lists go through two small wrappers that put a program
 * name in front, one using the run's own option table and the other a small table with short
 * forms. The tests then compare the outcome, the stored values, the options recorded as typed and
 * the exact error text. The last tests compare the whole help text and check the rules that the
 * rows and refused pairs of the run's table must keep.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The program name goes in at index 0, as in a real argv, so the first argument given by a test
// has index 1. The vector is a copy and the caller's list stays unchanged. The parsed positional
// pointers stay usable after the return because they point at the tests' string literals, not into
// this vector.
ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quorix");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

// Copies the C strings into std::string so that a comparison looks at the text; comparing const
// char* elements would compare addresses.
std::vector<std::string> Positional(const ParsedCommandLine& parsed) {
  return std::vector<std::string>(parsed.positional.begin(), parsed.positional.end());
}

// A first argument without "--" is the classic command line, whatever follows.
TEST(ParseCommandLine, ClassicArgumentsAreAllPositional) {
  // The empty list is a run too; the missing arguments are noticed later, by RunStatisticsThrough.
  // In the fifth and sixth cases "--top" comes after the board number and stays an ordinary
  // argument, even with no value after it. The leading space in " --top" means that it does not
  // begin with "--".
  const std::vector<std::vector<const char*>> cases = {
      {}, {"5"}, {"5", "r.txt"}, {"-1", "r.txt"}, {"5", "r.txt", "--top"}, {"5", "--top", "3"}, {" --top", "r.txt"}};
  for (const auto& args : cases) {
    ParsedCommandLine parsed = Parse(args);
    EXPECT_EQ(ParsedCommandLine::kRun, parsed.outcome);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end()), Positional(parsed));
    // Index 1 is the place right after the program name. It holds for the empty list as well,
    // where it equals argc and no argument stands there.
    EXPECT_EQ(1, parsed.firstPositional);
    // The run relies on this list being empty for a classic command line: ScanHeaders then gets no
    // options, and WarnIfNoHeaders stays silent.
    EXPECT_TRUE(parsed.options.typed.empty());
  }
}

// Mixes values given as the next argument with one given after "=", and checks that both forms end
// up the same.
TEST(ParseCommandLine, ReadsOptionsUpToTheFirstOtherArgument) {
  ParsedCommandLine parsed = Parse({"--top", "10", "--since=2026-01-01", "--until", "2026-06-30", "--skip-deleted",
                                    "--strip-re", "--format", "html", "7", "r.html", "--not-an-option"});
  // Stops the test here on a refusal, since the lines below read optional values that would then
  // not be set.
  ASSERT_EQ(ParsedCommandLine::kRun, parsed.outcome) << parsed.error;
  const RunOptions& o = parsed.options;
  EXPECT_EQ(10u, o.top.value());
  // The key is the date's digits read as one number, year first: 2026-01-01 gives 20260101.
  EXPECT_EQ(20260101, o.since->key());
  EXPECT_EQ(20260630, o.until->key());
  EXPECT_TRUE(o.skipDeleted && o.stripRe && !o.utf8 && !o.boards);
  EXPECT_EQ(ReportFormat::kHtml, o.format);
  // Each option is recorded by its long name, with one space before a value, so
  // "--since=2026-01-01" becomes "--since 2026-01-01". DescribeReport depends on that form when it
  // looks for prefixes such as "--base ".
  EXPECT_EQ((std::vector<std::string>{"--top 10", "--since 2026-01-01", "--until 2026-06-30", "--skip-deleted",
                                      "--strip-re", "--format html"}),
            o.typed);
  // "7" ends the options, so "--not-an-option" is handed on as an argument and not refused as
  // unknown.
  EXPECT_EQ((std::vector<std::string>{"7", "r.html", "--not-an-option"}), Positional(parsed));
  // Counted in argv: the program name is 0, "--top 10" takes 1 and 2, "--since=..." 3, "--until"
  // and its date 4 and 5, the two flags 6 and 7, "--format html" 8 and 9, which leaves "7" at 10.
  // The run adds 2 to this index to find the board name's argument, so an option with a separate
  // value must count as two.
  EXPECT_EQ(10, parsed.firstPositional);

  parsed = Parse({"--utf8", "--", "--5", "r.txt"});  // "--" ends the options
  EXPECT_TRUE(parsed.options.utf8);
  EXPECT_EQ((std::vector<std::string>{"--5", "r.txt"}), Positional(parsed));
  // Arguments are taken from left to right and "--help" ends the parse, so "--bogus" behind it is
  // not refused. The refusal test has the reverse order, where the unknown option comes first and
  // wins.
  EXPECT_EQ(ParsedCommandLine::kHelp, Parse({"--top", "3", "--help", "--bogus"}).outcome);
  EXPECT_EQ(ParsedCommandLine::kVersion, Parse({"--version"}).outcome);
  // With "--boards" the single positional argument is the report file, not a board number.
  EXPECT_TRUE(Parse({"--boards", "all.txt"}).options.boards);
  EXPECT_EQ(ParsedCommandLine::kRun, Parse({"--utf8", "--format", "text", "5", "r.txt"}).outcome);
  // The bulletins' and the moving periods' options, in the combinations they take.
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"--ansi-plain", "5", "r.ans"},
           {"--format", "ansi", "--ansi-plain", "--title", "Week", "5", "r.ans"},
           {"--format", "avatar", "--days", "1", "5", "r.avt"},
           {"--period", "last-year", "--format", "html", "--title", "Jahr", "5", "r.html"},
           {"--boards", "--period", "this-month", "--format", "html", "--title", "All", "r.html"}}) {
    // Labels a failure with the list's second argument, so every list here needs at least two.
    SCOPED_TRACE(args[1]);
    // The second parse is only evaluated when the expectation fails, to show the reason.
    EXPECT_EQ(ParsedCommandLine::kRun, Parse(args).outcome) << Parse(args).error;
  }
  // "--title" comes before the format that permits it, so whether options fit together has to be
  // judged after all of them are read, not as each one arrives.
  EXPECT_EQ(std::optional<std::string>("Week"), Parse({"--title=Week", "--format=ansi", "5", "r"}).options.title);
}

// The messages are compared whole, so a change of wording in the parser or in a refused pair has
// to be made here too.
TEST(ParseCommandLine, RefusesBadOptionsWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    // The message without the "quorix: " prefix, which RunStatisticsThrough adds when it prints.
    std::string error;
  };
  // A pair's message has a fixed order whatever was typed first: "--until ... --days" is still
  // reported as "--days cannot be used with --until". In the number cases, 18446744073709551616 is
  // 2^64, one more than 64 bits hold. A stray letter outranks the size, so "99999999999999999999x"
  // is reported as no whole number and not as too large, and twenty zeros are simply the value 0.
  const Case cases[] = {
      {{"--bogus", "5", "r.txt"}, "unknown option '--bogus'"},
      {{"--top", "x", "5", "r.txt"}, "--top needs a whole number of 1 or more, not 'x'"},
      {{"--top", "0", "5", "r.txt"}, "--top needs a whole number of 1 or more, not '0'"},
      {{"--top", "-3", "5", "r.txt"}, "--top needs a whole number of 1 or more, not '-3'"},
      {{"--top"}, "--top needs a whole number of 1 or more"},
      {{"--top=", "5", "r.txt"}, "--top needs a whole number of 1 or more, not ''"},
      {{"--since", "2026-02-30", "5", "r.txt"}, "--since needs a date as YYYY-MM-DD, not '2026-02-30'"},
      {{"--until", "26-01-01", "5", "r.txt"}, "--until needs a date as YYYY-MM-DD, not '26-01-01'"},
      {{"--since", "2026-07-01", "--until", "2026-06-30", "5", "r.txt"},
       "--since 2026-07-01 is after --until 2026-06-30"},
      {{"--format", "pdf", "5", "r.txt"}, "--format needs one of text, csv, json, html, ansi, avatar, not 'pdf'"},
      {{"--days", "0", "5", "r.txt"}, "--days needs a whole number of 1 or more, not '0'"},
      {{"--period", "last-fortnight", "5", "r.txt"},
       "--period needs one of today, yesterday, this-week, last-week, this-month, last-month, this-year, last-year, "
       "not 'last-fortnight'"},
      {{"--days", "7", "--since", "2026-01-01", "5", "r.txt"}, "--days cannot be used with --since"},
      {{"--until", "2026-01-01", "--days", "7", "5", "r.txt"}, "--days cannot be used with --until"},
      {{"--period", "today", "--since", "2026-01-01", "5", "r.txt"}, "--period cannot be used with --since"},
      {{"--period", "today", "--until", "2026-01-01", "5", "r.txt"}, "--period cannot be used with --until"},
      {{"--period", "today", "--days", "2", "5", "r.txt"}, "--days cannot be used with --period"},
      {{"--ansi-plain", "--format", "html", "5", "r.txt"}, "--ansi-plain cannot be used with --format html"},
      {{"--ansi-plain", "--format", "avatar", "5", "r.txt"}, "--ansi-plain cannot be used with --format avatar"},
      {{"--utf8", "--format", "ansi", "5", "r.txt"},
       "--utf8 cannot be used with --format ansi: a bulletin is in code page 437"},
      {{"--utf8", "--ansi-plain", "5", "r.txt"},
       "--utf8 cannot be used with --ansi-plain: a bulletin is in code page 437"},
      {{"--boards", "--format", "avatar", "r.txt"},
       "--boards cannot be used with --format avatar: a bulletin is of one board"},
      {{"--stats", "--format", "ansi", "5", "r.txt"},
       "--stats cannot be used with --format ansi: a bulletin shows its three sections only"},
      {{"--percent", "--ansi-plain", "5", "r.txt"},
       "--percent cannot be used with --ansi-plain: a bulletin shows its three sections only"},
      {{"--title", "Week", "5", "r.txt"}, "--title needs --format html, ansi or avatar: only they have a heading"},
      {{"--title", "Week", "--format", "csv", "5", "r.txt"},
       "--title needs --format html, ansi or avatar: only they have a heading"},
      {{"--title=", "--format", "html", "5", "r.txt"}, "--title needs a value, not ''"},
      {{"--utf8", "--format", "json", "5", "r.txt"},
       "--utf8 cannot be used with --format json: that format is UTF-8 already"},
      {{"--format", "csv", "--utf8", "5", "r.txt"},
       "--utf8 cannot be used with --format csv: that format is UTF-8 already"},
      {{"--boards", "--top", "3", "all.txt"}, "--boards cannot be used with --top"},
      {{"--boards", "--strip-re", "all.txt"}, "--boards cannot be used with --strip-re"},
      {{"--boards", "--stats", "all.txt"}, "--boards cannot be used with --stats"},
      {{"--boards", "--text", "all.txt"}, "--boards cannot be used with --text"},
      {{"--boards", "5", "all.txt"}, "--boards cannot be used with a board number"},
      {{"--all", "out", "--boards", "all.txt"}, "--all cannot be used with --boards"},
      {{"--all", "out", "5"}, "--all cannot be used with a board number or a report file"},
      {{"--all"}, "--all needs a value"},
      {{"--all="}, "--all needs a value, not ''"},
      {{"--names", "n.txt", "--areas", "a.bbs", "5", "r.txt"}, "--names cannot be used with --areas"},
      {{"--skip-deleted=yes", "5", "r.txt"}, "--skip-deleted takes no value"},
      {{"--help=me"}, "--help takes no value"},
      {{"--bogus=3", "--help"}, "unknown option '--bogus=3'"},
      {{"--top", "18446744073709551616", "5", "r.txt"},
       "--top 18446744073709551616 is too large (at most 18446744073709551615)"},
      {{"--top=99999999999999999999999", "5", "r.txt"},
       "--top 99999999999999999999999 is too large (at most 18446744073709551615)"},
      {{"--top", "99999999999999999999x", "5", "r.txt"},
       "--top needs a whole number of 1 or more, not '99999999999999999999x'"},
      {{"--top", "00000000000000000000", "5", "r.txt"},
       "--top needs a whole number of 1 or more, not '00000000000000000000'"},
  };
  for (const Case& c : cases) {
    // Many cases share an option, so the expected message is what tells them apart in a failure.
    SCOPED_TRACE(c.error);
    ParsedCommandLine parsed = Parse(c.args);
    EXPECT_EQ(ParsedCommandLine::kRefused, parsed.outcome);
    EXPECT_EQ(c.error, parsed.error);
  }
}

// The largest number a count holds, and leading zeros, are no reason to
// refuse a value.
TEST(ParseCommandLine, TakesEveryNumberThatFits) {
  // This is 2^64 - 1, one below the smallest number that the refusal test expects to be too large.
  EXPECT_EQ(18446744073709551615u, Parse({"--top", "18446744073709551615", "5", "r.txt"}).options.top.value());
  // The text is longer than the twenty digits of the largest value, yet its value is 7; a limit on
  // the length instead of the value would refuse it.
  ParsedCommandLine parsed = Parse({"--top", "0000000000000000000000007", "5", "r.txt"});
  EXPECT_EQ(7u, parsed.options.top.value());
  // The value is recorded as typed, with its zeros, not rewritten from the parsed number.
  EXPECT_EQ(std::vector<std::string>{"--top 0000000000000000000000007"}, parsed.options.typed);
}

// A table with short forms, on fields the run has.
const OptionRow kShortRows[] = {
    {"--top", 't', "N", "the top", &RunOptions::top},
    {"--utf8", 'u', nullptr, "UTF-8", &RunOptions::utf8},
    {"--boards", 0, nullptr, "boards", &RunOptions::boards},
    {"--a-very-long-name", 0, "VALUE", "on a line of its own", &RunOptions::since},
    {"--help", 'h', nullptr, "help", ParsedCommandLine::kHelp},
};
// The empty second member means that this table refuses no pairs, so its tests see only the
// parsing of single options.
const OptionTable kShortTable = {kShortRows, {}};

// Does the same as Parse, but hands the small table to the overload that takes one.
ParsedCommandLine ParseShort(std::vector<const char*> args) {
  args.insert(args.begin(), "quorix");
  return ParseCommandLine(kShortTable, static_cast<int>(args.size()), args.data());
}

// A leading "-" is ambiguous, because ParseBoardNumber accepts negative numbers: "-5" becomes the
// byte 251, a valid board. Only the letters in the table may therefore be taken as options.
TEST(ParseCommandLine, ShortFormsLeaveNegativeBoardsPositional) {
  // A short option's value may be the next argument or be attached, as in "-t4". The last "-u"
  // follows the board number and so stays positional.
  ParsedCommandLine parsed = ParseShort({"-t", "3", "-u", "-t4", "5", "r.txt", "-u"});
  ASSERT_EQ(ParsedCommandLine::kRun, parsed.outcome) << parsed.error;
  // A repeated option keeps its last value, here 4 and not 3, while the typed list below records
  // both.
  EXPECT_EQ(4u, parsed.options.top.value());
  EXPECT_TRUE(parsed.options.utf8);
  EXPECT_EQ((std::vector<std::string>{"--top 3", "--utf8", "--top 4"}), parsed.options.typed);
  EXPECT_EQ((std::vector<std::string>{"5", "r.txt", "-u"}), Positional(parsed));
  EXPECT_EQ(ParsedCommandLine::kHelp, ParseShort({"-h"}).outcome);

  // "-" with a digit, or with a letter that is no short form, is the board.
  const std::vector<std::vector<const char*>> positional = {
      {"-5", "r.txt"}, {"-x", "r.txt"}, {"-", "r.txt"}, {"-u", "-5", "r.txt"}};
  // The parser does not judge whether the board is valid: "-x" and "-" have no digits, and
  // ParseBoardNumber makes 0 of them, which the run refuses later.
  for (const auto& args : positional) {
    SCOPED_TRACE(args[args.size() - 2]);
    parsed = ParseShort(args);
    ASSERT_EQ(ParsedCommandLine::kRun, parsed.outcome) << parsed.error;
    // The board is the last argument but one in every list. In the last list "-u" is taken as an
    // option, leaving "-5" and "r.txt".
    EXPECT_EQ((std::vector<std::string>{args[args.size() - 2], "r.txt"}), Positional(parsed));
  }

  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
  // The error names the option in the form used, "-t" and not "--top". "-ux" is unknown although
  // "-t4" is accepted, because "-u" takes no value that could be attached to it.
  const Case refused[] = {
      {{"-t", "x", "5", "r.txt"}, "-t needs a whole number of 1 or more, not 'x'"},
      {{"-t"}, "-t needs a whole number of 1 or more"},
      {{"-ux", "5", "r.txt"}, "unknown option '-ux'"},  // short forms are not grouped
      {{"-u", "--utf8=1", "5", "r.txt"}, "--utf8 takes no value"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.error);
    parsed = ParseShort(c.args);
    EXPECT_EQ(ParsedCommandLine::kRefused, parsed.outcome);
    EXPECT_EQ(c.error, parsed.error);
  }
}

// Help texts start after 19 characters. "  -t, --top N" has 13 and is padded with 6 spaces, while
// "  --a-very-long-name VALUE" has 26, so its text moves to the next line behind 19 spaces.
TEST(OptionHelp, AlignsTheTextsAndGivesALongNameALineOfItsOwn) {
  EXPECT_EQ(
      "  -t, --top N      the top\n"
      "  -u, --utf8       UTF-8\n"
      "  --boards         boards\n"
      "  --a-very-long-name VALUE\n"
      "                   on a line of its own\n"
      "  -h, --help       help\n",
      OptionHelp(kShortTable));
}

// Compares the entire text, so adding an option or rewording a line means changing this string
// with it.
TEST(HelpText, ListsEveryOptionOfTheRun) {
  EXPECT_EQ(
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
      "Options (before the board number; -- ends them):\n"
      "  --top N          show only the N highest rows of each section\n"
      "  --since DATE     count only headers posted on DATE (YYYY-MM-DD) or later\n"
      "  --until DATE     count only headers posted on DATE or earlier\n"
      "  --skip-deleted   leave out headers marked deleted\n"
      "  --strip-re       count \"Re: Hello\" as \"Hello\" (reply prefixes removed)\n"
      "  --format FORMAT  text (the classic report), csv, json, html, ansi or avatar\n"
      "  --ansi-plain     the bulletin without colour codes (implies --format ansi)\n"
      "  --days N         count only the N days up to and including today\n"
      "  --period NAME    today, yesterday, this-/last-week, -month or -year\n"
      "  --title TEXT     the heading of the html page and the bulletin\n"
      "  --utf8           the text report in UTF-8 with LF line ends\n"
      "  --boards         an overview of every board instead of one board\n"
      "  --activity       messages by weekday, hour and month, and weekday by hour\n"
      "  --percent        each row also shows its share of the messages\n"
      "  --pairs          author-to-recipient pairs, most frequent first\n"
      "  --stats          all three: --activity, --percent and --pairs\n"
      "  --text           add what the texts say: bytes, quoting, programs, origins\n"
      "  --all DIR        a report of every board with headers into DIR, and an index\n"
      "  -b, --base DIR   the folder of the message base instead of the current one\n"
      "  --names FILE     board names from FILE, one \"<board#> <name>\" a line\n"
      "  --areas FILE     board names from an areas file (AREAS.BBS): the area tags\n"
      "  -q, --quiet      nothing on standard output; errors and warnings on stderr\n"
      "  --help           this text\n"
      "  --version        the version\n"
      "\n"
      "Exit status: 0 done, 1 the base could not be opened or read, 2 the board or\n"
      "the report was refused or could not be written, or memory ran out, 3 bad\n"
      "arguments.\n",
      HelpText());
}

// What a new row must hold: a long name of its own, a short form that is a
// unique letter, a value name exactly when it takes a value, and refused
// pairs that name its options.
TEST(RunOptionTable, EveryRowIsWellFormed) {
  const OptionTable& table = RunOptionTable();
  // Filled by the loop over the rows and used again for the refused pairs, which is why that loop
  // has to come second.
  std::set<std::string> names;
  std::set<char> shortNames;
  for (const OptionRow& row : table.rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(0, std::strncmp(row.name, "--", 2));
    // The insertion reports false when the name is already in the set, which is how a duplicate
    // row shows.
    EXPECT_TRUE(names.insert(row.name).second);
    if (row.shortName != 0) {
      // The cast is needed because isalpha is undefined for negative values, which a plain char
      // can have. Requiring a letter also keeps arguments such as "-5" free for board numbers.
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(row.shortName)));
      EXPECT_TRUE(shortNames.insert(row.shortName).second);
    }
    // The kind of target decides: a row that ends the parse with an outcome or sets a bool takes
    // no value, and any other does. "--top" points at a field that is not a bool, so it needs a
    // value name such as "N".
    bool takesValue = !std::holds_alternative<ParsedCommandLine::Outcome>(row.target) &&
                      !std::holds_alternative<bool RunOptions::*>(row.target);
    EXPECT_EQ(takesValue, row.valueName != nullptr);
    EXPECT_GT(std::strlen(row.help), 0u);
  }
  for (const RefusedPair& pair : table.refusedPairs) {
    // A misspelt name in a pair would match no row, so each name must be found among the long
    // names gathered above.
    EXPECT_EQ(1u, names.count(pair.first)) << pair.first;
    EXPECT_EQ(1u, names.count(pair.second)) << pair.second;
  }
}

}  // namespace
