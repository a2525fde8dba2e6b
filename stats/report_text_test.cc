/*
 * Checks the text statistics in the UTF-8 text report and in HTML with a share column. Both tests
 * rank the same two authors with a limit of one row, so that each list has a row to show and rows
 * left out to count. The text report is written to a file of a FakePlatform and searched for whole
 * lines; the HTML is appended to strings.
 */
#include "stats/report_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/fake_platform.h"
#include "stats/text_sections.h"

namespace {

// Two authors: "Zoë" (code page 437) with 30 bytes written by program P,
// then "Bob" with 10 bytes and no program; --top 1.
TextSections TwoAuthors() {
  TextStatistics statistics;
  MessageSummary first;
  first.bytes = 30;
  first.program = "P";
  first.version = "1";
  first.origin = "1:2/3";
  first.net = "1:2";
  // The byte 0x89 is the e with two dots in code page 437. The tests look for it as the UTF-8
  // bytes C3 AB, which shows that the names are converted.
  statistics.Add("Zo\x89", first);
  // Only the bytes are set. The message still counts in the program and network lists, which is
  // why those report one more row or a total of 2.
  MessageSummary second;
  second.bytes = 10;
  statistics.Add("Bob", second);
  return RankTextSections(statistics, 1);
}

TEST(WriteTextSections, SharesUnderPercentInTheUtf8Report) {
  FakePlatform fake;
  fake.files["r.txt"] = "";
  fake.inPlace.insert("r.txt");
  {
    // The false asks for line ends of LF alone; the last check makes sure that no CR gets into the
    // report.
    TextStream stream(fake.CreateOutput("r.txt", ProtectedFiles{}).file, false);
    ReportDescription description;
    description.board = 2;
    description.utf8 = true;
    description.percent = true;
    // The rows were already cut by the limit given in TwoAuthors; this only makes the description
    // agree with them.
    description.top = 1;
    WriteTextSections(stream, description, TwoAuthors());
    ASSERT_TRUE(stream.Close());
  }
  const std::string report = fake.files["r.txt"];
  // The first author has 30 of 40 bytes, 75.0%, and program P has 1 of 2 messages, 50.0%. The ë
  // takes one column but two bytes, and is followed by 31 - 1 - 3 = 27 full stops.
  const std::string lines[] = {
      "  FROM:                         Messages       Bytes   Per Msg    Share\n",
      " Zo\xC3\xAB" + std::string(27, '.') +
          "        1          30        30    75.0%\n"
          "  1 more rows left out by --top\n",
      // Quoting shows its share already; nobody has five messages.
      "  FROM:                        Messages       Bytes      Quoted   Share\n"
      " ======================================================================\n"
      " ======================================================================\n"
      "  Quoted = 0 of 40 Bytes = 0.0%\n",
      " P" + std::string(48, '.') + "           1    50.0%\n  1 more rows left out by --top\n",
      " P 1" + std::string(46, '.') + "           1    50.0%\n",
      "  Total Networks = 2, Messages = 2\n",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_NE(std::string::npos, report.find(line));
  }
  EXPECT_EQ(std::string::npos, report.find('\r'));
}

TEST(AppendTextHtml, AShareColumnUnderPercent) {
  ReportDescription description;
  std::string plain, shares;
  AppendTextHtml(description, TwoAuthors(), &plain);
  description.percent = true;
  AppendTextHtml(description, TwoAuthors(), &shares);
  // The search joins the share heading to the heading of the bar, so a share column placed
  // elsewhere does not count as a match.
  EXPECT_EQ(std::string::npos, plain.find("<th class=\"count\">Share</th><th class=\"bar\">"));
  // The cells are messages, bytes, bytes per message and share: one message of 30 bytes gives 30
  // twice.
  EXPECT_NE(std::string::npos, shares.find("<td class=\"text\" dir=\"auto\">Zo\xC3\xAB</td><td class=\"count\">1</td>"
                                           "<td class=\"count\">30</td><td class=\"count\">30</td>"
                                           "<td class=\"count\">75.0%</td>"));
}

}  // namespace
