// Runs with moving periods and bulletins on a small base, on the in-memory
// platform with a fixed today: Friday 2024-03-01, the day after a leap day.
// Expected texts and bytes are worked out by hand.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "run/run_sequence.h"
#include "tests/run_quorix.h"

namespace {

class BulletinRunTest : public ::testing::Test {
 public:
  // Board 5: one subject a day at the edges of a week, a month and a year,
  // and one header without a date.
  void SetUp() override {
    fake.todayYear = 2024;
    fake.todayMonth = 3;
    fake.todayDay = 1;
    fake.nowHour = 23;
    fake.nowMinute = 59;
    Use({
        {5, "All", "Ann", "Today", "", 0, "03-01-24"},
        {5, "Bob", "Ann", "Leap", "", 0, "02-29-24"},  // Thursday
        {5, "All", "Bob", "Monday", "", 0, "02-26-24"},
        {5, "All", "Cy", "Sunday", "", 0, "02-25-24"},
        {5, "All", "Cy", "February", "", 0, "02-01-24"},
        {5, "All", "Cy", "January", "", 0, "01-31-24"},
        {5, "All", "Cy", "OldYearsEve", "", 0, "12-31-23"},
        {5, "All", "Cy", "NewYear", "", 0, "01-01-23"},
        {5, "All", "Cy", "Older", "", 0, "12-31-22"},
        {5, "All", "Cy", "Undated", "", 0, "00-00-00"},
    });
  }
  void TearDown() override { CloseMessageBase(); }

  void Use(const std::vector<MessageDraft>& messages) {
    const BaseFiles base = BuildBase(messages);
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
  }

  int Run(std::vector<const char*> args) {
    fake.console.clear();
    fake.files["r.out"] = "an older report";
    CloseMessageBase();
    return RunQuorix(std::move(args));
  }

