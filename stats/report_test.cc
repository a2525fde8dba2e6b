/*
 * Checks the ranking of tallies and the exact bytes of the text report's sections. The tests fill
 * the tallies through StartTallies and the Tally calls, then rank a list or write sections through
 * a TextStream into r.txt of a FakePlatform, and compare the file or the console. The tallies are
 * shared by the whole program, so they are cleared before each test and before each case of a
 * loop. The tests of running out of memory use a platform of their own for each case and set the
 * fixture's again at the end.
 */
#include "stats/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace {

// The markers RankByCount is given for its four allocation sites, in order: the first node, a new
// top, a node after an equal count, a node after a higher one. The rankings that succeed do not
// show them.
const char* const kMarkers[4] = {"<16>", "<17>", "<18>", "<19>"};

// Copies the ring's rows in order, starting at top. The test stands at the end because node equals
// top at the start as well, so top must not be null and the next pointers must lead back to it.
std::vector<std::pair<std::string, uint64_t>> Ring(const TallyNode* top) {
  std::vector<std::pair<std::string, uint64_t>> rows;
  const TallyNode* node = top;
  do {
    rows.emplace_back(node->text, node->count);
    node = node->next;
  } while (node != top);
  return rows;
}

// A board's report as the classic run describes it: its number, and its
// name when one is given.
ReportDescription Board(unsigned board, const char* name = nullptr) {
  ReportDescription description;
  description.board = board;
  // The name stays unset for a null pointer, and the report then shows the board's number. An
  // empty string is still a name, which AnEmptyBoardNameShowsTwoQuotes relies on.
  if (name != nullptr) description.name = name;
  return description;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" is found twice
// in "aaa". The rows searched for begin and end with a line end, and two neighbours share the one
// between them.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Whatever an earlier test tallied would otherwise show up in this one's lists and totals.
    ClearTallies();
    fake.files["r.txt"] = "";
    fake.inPlace.insert("r.txt");  // every line reaches the file as it is written
    stream = std::make_unique<TextStream>(fake.CreateOutput("r.txt", ProtectedFiles{}).file);
  }

  // Gives the subject list the texts in list order with their counts.
  void SubjectCounts(const std::vector<std::pair<std::string, int>>& counts) {
    // StartTallies counts its three texts once each, so the loop for the first subject starts at
    // 1: {"only", 4} is one start and three further calls. The list must not be empty and its
    // first count must be at least 1. The author and the recipient are there only because
    // StartTallies needs them.
    StartTallies(counts[0].first.c_str(), "a", "r");
    for (int i = 1; i < counts[0].second; ++i) TallySubject(counts[0].first.c_str());
    for (size_t k = 1; k < counts.size(); ++k)
      for (int i = 0; i < counts[k].second; ++i) TallySubject(counts[k].first.c_str());
  }

  std::string Report() { return fake.files["r.txt"]; }

  // Declared before the stream so that it is destroyed after it: the stream writes to a file of
  // this platform.
  FakePlatform fake;
  std::unique_ptr<TextStream> stream;
};

