// Runs with options on a small base, on the in-memory platform. Expected
// texts are worked out by hand from the walk of the tally lists.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "run/run_sequence.h"
#include "tests/console_texts.h"
#include "tests/run_quorix.h"

namespace {

// Stands above and below the rows of a section; Section cuts the rows out between two of these.
const std::string kRule = " ======================================================================\r\n";

// Dots fill the text up to 68 bytes, so "Hello" gets 63 of them before its count. The text must
// not be longer than 68, or the unsigned subtraction wraps.
std::string Row(const std::string& text, int count, const std::string& end = "\r\n") {
  return " " + text + std::string(68 - text.size(), '.') + std::to_string(count) + end;
}

class OptionsRunTest : public ::testing::Test {
 public:
  // Board 5: five headers with dates at the edges of the century window, one
  // deleted, one without a date, subjects with reply prefixes. Board 6: one.
  void SetUp() override {
    // The recipient comes before the author in each draft. Board 5 thus has the authors Ann 2, Bob
    // 2 and Cy 1, the recipients All 3, Ann 1 and Bob 1, and five different subjects, which are
    // the figures the tests below expect.
    std::vector<MessageDraft> messages = {
        {5, "All", "Ann", "Hello", "", 0, "12-31-79"},        // 2079-12-31
        {5, "Ann", "Bob", "Re: Hello", "", 0, "01-01-80"},    // 1980-01-01
        {5, "All", "Ann", "Re^2: Hello", "", 1, "06-15-99"},  // 1999-06-15, deleted
        {5, "Bob", "Cy", "Modems", "", 0, "01-01-00"},        // 2000-01-01
        {5, "All", "Bob", "Really", "", 0, "00-00-00"},       // no date
        {6, "x", "y", "Other", "", 0, "03-07-94"},
    };
    Use(BuildBase(messages));
  }
  // Runs before the members of the fixture are destroyed, so the base is closed while the fake
  // platform still exists.
  void TearDown() override { CloseMessageBase(); }

  // Replaces the files of the base under their usual names; a test that calls this again after
  // SetUp works on its own messages only.
  void Use(const BaseFiles& base) {
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
  }

  // Clears the console and removes the old report first, so that what a test finds comes from this
  // run and not from the one before. Closing the base makes the run start without one left open.
  // The arguments are given without the program's name.
  int Run(std::vector<const char*> args) {
    fake.console.clear();
    fake.files.erase("r.txt");
    CloseMessageBase();
    return RunQuorix(std::move(args));
  }

  // The rows of the report's section `title` ("Subjects Written", "Authors",
  // "Authors Written To"), up to its closing rule.
  std::string Section(const std::string& title, const std::string& report = "") {
    const std::string& text = report.empty() ? fake.files["r.txt"] : report;
    // The line end belongs to the search: without it "Authors" could match the heading "Authors
    // Written To". The second try is for reports with bare LF.
    size_t at = text.find("Statistics on " + title + "\r\n");
    if (at == std::string::npos) at = text.find("Statistics on " + title + "\n");
    if (at == std::string::npos) return "<no section>";
    // The character before the heading's line end tells which kind of rule to look for.
    bool lf = text[text.find('\n', at) - 1] != '\r';
    std::string rule = lf ? " ======================================================================\n" : kRule;
    // The rows begin after the first rule below the heading and run to the next one. A section
    // without rows gives an empty string, which the case of an empty period relies on.
    size_t start = text.find(rule, at) + rule.size();
    size_t end = text.find(rule, start);
    return text.substr(start, end - start);
  }

