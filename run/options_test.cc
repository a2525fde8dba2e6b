#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quorix");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

std::vector<std::string> Positional(const ParsedCommandLine& parsed) {
  return std::vector<std::string>(parsed.positional.begin(), parsed.positional.end());
}

// A first argument without "--" is the classic command line, whatever follows.
TEST(ParseCommandLine, ClassicArgumentsAreAllPositional) {
  const std::vector<std::vector<const char*>> cases = {
      {}, {"5"}, {"5", "r.txt"}, {"-1", "r.txt"}, {"5", "r.txt", "--top"}, {"5", "--top", "3"}, {" --top", "r.txt"}};
  for (const auto& args : cases) {
    ParsedCommandLine parsed = Parse(args);
    EXPECT_EQ(ParsedCommandLine::kRun, parsed.outcome);
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.end()), Positional(parsed));
    EXPECT_EQ(1, parsed.firstPositional);
    EXPECT_TRUE(parsed.options.typed.empty());
  }
}

TEST(ParseCommandLine, ReadsOptionsUpToTheFirstOtherArgument) {
  ParsedCommandLine parsed =
      Parse({"--top", "10", "--since=2026-01-01", "--until", "2026-06-30", "--skip-deleted", "--strip-re",
             "--format", "html", "7", "r.html", "--not-an-option"});
  ASSERT_EQ(ParsedCommandLine::kRun, parsed.outcome) << parsed.error;
  const RunOptions& o = parsed.options;
  EXPECT_EQ(10u, o.top.value());
  EXPECT_EQ(20260101, o.since->key());
  EXPECT_EQ(20260630, o.until->key());
  EXPECT_TRUE(o.skipDeleted && o.stripRe && !o.utf8 && !o.boards);
  EXPECT_EQ(ReportFormat::kHtml, o.format);
  EXPECT_EQ((std::vector<std::string>{"--top 10", "--since 2026-01-01", "--until 2026-06-30", "--skip-deleted",
                                      "--strip-re", "--format html"}),
            o.typed);
  EXPECT_EQ((std::vector<std::string>{"7", "r.html", "--not-an-option"}), Positional(parsed));
  EXPECT_EQ(10, parsed.firstPositional);

  parsed = Parse({"--utf8", "--", "--5", "r.txt"});  // "--" ends the options
  EXPECT_TRUE(parsed.options.utf8);
  EXPECT_EQ((std::vector<std::string>{"--5", "r.txt"}), Positional(parsed));
  EXPECT_EQ(ParsedCommandLine::kHelp, Parse({"--top", "3", "--help", "--bogus"}).outcome);
  EXPECT_EQ(ParsedCommandLine::kVersion, Parse({"--version"}).outcome);
  EXPECT_TRUE(Parse({"--boards", "all.txt"}).options.boards);
  EXPECT_EQ(ParsedCommandLine::kRun, Parse({"--utf8", "--format", "text", "5", "r.txt"}).outcome);
}

TEST(ParseCommandLine, RefusesBadOptionsWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    std::string error;
  };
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
      {{"--format", "pdf", "5", "r.txt"}, "--format needs one of text, csv, json, html, not 'pdf'"},
      {{"--utf8", "--format", "json", "5", "r.txt"}, "--utf8 cannot be used with --format json: that format is UTF-8 already"},
      {{"--format", "csv", "--utf8", "5", "r.txt"}, "--utf8 cannot be used with --format csv: that format is UTF-8 already"},
      {{"--boards", "--top", "3", "all.txt"}, "--boards cannot be used with --top"},
      {{"--boards", "--strip-re", "all.txt"}, "--boards cannot be used with --strip-re"},
      {{"--boards", "5", "all.txt"}, "--boards cannot be used with a board number"},
      {{"--skip-deleted=yes", "5", "r.txt"}, "--skip-deleted takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ParsedCommandLine parsed = Parse(c.args);
    EXPECT_EQ(ParsedCommandLine::kRefused, parsed.outcome);
    EXPECT_EQ(c.error, parsed.error);
  }
}

}  // namespace