  FakePlatform fake;
};

std::set<std::string> Subjects(const nlohmann::json& json) {
  std::set<std::string> texts;
  for (const auto& row : json["subjects"]) texts.insert(row["text"].get<std::string>());
  return texts;
}

TEST_F(BulletinRunTest, MovingPeriodsCountFromTheDateOfToday) {
  struct Case {
    std::vector<const char*> option;
    const char* first;
    const char* last;
    std::set<std::string> subjects;
  };
  const Case cases[] = {
      {{"--days", "1"}, "2024-03-01", "2024-03-01", {"Today"}},
      {{"--days", "2"}, "2024-02-29", "2024-03-01", {"Today", "Leap"}},
      {{"--days", "366"},
       "2023-03-02",
       "2024-03-01",
       {"Today", "Leap", "Monday", "Sunday", "February", "January", "OldYearsEve"}},
      {{"--period", "today"}, "2024-03-01", "2024-03-01", {"Today"}},
      {{"--period", "yesterday"}, "2024-02-29", "2024-02-29", {"Leap"}},
      {{"--period", "this-week"}, "2024-02-26", "2024-03-01", {"Today", "Leap", "Monday"}},
      {{"--period", "last-week"}, "2024-02-19", "2024-02-25", {"Sunday"}},
      {{"--period", "this-month"}, "2024-03-01", "2024-03-01", {"Today"}},
      {{"--period", "last-month"}, "2024-02-01", "2024-02-29", {"Leap", "Monday", "Sunday", "February"}},
      {{"--period", "this-year"},
       "2024-01-01",
       "2024-03-01",
       {"Today", "Leap", "Monday", "Sunday", "February", "January"}},
      {{"--period", "last-year"}, "2023-01-01", "2023-12-31", {"OldYearsEve", "NewYear"}},
  };
  for (const Case& c : cases) {
    const std::string typed = std::string(c.option[0]) + " " + c.option[1];
    SCOPED_TRACE(typed);
    ASSERT_EQ(0, Run({c.option[0], c.option[1], "--format", "json", "5", "r.out"}));
    const nlohmann::json json = nlohmann::json::parse(fake.files["r.out"]);
    EXPECT_EQ(c.first, json["since"]);
    EXPECT_EQ(c.last, json["until"]);
    EXPECT_EQ(c.subjects, Subjects(json));
    EXPECT_NE(std::string::npos, fake.console.find("Searching for Statistics on board 5\n\n"
                                                   "Period " +
                                                   std::string(c.first) + " to " + c.last + " (" + typed +
                                                   ")\n\nWorking... | \r10 Messages Read in 0 seconds.\n"
                                                   "1 headers without a readable date left out of the period.\n"));
  }
}

// The period is named in the text report's heading, and in two columns of
// the CSV that a fixed period's CSV does not have.
TEST_F(BulletinRunTest, TheTextReportAndTheCsvNameTheMovingPeriod) {
  ASSERT_EQ(0, Run({"--period", "this-week", "5", "r.out"}));
  EXPECT_NE(std::string::npos,
            fake.files["r.out"].find("  Message Base #5\r\n  Posted 2024-02-26 to 2024-03-01\r\n\r\n"));

  ASSERT_EQ(0, Run({"--days", "1", "--format", "csv", "5", "r.out"}));
  EXPECT_EQ(
      "board,section,text,count,since,until\n"
      "5,subjects,Today,1,2024-03-01,2024-03-01\n"
      "5,authors,Ann,1,2024-03-01,2024-03-01\n"
      "5,recipients,All,1,2024-03-01,2024-03-01\n",
      fake.files["r.out"]);
  // The text statistics' lines end with the period too, after their own columns.
  ASSERT_EQ(0, Run({"--text", "--days", "1", "--format", "csv", "5", "r.out"}));
  const std::string period = ",2024-03-01,2024-03-01\n";
  EXPECT_EQ(
      "board,section,text,count,version,bytes,quoted,since,until\n"
      "5,subjects,Today,1,,," +
          period + "5,authors,Ann,1,,," + period + "5,recipients,All,1,,," + period + "5,bytes,Ann,1,,0," + period +
          "5,programs,unknown,1,,," + period + "5,versions,unknown,1,,," + period + "5,origins,unknown,1,,," + period +
          "5,nets,unknown,1,,," + period + "5,text_totals,,1,,0,0" + period,
      fake.files["r.out"]);
  ASSERT_EQ(0, Run({"--since", "2024-03-01", "--format", "csv", "5", "r.out"}));
  EXPECT_EQ("board,section,text,count\n5,subjects,Today,1\n5,authors,Ann,1\n5,recipients,All,1\n", fake.files["r.out"]);

  ASSERT_EQ(0, Run({"--boards", "--days", "1", "--format", "csv", "r.out"}));
  EXPECT_EQ("board,headers,deleted,first,last,since,until\n5,1,0,2024-03-01,2024-03-01,2024-03-01,2024-03-01\n",
            fake.files["r.out"]);
  EXPECT_NE(std::string::npos, fake.console.find("every board\n\nPeriod 2024-03-01 to 2024-03-01 (--days 1)\n\n"));
}

// The page names the board, the period counted and the platform's local
// date and time of the run; the options that made it are not on it.
TEST_F(BulletinRunTest, ThePageNamesThePeriodAndWhenItWasMade) {
  ASSERT_EQ(0, Run({"--days", "7", "--format", "html", "--title", "Week", "5", "r.out", "Main"}));
  const std::string html = fake.files["r.out"];
  EXPECT_NE(
      std::string::npos,
      html.find("<h1><bdi class=\"title\">Week</bdi></h1>\n<dl class=\"facts\">\n"
                "<dt>Board</dt><dd class=\"board\">#5 <bdi>Main</bdi></dd>\n"
                "<dt>Period</dt><dd class=\"period\">2024-02-24 to 2024-03-01</dd>\n"
                "<dt>Made</dt><dd class=\"made\"><time datetime=\"2024-03-01T23:59\">2024-03-01 23:59</time></dd>\n"
                "</dl>\n"));
  EXPECT_NE(std::string::npos, html.find("<title>Week \xE2\x80\x93 Quorix</title>"));
  for (const char* option : {"--days", "--format", "--title", "r.out"}) EXPECT_EQ(std::string::npos, html.find(option));
}

TEST_F(BulletinRunTest, RefusedPeriodsEndTheRunWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    const char* console;
  };
  const Case cases[] = {
      {{"--days", "0", "5", "r.out"}, "quorix: --days needs a whole number of 1 or more, not '0'\n"},
      {{"--days", "7", "--since", "2024-01-01", "5", "r.out"}, "quorix: --days cannot be used with --since\n"},
      {{"--until", "2024-01-01", "--period", "today", "5", "r.out"}, "quorix: --period cannot be used with --until\n"},
      {{"--period", "tomorrow", "5", "r.out"},
       "quorix: --period needs one of today, yesterday, this-week, last-week, this-month, last-month, this-year, "
       "last-year, not 'tomorrow'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.console);
    EXPECT_EQ(3, Run(c.args));
    EXPECT_EQ(c.console, fake.console);
    EXPECT_EQ("an older report", fake.files["r.out"]);
  }
}

const std::string kTop = "\xC9" + std::string(77, '\xCD') + "\xBB\r\n";
const std::string kBottom = "\xC8" + std::string(77, '\xCD') + "\xBC\r\n";

// The heading box and the first row of the bulletin: "Week" between 36 and
// 37 blanks, the period between 23 and 23; the row's rank in cyan, its text
// in grey padded to 44 columns, its count in light green in 8 columns and a
// bar of 18 cells, the most of the section.
TEST_F(BulletinRunTest, AnsiAndAvatarBulletinsOfTheRun) {
  const std::string title = std::string(36, ' ') + "Week" + std::string(37, ' ');
  const std::string period = std::string(23, ' ') + "Posted 2024-03-01 to 2024-03-01" + std::string(23, ' ');
  ASSERT_EQ(0, Run({"--format", "ansi", "--period", "today", "--title", "Week", "5", "r.out", "Main"}));
  const std::string frame = "\x1b[0;1;34;40m";
  const std::string ansi = fake.files["r.out"];
  const std::string heading = "\x1b[2J\x1b[H" + frame + kTop + "\xBA\x1b[0;1;37;40m" + title + frame + "\xBA\r\n" +
                              "\xBA\x1b[0;37;40m" + period + frame + "\xBA\r\n" + kBottom + "\r\n" +
                              "\x1b[0;1;33;40m Top subjects\r\n" + "\x1b[0;36;40m   1. \x1b[0;37;40mToday" +
                              std::string(39, ' ') + "\x1b[0;1;32;40m        1 \x1b[0;32;40m" +
                              std::string(18, '\xDB') + "\r\n";
  EXPECT_EQ(heading, ansi.substr(0, heading.size()));
  EXPECT_NE(std::string::npos, ansi.find(" Made on 2024-03-01 by quorix\r\n\x1b[0m"));
  EXPECT_NE(std::string::npos, ansi.find(" Top authors\r\n"));
  EXPECT_NE(std::string::npos, ansi.find(" Top recipients\r\n"));

  ASSERT_EQ(0, Run({"--format", "avatar", "--period", "today", "5", "r.out", "Main"}));
  const std::string avatar = fake.files["r.out"];
  const std::string avatarHeading = "\x0c\x16\x01\x09" + kTop + "\xBA\x16\x01\x0f" + std::string(36, ' ') + "Main" +
                                    std::string(37, ' ') + "\x16\x01\x09\xBA\r\n\xBA\x16\x01\x07" + period +
                                    "\x16\x01\x09\xBA\r\n" + kBottom;
  EXPECT_EQ(avatarHeading, avatar.substr(0, avatarHeading.size()));
  EXPECT_EQ(std::string::npos, avatar.find('\x1b'));

  // --ansi-plain alone and with --format ansi: the layout, no code at all;
  // without a name or a title, the heading is the board's number.
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"--ansi-plain", "5", "r.out"}, {"--format", "ansi", "--ansi-plain", "5", "r.out"}}) {
    ASSERT_EQ(0, Run(args));
    const std::string plain = fake.files["r.out"];
    EXPECT_EQ(kTop + "\xBA" + std::string(35, ' ') + "Board 5" + std::string(35, ' ') + "\xBA\r\n" + "\xBA" +
                  std::string(32, ' ') + "All messages" + std::string(33, ' ') + "\xBA\r\n" + kBottom,
              plain.substr(0, 4 * kTop.size()));
    for (char c : plain) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n') << int(c);
  }
}