  // Holds the files and the console of a run in memory. Each test gets a new fixture, so nothing
  // carries over between tests.
  FakePlatform fake;
};

TEST_F(OptionsRunTest, TopShowsTheHighestRowsAndCountsTheRest) {
  ASSERT_EQ(0, Run({"--top", "2", "5", "r.txt"}));
  // All five subjects have a count of 1, so two rows are shown and 5 - 2 = 3 are left out.
  EXPECT_EQ(Row("Hello", 1) + Row("Modems", 1) + "  3 more rows left out by --top\r\n", Section("Subjects Written"));
  EXPECT_EQ(Row("Ann", 2) + Row("Bob", 2) + "  1 more rows left out by --top\r\n", Section("Authors"));
  EXPECT_EQ(Row("All", 3) + Row("Ann", 1) + "  1 more rows left out by --top\r\n", Section("Authors Written To"));
  const std::string& report = fake.files["r.txt"];
  // The totals still cover the whole board; --top shortens the lists, not the counting.
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 5\r\n"));
  EXPECT_NE(std::string::npos, report.find(" Total Authors = 3\r\n"));
  EXPECT_NE(std::string::npos, report.find(" Total Recipients = 3\r\n"));

  // The other formats count every row left out, not only the first.
  ASSERT_EQ(0, Run({"--top", "2", "--format", "json", "5", "r.txt"}));
  // Two rows are kept in each section, so 5 subjects, 3 authors and 3 recipients leave 3, 1 and 1.
  EXPECT_NE(std::string::npos, fake.files["r.txt"].find("    \"left_out\": {\n"
                                                        "      \"subjects\": 3,\n"
                                                        "      \"authors\": 1,\n"
                                                        "      \"recipients\": 1\n"
                                                        "    }\n"));
  ASSERT_EQ(0, Run({"--top", "2", "--format", "html", "5", "r.txt"}));
  EXPECT_NE(std::string::npos, fake.files["r.txt"].find("3 rows left out"));

  ASSERT_EQ(0, Run({"--top", "10", "5", "r.txt"}));  // more than there are: every row, nothing left out
  // With equal counts the rows are expected in the order of their texts: after "Re" the colon
  // comes before the caret, and the caret before the "a" of "Really".
  EXPECT_EQ(Row("Hello", 1) + Row("Modems", 1) + Row("Re: Hello", 1) + Row("Re^2: Hello", 1) + Row("Really", 1),
            Section("Subjects Written"));
}

TEST_F(OptionsRunTest, APeriodCountsOnlyTheHeadersPostedWithinIt) {
  struct Case {
    std::vector<const char*> args;
    std::string headingLine;
    std::string subjects;
  };
  // Both ends of a period count, as the cases that begin or end on a message's own date show. The
  // deleted message of 1999 is included, since only --skip-deleted leaves it out, and the undated
  // "Really" appears in none of them, even where one end is open.
  const Case cases[] = {
      {{"--since", "1980-01-01", "--until", "1999-12-31", "5", "r.txt"},
       "  Posted 1980-01-01 to 1999-12-31\r\n",
       Row("Re: Hello", 1) + Row("Re^2: Hello", 1)},
      {{"--since", "2079-12-31", "5", "r.txt"}, "  Posted from 2079-12-31\r\n", Row("Hello", 1)},
      {{"--until", "1980-01-01", "5", "r.txt"}, "  Posted until 1980-01-01\r\n", Row("Re: Hello", 1)},
      {{"--since", "2000-01-01", "--until", "2000-01-01", "5", "r.txt"},
       "  Posted 2000-01-01 to 2000-01-01\r\n",
       Row("Modems", 1)},
      {{"--until", "1979-12-31", "5", "r.txt"}, "  Posted until 1979-12-31\r\n", ""},  // an empty period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headingLine);
    ASSERT_EQ(0, Run(c.args));
    EXPECT_EQ(c.subjects, Section("Subjects Written"));
    // Ties the period's line to its place, directly below the board's line and followed by a blank
    // one.
    EXPECT_NE(std::string::npos, fake.files["r.txt"].find("  Message Base #5\r\n" + c.headingLine + "\r\n"));
    // The 6 messages read are those of both boards; the one header without a date is the one on
    // board 5.
    EXPECT_NE(std::string::npos, fake.console.find("6 Messages Read in 0 seconds.\n"
                                                   "1 headers without a readable date left out of the period.\n"));
  }
}

TEST_F(OptionsRunTest, SkipDeletedAndStripReChangeWhatCounts) {
  ASSERT_EQ(0, Run({"--skip-deleted", "5", "r.txt"}));
  // The deleted "Re^2: Hello" is gone from the subjects, and its recipient All drops from 3 to 2.
  EXPECT_EQ(Row("Hello", 1) + Row("Modems", 1) + Row("Re: Hello", 1) + Row("Really", 1), Section("Subjects Written"));
  EXPECT_EQ(Row("All", 2) + Row("Ann", 1) + Row("Bob", 1), Section("Authors Written To"));

  ASSERT_EQ(0, Run({"--strip-re", "5", "r.txt"}));
  // The three forms of "Hello" fall together into one row of 3, while the total below stays at 5
  // messages.
  EXPECT_EQ(Row("Hello", 3) + Row("Modems", 1) + Row("Really", 1), Section("Subjects Written"));
  EXPECT_NE(std::string::npos, fake.files["r.txt"].find("  Total Messages = 5\r\n"));

  ASSERT_EQ(0, Run({"--strip-re", "--skip-deleted", "--until", "1999-12-31", "5", "r.txt"}));
  // Up to the end of 1999 there are two dated messages; the one of 1999 is deleted, and "Re:
  // Hello" of 1980 remains, counted as "Hello".
  EXPECT_EQ(Row("Hello", 1), Section("Subjects Written"));
}

// The text report for today's systems: UTF-8 texts, the name as typed, LF.
TEST_F(OptionsRunTest, Utf8WritesTheTextReportInUtf8WithLineFeeds) {
  // The bytes 0x81 and 0x82 are u with diaeresis and e with acute in code page 437. The two
  // subjects differ only in the case of their first letter and are expected as one row of 2, spelt
  // like the first.
  std::vector<MessageDraft> messages = {{5, "J\x81rgen", "Ann", "Caf\x82", "", 0}, {5, "All", "Ann", "caf\x82", "", 0}};
  Use(BuildBase(messages));
  // The name is typed in UTF-8 and includes the euro sign, which code page 437 does not have, so a
  // name converted by way of that code page could not come out whole.
  ASSERT_EQ(0, Run({"--utf8", "5", "r.txt", "Caf\xC3\xA9 \xE2\x82\xAC"}));
  const std::string& report = fake.files["r.txt"];
  EXPECT_EQ(std::string::npos, report.find('\r'));
  EXPECT_NE(std::string::npos, report.find("  Message Base 'Caf\xC3\xA9 \xE2\x82\xAC'\n\n"));  // the euro sign kept
  // Row cannot be used here because it counts bytes: the name of four characters takes five bytes
  // in UTF-8, and the report pads by characters, with 68 - 4 = 64 dots.
  EXPECT_EQ(" Caf\xC3\xA9" + std::string(64, '.') + "2\n", Section("Subjects Written"));
  EXPECT_EQ(" All" + std::string(65, '.') + "1\n J\xC3\xBCrgen" + std::string(62, '.') + "1\n",
            Section("Authors Written To"));
}

// A small RFC 4180 reader: fields with quotes doubled, lines ending in LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Begins with one line that holds one empty field, and each line end adds another such line, so
  // there is always a last field to append to.
  std::vector<std::vector<std::string>> lines(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // Two quotes inside a quoted field stand for one; the extra step of i skips the second,
      // which would otherwise close the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        lines.back().back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        lines.back().back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      lines.back().emplace_back();
    } else if (c == '\n') {
      lines.emplace_back(1);
    } else {
      lines.back().back() += c;
    }
  }
  // The line end that closes the text has opened one more line with a single empty field; it is no
  // record and is dropped.
  if (lines.back().size() == 1 && lines.back()[0].empty()) lines.pop_back();
  return lines;
}