// Equal counts must come out in the order of the list. In the mixed case b and d both have 5 and
// lead as b, d; then come f with 3, a and e with 2, and c and g with 1.
TEST_F(ReportTest, RankingPutsHigherCountsFirstAndKeepsListOrderForEqualOnes) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> counts;  // in list (text) order
    std::vector<std::pair<std::string, uint64_t>> ranked;
  };
  const Case cases[] = {
      {"one node", {{"only", 4}}, {{"only", 4}}},
      {"equal counts after a higher one",
       {{"alpha", 3}, {"beta", 3}, {"gamma", 5}},
       {{"gamma", 5}, {"alpha", 3}, {"beta", 3}}},
      {"all equal", {{"a", 2}, {"b", 2}, {"c", 2}, {"d", 2}}, {{"a", 2}, {"b", 2}, {"c", 2}, {"d", 2}}},
      {"rising", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"c", 3}, {"b", 2}, {"a", 1}}},
      {"falling", {{"a", 3}, {"b", 2}, {"c", 1}}, {{"a", 3}, {"b", 2}, {"c", 1}}},
      {"mixed",
       {{"a", 2}, {"b", 5}, {"c", 1}, {"d", 5}, {"e", 2}, {"f", 3}, {"g", 1}},
       {{"b", 5}, {"d", 5}, {"f", 3}, {"a", 2}, {"e", 2}, {"c", 1}, {"g", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTallies();
    SubjectCounts(c.counts);
    const TallyNode* top = RankByCount(SubjectTally, kMarkers);
    EXPECT_EQ(c.ranked, Ring(top));
    // Ring follows only the next pointers. This step back from the top checks that the ring is
    // closed in the other direction too.
    const TallyNode* last = top->previous;
    EXPECT_EQ(top, last->next);
  }
}

TEST_F(ReportTest, RankingAnEmptyListGivesNoRing) { EXPECT_EQ(nullptr, RankByCount(SubjectTally, kMarkers)); }

// A blank and 70 equals signs. The CR LF fits the stream of SetUp, which is made with the default
// line ends.
const std::string kRule = " ======================================================================\r\n";
const std::string kProgram = "  Quorix v1.00   Subjects/Names Report  Hudson Message Base Statistics \r\n";

std::string Dots(size_t n) { return std::string(n, '.'); }

// Texts that differ only in case are one entry and keep the spelling met first, so "Hello" and
// "hello" give "Hello" with 2. The empty subject has a row of full stops alone. The first total
// counts messages, 2 + 1 = 3, while the other two count distinct names.
TEST_F(ReportTest, WholeReportOfASmallBoard) {
  StartTallies("Hello", "Ann", "All");
  TallySubject("hello");
  TallyAuthor("Bob");
  TallyRecipient("Ann");
  TallySubject("");
  TallyAuthor("ann");
  TallyRecipient("ALL");
  const ReportDescription general = Board(5, "General");
  // The order matters for the bytes: the subject and author sections end with a form feed, the
  // author and recipient sections begin with two empty lines, and the trailer follows the
  // recipients on the same page.
  WriteSubjectSection(*stream, general);
  WriteAuthorSection(*stream, general);
  WriteRecipientSection(*stream, general);
  WriteReportTrailer(*stream);
  std::string head = kRule + kProgram + kRule + "  Message Base 'General'\r\n\r\n";
  // Text and full stops fill 68 columns after the blank, so "Hello" takes 63 stops and "Ann" 65
  // before the count.
  std::string expected = head + "                    Statistics on Subjects Written\r\n" +
                         "  Subject                                                        Total\r\n" + kRule +
                         " Hello" + Dots(63) + "2\r\n" + " " + Dots(68) + "1\r\n" + kRule + "  Total Messages = 3\r\n" +
                         kRule + "\f\r\n\r\n" + head + "                              Statistics on Authors\r\n" +
                         "  FROM:                                                          Total\r\n" + kRule + " Ann" +
                         Dots(65) + "2\r\n" + " Bob" + Dots(65) + "1\r\n" + kRule + " Total Authors = 2\r\n" + kRule +
                         "\f\r\n\r\n" + head + "                   Statistics on Authors Written To\r\n" +
                         "  TO:                                                            Total\r\n" + kRule + " All" +
                         Dots(65) + "2\r\n" + " Ann" + Dots(65) + "1\r\n" + kRule + " Total Recipients = 2\r\n" +
                         kRule + kRule + kProgram +
                         "  ---------------=======================================-------------- \r\n" +
                         "     Quorix counts what your callers write, board by board.            \r\n" +
                         "     Free software by the Quorix developers, for every sysop.          \r\n" + kRule;
  stream->Close();
  EXPECT_EQ(expected, Report());
}

// The row keeps at least one full stop before the count: 72 and 67 characters both leave one, 66
// leaves two. The longest subject is tallied twice, once by StartTallies, so its count of 2 tells
// its row from the others and the total is 4.
TEST_F(ReportTest, RowsCutTextsToSixtySevenCharacters) {
  std::string subject72(72, 's');
  std::string subject67(67, 't');
  std::string subject66(66, 'u');
  StartTallies(subject72.c_str(), "a", "r");
  TallySubject(subject72.c_str());
  TallySubject(subject67.c_str());
  TallySubject(subject66.c_str());
  WriteSubjectSection(*stream, Board(1));
  stream->Close();
  std::string report = Report();
  EXPECT_NE(std::string::npos, report.find("\r\n " + std::string(67, 's') + ".2\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\n " + subject67 + ".1\r\n"));
  EXPECT_NE(std::string::npos, report.find("\r\n " + subject66 + "..1\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Message Base #1\r\n\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 4\r\n"));
}

// Every length a subject or a name can have, the empty text included, gives
// a row of the text and full stops up to column 69, with the stream's line
// end; under --percent the text is cut to 60 and the stops end at column 62,
// with the share after the count (1 of the 73 subjects is 1.4%, 1 of the 36
// authors 2.8%). Each text begins with a byte of its own, so that none
// begins another.
TEST_F(ReportTest, RowsOfEveryLengthOfText) {
  for (bool percent : {false, true}) {
    for (bool dosLineEnds : {true, false}) {
      ClearTallies();
      // The file and the stream are made anew for each pass, since the line ends are fixed when
      // the stream is made and a row left from the pass before would satisfy the search.
      fake.files["r.txt"] = "";
      stream = std::make_unique<TextStream>(fake.CreateOutput("r.txt", ProtectedFiles{}).file, dosLineEnds);
      // Lengths 1 to 72 start with the bytes 0x81 to 0xC8, none of them an x, and are filled up
      // with x. Texts cut to the same width therefore still differ in their first byte.
      auto text = [](size_t length) {
        return length == 0 ? std::string() : static_cast<char>(0x80 + length) + std::string(length - 1, 'x');
      };
      // The two empty texts are the rows of length 0, which makes 73 subjects and 36 authors with
      // a count of 1 each.
      StartTallies("", "", "r");
      for (size_t length = 1; length <= 72; ++length) TallySubject(text(length).c_str());
      for (size_t length = 1; length <= 35; ++length) TallyAuthor(text(length).c_str());
      ReportDescription description = Board(1);
      description.percent = percent;
      WriteSubjectSection(*stream, description);
      WriteAuthorSection(*stream, description);
      stream->Close();
      const std::string report = Report(), end = dosLineEnds ? "\r\n" : "\n";
      const std::string how = std::string(percent ? " --percent" : "") + (dosLineEnds ? " CR LF" : " LF");
      // The expected row starts with the line end of the line before it, which ties the match to
      // the start of a line. Length 67 without percent gives 68 - 67 = 1 full stop; under percent
      // it is cut to 60 and gets 61 - 60 = 1.
      auto row = [&](size_t length, const char* share) {
        const std::string shown = text(length).substr(0, percent ? 60 : 67);
        return end + " " + shown + std::string((percent ? 61 : 68) - shown.size(), '.') + "1" + (percent ? share : "") +
               end;
      };
      for (size_t length = 0; length <= 72; ++length) {
        EXPECT_NE(std::string::npos, report.find(row(length, "   1.4%"))) << "subject of " << length << how;
        if (length > 35) continue;
        // Under percent the share tells an author's row from a subject's of the same length.
        // Without it the two rows are identical, so the text has to be found twice, once in each
        // section.
        if (percent)
          EXPECT_NE(std::string::npos, report.find(row(length, "   2.8%"))) << "name of " << length << how;
        else
          EXPECT_EQ(2u, CountOf(report, row(length, ""))) << "name of " << length << how;
      }
    }
  }
}

// Four hundred rows, about 29 KB: the rows reach the file whole and in
// ranking order however they are passed on to it.
TEST_F(ReportTest, ManyRowsComeOutWholeAndInOrder) {
  std::vector<std::pair<std::string, int>> counts;
  // Counts go 1, 2, 3, 1 and so on. The number is padded to three digits so that the order of the
  // texts is also the order of k.
  for (int k = 0; k < 400; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "subject %03d", k);
    counts.emplace_back(text, k % 3 + 1);
  }
  SubjectCounts(counts);
  WriteSubjectSection(*stream, Board(1));
  stream->Close();
  // Rising counts' groups from the top: 3, 2, 1, each in list order. A row
  // is a blank, the text, full stops up to column 69, and the count.
  std::string rows;
  // Count 3 belongs to k = 2, 5, 8 and so on, count 1 to k = 0, 3, 6, which is why k starts at
  // count - 1.
  for (int count = 3; count >= 1; --count)
    for (int k = count - 1; k < 400; k += 3)
      rows += " " + counts[k].first + std::string(68 - counts[k].first.size(), '.') + std::to_string(count) + "\r\n";
  const std::string rule = " " + std::string(70, '=') + "\r\n";
  // Searching for the rows between their two rules as one text shows that none is missing, doubled
  // or out of place. The total is 134 * 1 + 133 * 2 + 133 * 3 = 799.
  EXPECT_NE(std::string::npos, Report().find(rule + rows + rule));
  EXPECT_NE(std::string::npos, Report().find("  Total Messages = 799\r\n"));
}