// The lines a caller's screen shows: codes taken out, CR LF the line end.
std::vector<std::string> ShownLines(const std::string& bulletin) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < bulletin.size(); ++i) {
    if (bulletin[i] == '\x1b') {
      while (i < bulletin.size() && !(bulletin[i] >= 'A' && bulletin[i] <= 'z' && bulletin[i] != '[')) ++i;
    } else if (bulletin.compare(i, 2, "\r\n") == 0) {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += bulletin[i];
    }
  }
  return lines;
}

// Thirty subjects, without --top and under --top 30: the section shows 20
// and counts the 10 more; every line within 79 columns, every section
// within 25 lines, and an empty subject or name is a label.
TEST_F(BulletinRunTest, SectionsOfManyRowsFitOneScreen) {
  std::vector<MessageDraft> messages;
  // Texts of one length, so that none begins another and is counted with it.
  for (int i = 0; i < 30; ++i) {
    const std::string tag = {static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26)};
    messages.push_back({5, "", "Author " + tag, i == 0 ? "" : std::string(60, tag[0]) + tag, "", 0, "03-01-24"});
  }
  Use(messages);
  for (std::vector<const char*> args : std::vector<std::vector<const char*>>{
           {"--format", "ansi", "5", "r.out"}, {"--format", "ansi", "--top", "30", "5", "r.out"}}) {
    SCOPED_TRACE(args.size());
    ASSERT_EQ(0, Run(args));
    const std::vector<std::string> lines = ShownLines(fake.files["r.out"]);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(" Top ", 0) == 0) starts.push_back(i);
    ASSERT_EQ(3u, starts.size());
    starts.push_back(lines.size());
    for (size_t s = 0; s < 3; ++s) EXPECT_LE(starts[s + 1] - starts[s], 25u) << lines[starts[s]];
    EXPECT_EQ("       ... and 10 more", lines[starts[0] + 21]);
    EXPECT_EQ("       Total: 30 messages", lines[starts[0] + 22]);
    EXPECT_EQ("       ... and 10 more", lines[starts[1] + 21]);
    EXPECT_NE(std::string::npos, fake.files["r.out"].find("\x1b[0;1;30;40m(no subject)"));
    EXPECT_EQ("   1. (no name)", lines[starts[2] + 1].substr(0, 15));
  }
}

}  // namespace