// The rows of the three sections of the text report, as (section, text, count).
std::vector<std::vector<std::string>> TextRows(OptionsRunTest* test, const std::string& report) {
  std::vector<std::vector<std::string>> rows;
  // The first name of each pair is the section's name in the CSV and its key in the JSON, so the
  // rows can be compared without translating.
  const std::pair<const char*, const char*> sections[] = {
      {"subjects", "Subjects Written"}, {"authors", "Authors"}, {"recipients", "Authors Written To"}};
  for (const auto& [key, title] : sections) {
    std::string body = test->Section(title, report);
    for (size_t at = 0; at < body.size();) {
      // Expects CR LF, so this works on the classic text report and not on one written with
      // --utf8.
      size_t end = body.find("\r\n", at);
      std::string line = body.substr(at + 1, end - at - 1);
      // Reads the line from its end: the last character that is no digit is the final dot before
      // the count, and the text ends before the run of dots that leads up to it. The text itself
      // must not end in a dot, or that dot is lost.
      size_t dots = line.find_last_not_of("0123456789");
      std::string text = line.substr(0, line.find_last_not_of('.', dots) + 1);
      rows.push_back({key, text, line.substr(dots + 1)});
      at = end + 2;
    }
  }
  return rows;
}

TEST_F(OptionsRunTest, CsvAndJsonHoldTheFiguresOfTheTextReport) {
  std::vector<MessageDraft> messages = {
      {5, "All", "Ann", "Prices, \"cheap\"", "", 0},
      {5, "All", "Bob", "prices, \"CHEAP\" modems", "", 0},
      {5, "Ann", "Cy", "Caf\x82", "", 0},
      {5, "All", "Ann", "Zebra", "", 0},
  };
  Use(BuildBase(messages));
  ASSERT_EQ(0, Run({"5", "r.txt"}));
  const std::string text = fake.files["r.txt"];
  std::vector<std::vector<std::string>> want = TextRows(this, text);
  // Guards the comparisons below against passing on empty lists: three rows of subjects, the
  // authors Ann, Bob and Cy, and the recipients All and Ann.
  ASSERT_EQ(3u + 3u + 2u, want.size());
  for (auto& row : want)
    if (row[1] == "Caf\x82") row[1] = "Caf\xC3\xA9";  // the UTF-8 formats convert code page 437

  ASSERT_EQ(0, Run({"--format", "csv", "5", "r.txt"}));
  std::vector<std::vector<std::string>> csv = ReadCsv(fake.files["r.txt"]);
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ((std::vector<std::string>{"board", "section", "text", "count"}), csv[0]);
  csv.erase(csv.begin());
  std::vector<std::vector<std::string>> wantCsv = want;
  // The CSV has the board number as its first column, which the text report's rows lack. The lists
  // are then compared as they stand, so the order of the rows is checked too.
  for (auto& row : wantCsv) row.insert(row.begin(), "5");
  EXPECT_EQ(wantCsv, csv);

  ASSERT_EQ(0, Run({"--format", "json", "5", "r.txt", "Main"}));
  nlohmann::json json = nlohmann::json::parse(fake.files["r.txt"]);
  EXPECT_EQ(5, json["board"]);
  EXPECT_EQ("Main", json["name"]);
  EXPECT_TRUE(json["since"].is_null());
  EXPECT_EQ(4, json["totals"]["messages"]);
  EXPECT_EQ(3, json["totals"]["authors"]);
  EXPECT_EQ(2, json["totals"]["recipients"]);
  std::vector<std::vector<std::string>> rows;
  // Visits the sections in the same order as TextRows, so that a single comparison covers all the
  // rows.
  for (const char* key : {"subjects", "authors", "recipients"})
    for (const auto& row : json[key])
      rows.push_back({key, row["text"].get<std::string>(), std::to_string(row["count"].get<uint64_t>())});
  EXPECT_EQ(want, rows);
}