// With nothing tallied the rule under the column header is followed directly by the rule above the
// total, and the total is 0.
TEST_F(ReportTest, EmptyListsGiveSectionsWithoutRows) {
  WriteSubjectSection(*stream, Board(9));
  WriteAuthorSection(*stream, Board(9));
  stream->Close();
  std::string head = kRule + kProgram + kRule + "  Message Base #9\r\n\r\n";
  EXPECT_EQ(head + "                    Statistics on Subjects Written\r\n" +
                "  Subject                                                        Total\r\n" + kRule + kRule +
                "  Total Messages = 0\r\n" + kRule + "\f\r\n\r\n" + head +
                "                              Statistics on Authors\r\n" +
                "  FROM:                                                          Total\r\n" + kRule + kRule +
                " Total Authors = 0\r\n" + kRule + "\f",
            Report());
}

TEST_F(ReportTest, AnEmptyBoardNameShowsTwoQuotes) {
  StartTallies("s", "a", "r");
  WriteRecipientSection(*stream, Board(3, ""));
  stream->Close();
  // Position 0 means that the file begins with the two empty lines: the recipient section writes
  // them even when no section came before it.
  EXPECT_EQ(0u, Report().find("\r\n\r\n" + kRule + kProgram + kRule + "  Message Base ''\r\n\r\n"));
}