TEST_F(OptionsRunTest, BoardsListsEveryBoardOfTheBase) {
  ASSERT_EQ(0, Run({"--boards", "r.txt"}));
  const std::string& report = fake.files["r.txt"];
  // The deleted header counts under both Headers and Deleted. The undated one is among the 5
  // headers but has no part in the first and last dates.
  EXPECT_NE(std::string::npos, report.find("  Board       Headers       Deleted   First        Last\r\n" + kRule +
                                           "      5             5             1   1980-01-01   2079-12-31\r\n"
                                           "      6             1             0   1994-03-07   1994-03-07\r\n" +
                                           kRule + "  Boards = 2, Headers = 6\r\n"));
  EXPECT_NE(std::string::npos, fake.console.find("Searching for Statistics on every board\n\n"));

  ASSERT_EQ(0, Run({"--boards", "--skip-deleted", "r.txt"}));
  EXPECT_NE(std::string::npos,
            fake.files["r.txt"].find("      5             4             0   1980-01-01   2079-12-31\r\n"));

  ASSERT_EQ(0, Run({"--boards", "--since", "1990-01-01", "--format", "json", "r.txt"}));
  nlohmann::json json = nlohmann::json::parse(fake.files["r.txt"]);
  EXPECT_EQ("1990-01-01", json["since"]);
  // Board 6 stays in the list because its one header, of 1994, lies within the period.
  ASSERT_EQ(2u, json["boards"].size());
  EXPECT_EQ(5, json["boards"][0]["board"]);
  EXPECT_EQ(3, json["boards"][0]["headers"]);  // 1999, 2000 and 2079; the undated one left out
  EXPECT_EQ("1999-06-15", json["boards"][0]["first"]);
  EXPECT_NE(std::string::npos, fake.console.find("1 headers without a readable date left out of the period.\n"));
}

// --help and --version end at once with status 0; a refused option ends
// with its line and status 3, the base not opened and nothing written.
TEST_F(OptionsRunTest, HelpVersionAndRefusedOptions) {
  EXPECT_EQ(0, Run({"--help"}));
  EXPECT_EQ(0u, fake.console.find("Usage: quorix [options] <board#> <outfile> [<BoardName>]\n"));
  EXPECT_NE(std::string::npos, fake.console.find("  --top N "));
  // The arguments after --version are ignored: Run has removed r.txt, and the check below finds
  // that none was written.
  EXPECT_EQ(0, Run({"--version", "5", "r.txt"}));
  EXPECT_EQ("quorix 1.0.0\n", fake.console);
  EXPECT_EQ(0u, fake.files.count("r.txt"));

  struct Case {
    std::vector<const char*> args;
    std::string console;
  };
  const Case cases[] = {
      {{"--top", "x", "5", "r.txt"}, "quorix: --top needs a whole number of 1 or more, not 'x'\n"},
      {{"--top", "99999999999999999999", "5", "r.txt"},
       "quorix: --top 99999999999999999999 is too large (at most 18446744073709551615)\n"},
      {{"--frobnicate", "5", "r.txt"}, "quorix: unknown option '--frobnicate'\n"},
      {{"--utf8", "--format", "html", "5", "r.txt"},
       "quorix: --utf8 cannot be used with --format html: that format is UTF-8 already\n"},
      {{"--boards", "5", "r.txt"}, "quorix: --boards cannot be used with a board number\n"},
      {{"--boards"}, kUsage},  // no report named
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    // An existing report must survive a refused run, which a missing file could not show.
    fake.files["r.txt"] = "an older report";
    std::vector<const char*> args = c.args;
    // RunStatistics is called directly with a full argv, so the program's name has to stand at
    // index 0, which the parser skips.
    args.insert(args.begin(), "quorix");
    fake.console.clear();
    // The status may come back as a return value or inside a ProgramExit exception; both ways end
    // in the same check.
    int status = -1;
    try {
      status = RunStatistics(static_cast<int>(args.size()), args.data());
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(3, status);
    EXPECT_EQ(c.console, fake.console);
    EXPECT_EQ("an older report", fake.files["r.txt"]);
  }
}

}  // namespace