// Out of memory while ranking: the site's marker, status 2, and the report
// holds what was written up to the rule under the column header.
TEST_F(ReportTest, OutOfMemoryWhileRankingNamesItsSite) {
  struct Case {
    std::vector<std::pair<std::string, int>> counts;
    int failAt;  // the ranking node (1 for the top) that cannot be made
    int section;
    const char* marker;
  };
  // With a counted 1, the second node is b: a count of 2 would make it the new top (<17>), 1 puts
  // it after an equal one (<18>). With a counted 2 and b 1 it goes after a higher one (<19>). The
  // author and recipient lists hold the single names from SubjectCounts, so the first node fails
  // there.
  const Case cases[] = {
      {{{"a", 1}}, 1, 0, "<16>"},           {{{"a", 1}, {"b", 2}}, 2, 0, "<17>"}, {{{"a", 1}, {"b", 1}}, 2, 0, "<18>"},
      {{{"a", 2}, {"b", 1}}, 2, 0, "<19>"}, {{{"a", 1}}, 1, 1, "<20>"},           {{{"a", 1}}, 1, 2, "<24>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    // A platform for each case gives a console with only that case's message. The file is written
    // in place because it is read below while the stream is still open.
    FakePlatform local;
    local.files["r.txt"] = "";
    local.inPlace.insert("r.txt");
    TextStream out(local.CreateOutput("r.txt", ProtectedFiles{}).file);
    ClearTallies();
    SubjectCounts(c.counts);
    // Set only after the tallies are built, and counted from the allocations made so far, so that
    // the failure falls in the ranking and not in the tallying.
    local.failAllocationsFrom = local.allocations + c.failAt;
    // Stays -1 if nothing is thrown, so a ranking that wrongly succeeds fails the check for 2.
    int status = -1;
    try {
      if (c.section == 0) WriteSubjectSection(out, Board(1));
      if (c.section == 1) WriteAuthorSection(out, Board(1));
      if (c.section == 2) WriteRecipientSection(out, Board(1));
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(2, status);
    EXPECT_EQ(std::string("Error - Out of Memory at ") + c.marker, local.console);
    const std::string& report = local.files["r.txt"];
    EXPECT_EQ(report.size() - kRule.size(), report.rfind(kRule));  // ends with the rule under the header
    EXPECT_NE(std::string::npos, report.find("Total\r\n"));
  }
  // The last local platform is gone by now, so the fixture's must be current again before the
  // stream and the tallies are used or released.
  SetPlatform(&fake);
}

TEST_F(ReportTest, OutOfMemoryInTheAuthorAndRecipientRankings) {
  // Indexed by section, authors first, and then by site, in the order of names below. The markers
  // for the first node are covered by the test before this one.
  const char* const markers[2][3] = {{"<21>", "<22>", "<23>"}, {"<25>", "<26>", "<27>"}};
  // Second name counted 2, 1 after a 1, 1 after a 2: new top, after equal, after higher.
  const std::vector<std::vector<std::string>> names = {{"a", "b", "b"}, {"a", "b"}, {"a", "a", "b"}};
  for (int section = 0; section < 2; ++section) {
    for (int site = 0; site < 3; ++site) {
      SCOPED_TRACE(markers[section][site]);
      FakePlatform local;
      TextStream out(local.CreateOutput("r.txt", ProtectedFiles{}).file);
      ClearTallies();
      const auto& texts = names[site];
      StartTallies("s", texts[0].c_str(), texts[0].c_str());
      // Each further name is one more message with the same subject, and authors and recipients
      // get the same counts. One set of names therefore serves both sections.
      for (size_t i = 1; i < texts.size(); ++i) {
        TallySubject("s");
        TallyAuthor(texts[i].c_str());
        TallyRecipient(texts[i].c_str());
      }
      // The top node is the first allocation and succeeds; the one for the second name fails.
      local.failAllocationsFrom = local.allocations + 2;
      int status = -1;
      try {
        if (section == 0) WriteAuthorSection(out, Board(1));
        if (section == 1) WriteRecipientSection(out, Board(1));
      } catch (const ProgramExit& stop) {
        status = stop.status;
      }
      EXPECT_EQ(2, status);
      EXPECT_EQ(std::string("Error - Out of Memory at ") + markers[section][site], local.console);
    }
  }
  SetPlatform(&fake);
}

}  // namespace
