// Runs with --activity, --pairs, --percent and --stats on a small base
// written here, on the in-memory platform. Every figure below is worked out
// by hand from the headers' dates, times and names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "run/run_sequence.h"
#include "stats/workers.h"
#include "tests/run_quorix.h"

namespace {

const std::string kRule = " ======================================================================\r\n";
const std::string kBar(1, '\xDB');

// Board 5's sixteen headers. Readable: 1999-12-31 (Friday) and 2000-01-01
// (Saturday) across the century edge, the leap day 2000-02-29 (Tuesday),
// 2000-03-05 (Sunday) and 2000-03-06 (Monday) at the week's edge, and seven
// on 2000-05-15 (Monday) with April empty between. Hours 00 and 23 at the
// day's edges. Four dates and three times cannot be read.
std::vector<MessageDraft> ActivityBase() {
  std::vector<MessageDraft> messages = {
      {5, "All", "Ann", "Year end", "", 0, "12-31-99", "23:59"},
      {5, "ALL", "ann", "New year", "", 0, "01-01-00", "00:00"},  // the pair of the first, in other case
      {5, "Ann", "Bob", "Leap day", "", 0, "02-29-00", "12:30"},
      {5, "All", "Al", "Sunday", "", 0, "03-05-00", "23:00"},  // "Al" is not "All"
      {5, "Bob", "Cy", "Monday", "", 0, "03-06-00", "00:15"},
      {5, "Ann", "Bob", "No leap", "", 0, "02-29-99", "25:61"},  // 1999 has no leap day
      {5, "All", "Cy", "Bad", "", 0, "13-45-99", "ab:cd"},
      {5, "All", "Ann", "Short date", "", 0, "1-5-00", "07:00"},  // a length byte of 6
      {5, "Al", "Dee", "Zero", "", 0, "00-00-00", "7:00"},        // a length byte of 4
      {6, "x", "y", "Other board", "", 0, "05-15-00", "10:00"},
  };
  for (int i = 0; i < 7; ++i) messages.push_back({5, "All", "Eve", "May", "", 0, "05-15-00", "10:00"});
  return messages;
}

class ActivityRunTest : public ::testing::Test {
 public:
  void SetUp() override {
    const BaseFiles base = BuildBase(ActivityBase());
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
  }
  void TearDown() override { CloseMessageBase(); }

  int Run(std::vector<const char*> args) {
    fake.console.clear();
    fake.files.erase("r.txt");
    CloseMessageBase();
    return RunQuorix(std::move(args));
  }

  // The rows of the section titled `title`, between the rule under its
  // columns and the rule over its total.
  std::string Rows(const std::string& title) {
    const std::string& text = fake.files["r.txt"];
    size_t at = text.find(title + "\r\n");
    if (at == std::string::npos) return "<no section>";
    size_t start = text.find(kRule, at) + kRule.size();
    return text.substr(start, text.find(kRule, start) - start);
  }
  // The total line under the section titled `title`.
  std::string TotalLine(const std::string& title) {
    const std::string& text = fake.files["r.txt"];
    size_t start = text.find(kRule, text.find(kRule, text.find(title + "\r\n")) + 1) + kRule.size();
    return text.substr(start, text.find("\r\n", start) + 2 - start);
  }

  FakePlatform fake;
};

// "  Monday   " and the count in 10 columns, the share in 7 under --percent,
// then two blanks and the bar.
std::string ActivityRow(const std::string& label, const std::string& count, const std::string& share, int cells) {
  std::string row = "  " + label + std::string(9 - label.size(), ' ') + std::string(10 - count.size(), ' ') + count;
  if (!share.empty()) row += std::string(7 - share.size(), ' ') + share;
  if (cells > 0) row += "  " + std::string(cells, '\xDB');
  return row + "\r\n";
}

TEST_F(ActivityRunTest, WeekdaysHoursAndMonthsAddUpToTheMessages) {
  ASSERT_EQ(0, Run({"--activity", "5", "r.txt"}));
  // Monday 1 + 7 is the largest, 40 cells; 1 is 5 cells, unknown's 4 is 20.
  EXPECT_EQ(ActivityRow("Monday", "8", "", 40) + ActivityRow("Tuesday", "1", "", 5) +
                ActivityRow("Wednesday", "0", "", 0) + ActivityRow("Thursday", "0", "", 0) +
                ActivityRow("Friday", "1", "", 5) + ActivityRow("Saturday", "1", "", 5) +
                ActivityRow("Sunday", "1", "", 5) + ActivityRow("unknown", "4", "", 20),
            Rows("Messages by Weekday"));
  EXPECT_EQ("  Total Messages = 16\r\n", TotalLine("Messages by Weekday"));

  // 00: 2, 07: 1, 10: 7, 12: 1, 23: 2, unknown 3; 7 is 40 cells, 1 is 5.7 so 6.
  std::string hours;
  const std::map<int, std::pair<const char*, int>> busy = {
      {0, {"2", 11}}, {7, {"1", 6}}, {10, {"7", 40}}, {12, {"1", 6}}, {23, {"2", 11}}};
  for (int hour = 0; hour < 24; ++hour) {
    const std::string label = (hour < 10 ? "0" : "") + std::to_string(hour);
    auto it = busy.find(hour);
    hours += it == busy.end() ? ActivityRow(label, "0", "", 0)
                              : ActivityRow(label, it->second.first, "", it->second.second);
  }
  hours += ActivityRow("unknown", "3", "", 17);
  EXPECT_EQ(hours, Rows("Messages by Hour of the Day"));
  EXPECT_EQ("  Total Messages = 16\r\n", TotalLine("Messages by Hour of the Day"));

  // Every month from 1999-12 to 2000-05, April's empty one included.
  EXPECT_EQ(ActivityRow("1999-12", "1", "", 6) + ActivityRow("2000-01", "1", "", 6) +
                ActivityRow("2000-02", "1", "", 6) + ActivityRow("2000-03", "2", "", 11) +
                ActivityRow("2000-04", "0", "", 0) + ActivityRow("2000-05", "7", "", 40) +
                ActivityRow("unknown", "4", "", 23),
            Rows("Messages by Month"));
  EXPECT_EQ("  Total Messages = 16\r\n", TotalLine("Messages by Month"));
}

TEST_F(ActivityRunTest, GridShadesEachHourOfEachWeekdayByQuarters) {
  ASSERT_EQ(0, Run({"--activity", "5", "r.txt"}));
  // Monday 10:00 holds 7, the busiest; every other cell with a message holds
  // 1, up to a quarter of 7: 0xB0.
  auto day = [](const char* name, std::map<int, char> cells, int total) {
    std::string row = std::string("  ") + name + " ";
    for (int hour = 0; hour < 24; ++hour) row += cells.count(hour) ? cells[hour] : ' ';
    return row + "  " + std::to_string(total) + "\r\n";
  };
  EXPECT_EQ(day("Mon", {{0, '\xB0'}, {10, '\xDB'}}, 8) + day("Tue", {{12, '\xB0'}}, 1) + day("Wed", {}, 0) +
                day("Thu", {}, 0) + day("Fri", {{23, '\xB0'}}, 1) + day("Sat", {{0, '\xB0'}}, 1) +
                day("Sun", {{23, '\xB0'}}, 1) + "\r\n  Shades by quarter of the busiest hour (7): \xB0 \xB1 \xB2 \xDB" +
                ", blank for none\r\n",
            Rows("Messages by Weekday and Hour"));
  EXPECT_EQ("  Total Messages = 12\r\n", TotalLine("Messages by Weekday and Hour"));
}

// " " and the text, full stops to column 62, the count and the share.
std::string ShareRow(const std::string& text, int count, const std::string& share) {
  return " " + text + std::string(61 - text.size(), '.') + std::to_string(count) + std::string(7 - share.size(), ' ') +
         share + "\r\n";
}

TEST_F(ActivityRunTest, PairsKeyBothWholeNamesAndShowTheFirstSpelling) {
  ASSERT_EQ(0, Run({"--pairs", "5", "r.txt"}));
  auto row = [](const std::string& text, int count) {
    return " " + text + std::string(68 - text.size(), '.') + std::to_string(count) + "\r\n";
  };
  EXPECT_EQ(row("Eve -> All", 7) + row("Ann -> All", 3) + row("Bob -> Ann", 2) + row("Al -> All", 1) +
                row("Cy -> Bob", 1) + row("Cy -> All", 1) + row("Dee -> Al", 1),
            Rows("Statistics on Authors to Recipients"));
  EXPECT_EQ(" Total Pairs = 7\r\n", TotalLine("Statistics on Authors to Recipients"));

  ASSERT_EQ(0, Run({"--pairs", "--top", "2", "5", "r.txt"}));
  EXPECT_EQ(row("Eve -> All", 7) + row("Ann -> All", 3) + "  5 more rows left out by --top\r\n",
            Rows("Statistics on Authors to Recipients"));
}

TEST_F(ActivityRunTest, PercentGivesEveryRowItsShareRoundedHalfUp) {
  ASSERT_EQ(0, Run({"--stats", "--top", "3", "5", "r.txt"}));
  // 7 of 16 is 43.75%, 3 of 16 18.75%, 2 of 16 12.5%, 1 of 16 6.25%.
  EXPECT_EQ(ShareRow("Eve -> All", 7, "43.8%") + ShareRow("Ann -> All", 3, "18.8%") +
                ShareRow("Bob -> Ann", 2, "12.5%") + "  4 more rows left out by --top\r\n",
            Rows("Statistics on Authors to Recipients"));
  // Equal counts in the list's order, A to Z.
  EXPECT_EQ(ShareRow("May", 7, "43.8%") + ShareRow("Bad", 1, "6.3%") + ShareRow("Leap day", 1, "6.3%") +
                "  7 more rows left out by --top\r\n",
            Rows("Statistics on Subjects Written"));
  EXPECT_EQ("  Total Messages = 16, Rows = 10\r\n", TotalLine("Statistics on Subjects Written"));
  // The classic sections' prefix rule takes "ALL" and "Al" into "All": 13 of
  // 16 is 81.25%.
  EXPECT_EQ(ShareRow("All", 13, "81.3%") + ShareRow("Ann", 2, "12.5%") + ShareRow("Bob", 1, "6.3%"),
            Rows("Statistics on Authors Written To"));
  EXPECT_EQ(ActivityRow("Monday", "8", "50.0%", 40), Rows("Messages by Weekday").substr(0, 72));
}

TEST_F(ActivityRunTest, ClassicSectionsKeepEveryByteWithoutPercent) {
  ASSERT_EQ(0, Run({"5", "r.txt"}));
  const std::string classic = fake.files["r.txt"];
  ASSERT_EQ(0, Run({"--activity", "--pairs", "5", "r.txt"}));
  const std::string& report = fake.files["r.txt"];
  const size_t trailer = classic.rfind(kRule, classic.rfind(kRule) - 1);  // the closing block's first rule
  const size_t pages = report.find("\f\r\n\r\n" + kRule, trailer);
  ASSERT_NE(std::string::npos, pages);
  EXPECT_EQ(classic.substr(0, trailer), report.substr(0, trailer));
  EXPECT_EQ(classic.substr(trailer), report.substr(report.size() - (classic.size() - trailer)));

  // A page without the options holds neither the share and chart rules nor
  // the charts.
  ASSERT_EQ(0, Run({"--format", "html", "5", "r.txt"}));
  EXPECT_EQ(std::string::npos, fake.files["r.txt"].find("sharebar"));
  EXPECT_EQ(std::string::npos, fake.files["r.txt"].find("svg"));
}

// Enough headers for the figures to be gathered on a worker of their own,
// and the same figures with no thread to be had. Header i is from "A<i % 3>"
// to "B<i % 2>": six pairs, i % 6 naming each, and 5000 = 6 * 833 + 2, so
// the first two have 834 headers (16.68%) and the others 833 (16.66%).
TEST_F(ActivityRunTest, ManyHeadersGiveTheSameFiguresWithAWorkerAndWithout) {
  // 65 bytes of code page 437, cut to 60 beside a share.
  const std::string longSubject = "Zo\x89 " + std::string(61, 's');
  std::vector<MessageDraft> messages;
  for (int i = 0; i < 5000; ++i)
    messages.push_back({7, "B" + std::to_string(i % 2), "A" + std::to_string(i % 3), i % 2 ? "Short" : longSubject, "",
                        0, "05-15-00", "10:00"});
  const BaseFiles base = BuildBase(messages);
  std::string reports[2];
  for (int refused : {0, 1}) {
    SCOPED_TRACE(refused ? "no thread" : "threads");
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
    RefuseThreadsFrom(refused);
    const int status = Run({"--stats", "--utf8", "--top", "3", "7", "r.txt"});
    RefuseThreadsFrom(0);
    ASSERT_EQ(0, status) << fake.console;
    reports[refused] = fake.files["r.txt"];
  }
  EXPECT_EQ(reports[0], reports[1]);
  const std::string& report = reports[0];
  const std::string rule = " ======================================================================\n";
  auto rows = [&](const std::string& title) {
    const size_t start = report.find(rule, report.find(title + "\n")) + rule.size();
    return report.substr(start, report.find(rule, start) - start);
  };
  auto row = [](const std::string& text, size_t width, const std::string& figures) {
    return " " + text + std::string(width - text.size(), '.') + figures + "\n";
  };
  EXPECT_EQ(row("A0 -> B0", 61, "834  16.7%") + row("A1 -> B1", 61, "834  16.7%") + row("A2 -> B0", 61, "833  16.7%") +
                "  3 more rows left out by --top\n",
            rows("Statistics on Authors to Recipients"));
  EXPECT_NE(std::string::npos, report.find(" Total Pairs = 6\n"));
  // The subject is cut in code page 437, then written in UTF-8.
  EXPECT_EQ(row("Short", 61, "2500  50.0%") + " Zo\xC3\xAB " + std::string(56, 's') + ".2500  50.0%\n",
            rows("Statistics on Subjects Written"));
  EXPECT_EQ(row("A0", 61, "1667  33.3%") + row("A1", 61, "1667  33.3%") + row("A2", 61, "1666  33.3%"),
            rows("Statistics on Authors"));
  std::string bar;
  for (int cell = 0; cell < 40; ++cell) bar += "\xE2\x96\x88";  // U+2588
  const std::string weekdays = rows("Messages by Weekday");
  EXPECT_EQ("  Monday         5000 100.0%  " + bar + "\n", weekdays.substr(0, weekdays.find('\n') + 1));
}

// Names first seen late in a board of many headers, in other spellings
// later: each pair in the spelling of its first header, whether its names
// were new then or not, with a worker and without. Of 5000 headers from "X"
// to "Y", header 2100 is from "NEW" and 2101 from "new"; 4200 is from "New"
// to "Zed", 4201 from "X" to "ZED" and 4202 from "x" to "zed".
TEST_F(ActivityRunTest, PairsOfNamesSeenLateShowTheSpellingOfTheirFirstHeader) {
  std::vector<MessageDraft> messages(5000, {7, "Y", "X", "Subject", "", 0, "05-15-00", "10:00"});
  messages[2100].fromName = "NEW";
  messages[2101].fromName = "new";
  messages[4200].fromName = "New";
  messages[4200].toName = "Zed";
  messages[4201].toName = "ZED";
  messages[4202].fromName = "x";
  messages[4202].toName = "zed";
  const BaseFiles base = BuildBase(messages);
  auto row = [](const std::string& text, int count) {
    return " " + text + std::string(68 - text.size(), '.') + std::to_string(count) + "\r\n";
  };
  for (int refused : {0, 1}) {
    SCOPED_TRACE(refused ? "no thread" : "threads");
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
    RefuseThreadsFrom(refused);
    const int status = Run({"--pairs", "7", "r.txt"});
    RefuseThreadsFrom(0);
    ASSERT_EQ(0, status) << fake.console;
    EXPECT_EQ(row("X -> Y", 4995) + row("NEW -> Y", 2) + row("X -> ZED", 2) + row("New -> Zed", 1),
              Rows("Statistics on Authors to Recipients"));
    EXPECT_EQ(" Total Pairs = 4\r\n", TotalLine("Statistics on Authors to Recipients"));
  }
}

TEST_F(ActivityRunTest, UnreadableDatesAndTimesOfAnyKindAreUnknown) {
  ASSERT_EQ(0, Run({"--activity", "--format", "json", "5", "r.txt"}));
  nlohmann::json json = nlohmann::json::parse(fake.files["r.txt"]);
  EXPECT_EQ(4u, json["activity"]["unknown_date"].get<uint64_t>());
  EXPECT_EQ(3u, json["activity"]["unknown_time"].get<uint64_t>());
}

// The scan counts a date's headers by hour in a place it keys by the
// date's digits; 2000-01-01 (Saturday), 2011-01-05 (Wednesday) and the
// unreadable "00-32-00" share one, and take turns in it. Header i is on the
// date i % 3 and at the time i % 4: "00:00", "23:59", "ab:cd" or "12:61".
TEST_F(ActivityRunTest, DatesSharingAPlaceAreCountedEachAsItself) {
  const char* dates[3] = {"01-01-00", "01-05-11", "00-32-00"};
  const char* times[4] = {"00:00", "23:59", "ab:cd", "12:61"};
  std::vector<MessageDraft> messages;
  for (int i = 0; i < 12; ++i) messages.push_back({5, "All", "Ann", "Turns", "", 0, dates[i % 3], times[i % 4]});
  const BaseFiles base = BuildBase(messages);
  for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
  ASSERT_EQ(0, Run({"--activity", "--format", "json", "5", "r.txt"}));
  const nlohmann::json activity = nlohmann::json::parse(fake.files["r.txt"])["activity"];
  EXPECT_EQ((std::vector<uint64_t>{0, 0, 4, 0, 0, 4, 0}), activity["weekday"].get<std::vector<uint64_t>>());
  std::vector<uint64_t> hour(24, 0);
  hour[0] = 3, hour[23] = 3;
  EXPECT_EQ(hour, activity["hour"].get<std::vector<uint64_t>>());
  EXPECT_EQ(4u, activity["unknown_date"].get<uint64_t>());
  EXPECT_EQ(6u, activity["unknown_time"].get<uint64_t>());
  // Saturday: headers 0 (00:00) and 9 (23:59); Wednesday: 1 (23:59) and 4 (00:00).
  EXPECT_EQ(1u, activity["grid"][5][0].get<uint64_t>());
  EXPECT_EQ(1u, activity["grid"][5][23].get<uint64_t>());
  EXPECT_EQ(1u, activity["grid"][2][0].get<uint64_t>());
  EXPECT_EQ(1u, activity["grid"][2][23].get<uint64_t>());
  // Every month from 2000-01 to 2011-01.
  ASSERT_EQ(133u, activity["month"].size());
  EXPECT_EQ(nlohmann::json({{"month", "2000-01"}, {"count", 4}}), activity["month"][0]);
  EXPECT_EQ(nlohmann::json({{"month", "2011-01"}, {"count", 4}}), activity["month"][132]);
  uint64_t months = 0;
  for (const nlohmann::json& month : activity["month"]) months += month["count"].get<uint64_t>();
  EXPECT_EQ(8u, months);
}

// A small RFC 4180 reader for fields without line ends.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  size_t at = 0;
  while (at < text.size()) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (; at < text.size() && (quoted || text[at] != '\n'); ++at) {
      const char c = text[at];
      if (c == '"' && quoted && at + 1 < text.size() && text[at + 1] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        fields.emplace_back();
      } else {
        fields.back() += c;
      }
    }
    ++at;
    lines.push_back(fields);
  }
  return lines;
}

TEST_F(ActivityRunTest, CsvAndJsonHoldTheFiguresOfTheTextReport) {
  const std::vector<uint64_t> weekday = {8, 1, 0, 0, 1, 1, 1};
  std::vector<uint64_t> hour(24, 0);
  hour[0] = 2, hour[7] = 1, hour[10] = 7, hour[12] = 1, hour[23] = 2;
  const std::vector<std::pair<std::string, uint64_t>> months = {{"1999-12", 1}, {"2000-01", 1}, {"2000-02", 1},
                                                                {"2000-03", 2}, {"2000-04", 0}, {"2000-05", 7}};

  ASSERT_EQ(0, Run({"--stats", "--format", "json", "5", "r.txt"}));
  nlohmann::json json = nlohmann::json::parse(fake.files["r.txt"]);
  const nlohmann::json& activity = json["activity"];
  EXPECT_EQ(weekday, activity["weekday"].get<std::vector<uint64_t>>());
  EXPECT_EQ(hour, activity["hour"].get<std::vector<uint64_t>>());
  EXPECT_EQ(50.0, activity["weekday_share"][0].get<double>());
  ASSERT_EQ(months.size(), activity["month"].size());
  for (size_t i = 0; i < months.size(); ++i) {
    EXPECT_EQ(months[i].first, activity["month"][i]["month"]);
    EXPECT_EQ(months[i].second, activity["month"][i]["count"]);
  }
  EXPECT_EQ(7u, activity["grid"][0][10].get<uint64_t>());
  EXPECT_EQ(1u, activity["grid"][6][23].get<uint64_t>());
  ASSERT_EQ(7u, json["pairs"].size());
  EXPECT_EQ(nlohmann::json({{"from", "Eve"}, {"to", "All"}, {"count", 7}, {"share", 43.8}}), json["pairs"][0]);
  EXPECT_EQ(nlohmann::json({{"from", "Al"}, {"to", "All"}, {"count", 1}, {"share", 6.3}}), json["pairs"][3]);
  EXPECT_EQ(43.8, json["subjects"][0]["share"].get<double>());

  ASSERT_EQ(0, Run({"--stats", "--format", "csv", "5", "r.txt"}));
  std::map<std::string, std::vector<std::vector<std::string>>> sections;
  const std::vector<std::vector<std::string>> csv = ReadCsv(fake.files["r.txt"]);
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ((std::vector<std::string>{"board", "section", "text", "count", "share"}), csv[0]);
  for (size_t i = 1; i < csv.size(); ++i) {
    EXPECT_EQ("5", csv[i][0]);  // the board first on every line
    sections[csv[i][1]].push_back({csv[i][2], csv[i][3], csv[i][4]});
  }
  ASSERT_EQ(8u, sections["weekday"].size());
  EXPECT_EQ((std::vector<std::string>{"Monday", "8", "50.0"}), sections["weekday"][0]);
  EXPECT_EQ((std::vector<std::string>{"unknown", "4", "25.0"}), sections["weekday"][7]);
  ASSERT_EQ(25u, sections["hour"].size());
  for (int h = 0; h < 24; ++h) EXPECT_EQ(std::to_string(hour[h]), sections["hour"][h][1]);
  EXPECT_EQ((std::vector<std::string>{"unknown", "3", "18.8"}), sections["hour"][24]);
  ASSERT_EQ(months.size() + 1, sections["month"].size());
  EXPECT_EQ((std::vector<std::string>{"2000-04", "0", "0.0"}), sections["month"][4]);
  ASSERT_EQ(168u, sections["grid"].size());
  EXPECT_EQ((std::vector<std::string>{"Monday 10", "7", "43.8"}), sections["grid"][10]);
  ASSERT_EQ(7u, sections["pairs"].size());
  EXPECT_EQ((std::vector<std::string>{"Ann -> All", "3", "18.8"}), sections["pairs"][1]);
  EXPECT_EQ((std::vector<std::string>{"May", "7", "43.8"}), sections["subjects"][0]);
}

TEST_F(ActivityRunTest, CsvWithTextStatisticsPutsTheShareLast) {
  ASSERT_EQ(0, Run({"--stats", "--text", "--format", "csv", "5", "r.txt"}));
  const std::vector<std::vector<std::string>> csv = ReadCsv(fake.files["r.txt"]);
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ((std::vector<std::string>{"board", "section", "text", "count", "version", "bytes", "quoted", "share"}),
            csv[0]);
  std::map<std::string, std::vector<std::string>> first;  // each section's first line
  for (const std::vector<std::string>& line : csv) {
    EXPECT_EQ(8u, line.size()) << line[1];
    first.try_emplace(line[1], line);
  }
  EXPECT_EQ((std::vector<std::string>{"5", "subjects", "May", "7", "", "", "", "43.8"}), first["subjects"]);
  EXPECT_EQ((std::vector<std::string>{"5", "weekday", "Monday", "8", "", "", "", "50.0"}), first["weekday"]);
  EXPECT_EQ((std::vector<std::string>{"5", "pairs", "Eve -> All", "7", "", "", "", "43.8"}), first["pairs"]);
  // The texts are empty: 16 messages of no bytes, and no share of their own.
  EXPECT_EQ((std::vector<std::string>{"5", "text_totals", "", "16", "", "0", "0", ""}), first["text_totals"]);
}

TEST_F(ActivityRunTest, OptionsOfThePeriodAndDeletedApplyToTheFigures) {
  ASSERT_EQ(0, Run({"--stats", "--since", "2000-03-01", "--format", "json", "5", "r.txt"}));
  nlohmann::json json = nlohmann::json::parse(fake.files["r.txt"]);
  // 2000-03-05, 2000-03-06 and the seven of 2000-05-15; no unknown date in a period.
  EXPECT_EQ((std::vector<uint64_t>{8, 0, 0, 0, 0, 0, 1}), json["activity"]["weekday"].get<std::vector<uint64_t>>());
  EXPECT_EQ(0u, json["activity"]["unknown_date"].get<uint64_t>());
  EXPECT_EQ(3u, json["activity"]["month"].size());
  EXPECT_EQ(77.8, json["pairs"][0]["share"].get<double>());  // 7 of 9
}

// The figures of the text report's activity and pairs sections, by
// section and row label: the count and, under --percent, the share.
using Figures = std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>>;

// The words of `line` between blanks.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

#ifdef _WIN32
// The browser checks run on the POSIX build, where Debian's Chromium is.
std::string FindChromium() { return {}; }
std::string DumpDom(const std::string&, const std::string&, std::string* failure) {
  *failure = "no browser on this system";
  return {};
}
#else
// Chromium as Debian installs it, else `chromium` on PATH; empty when there
// is none.
std::string FindChromium() {
  if (access("/usr/bin/chromium", X_OK) == 0) return "/usr/bin/chromium";
  if (std::system("command -v chromium >/dev/null 2>&1") == 0) return "chromium";
  return {};
}

// The DOM Chromium builds from `html`, loaded from a file in a folder of its
// own; `*failure` says why there is none.
std::string DumpDom(const std::string& chromium, const std::string& html, std::string* failure) {
  char pattern[] = "/tmp/quorix-activity-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    *failure = "mkdtemp failed";
    return {};
  }
  const std::filesystem::path dir = pattern;
  std::ofstream(dir / "report.html", std::ios::binary) << html;
  // --no-sandbox: Chromium refuses its sandbox as root; a busy machine can
  // be slow to start it.
  const std::string command = "timeout 240 " + chromium +
                              " --headless --no-sandbox --disable-gpu --disable-dev-shm-usage --no-first-run"
                              " --disable-extensions --disable-background-networking --user-data-dir='" +
                              (dir / "profile").string() + "' --dump-dom 'file://" + (dir / "report.html").string() +
                              "' >'" + (dir / "dom").string() + "' 2>'" + (dir / "log").string() + "'";
  const int status = std::system(command.c_str());
  std::ostringstream dom, log;
  dom << std::ifstream(dir / "dom", std::ios::binary).rdbuf();
  log << std::ifstream(dir / "log", std::ios::binary).rdbuf();
  if (status != 0) *failure = "Chromium failed (status " + std::to_string(status) + "): " + log.str();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return dom.str();
}
#endif

// The part of `dom` from `open` to the `close` after it; empty when absent.
std::string Between(const std::string& dom, const std::string& open, const std::string& close) {
  size_t start = dom.find(open);
  if (start == std::string::npos) return {};
  size_t end = dom.find(close, start + open.size());
  return end == std::string::npos ? std::string() : dom.substr(start, end + close.size() - start);
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A chart's figures as its description tells them: "Mon: 8, Tue: 1" as
// label to count.
std::map<std::string, std::string> ChartFigures(const std::string& dom, const std::string& id) {
  std::map<std::string, std::string> figures;
  std::string desc = Between(dom, "<desc id=\"" + id + "-desc\">", "</desc>");
  if (desc.empty()) return figures;
  desc = desc.substr(desc.find('>') + 1);
  desc.resize(desc.size() - std::string("</desc>").size());
  std::istringstream in(desc);
  for (std::string item; std::getline(in, item, ',');) {
    item = item.substr(item.find_first_not_of(' '));
    figures[item.substr(0, item.rfind(": "))] = item.substr(item.rfind(": ") + 2);
  }
  return figures;
}

TEST_F(ActivityRunTest, HtmlInChromiumHoldsTheFiguresOfTheTextReport) {
  const std::string chromium = FindChromium();
  if (chromium.empty())
    GTEST_SKIP() << "Chromium is not installed (apt-get install chromium): the page was not loaded in a browser";

  // The text report's figures, read from its rows.
  ASSERT_EQ(0, Run({"--stats", "5", "r.txt"}));
  std::map<std::string, std::string> weekday, hour, month;
  for (auto [title, into] : {std::pair{"Messages by Weekday", &weekday},
                             {"Messages by Hour of the Day", &hour},
                             {"Messages by Month", &month}}) {
    std::istringstream rows(Rows(title));
    for (std::string line; std::getline(rows, line);) {
      const std::vector<std::string> words = Words(line);
      ASSERT_LE(2u, words.size()) << line;
      if (words[0] != "unknown") (*into)[words[0]] = words[1];
    }
  }
  ASSERT_EQ(7u, weekday.size());
  ASSERT_EQ(24u, hour.size());
  ASSERT_EQ(6u, month.size());
  // Each pair's row: the text before the dot leader, the count and share.
  std::vector<std::vector<std::string>> pairs;
  std::istringstream pairRows(Rows("Statistics on Authors to Recipients"));
  for (std::string line; std::getline(pairRows, line);) {
    const size_t dots = line.find("..");
    const std::vector<std::string> figures = Words(line.substr(line.find_first_not_of('.', dots)));
    ASSERT_EQ(2u, figures.size()) << line;
    pairs.push_back({line.substr(1, dots - 1), figures[0], figures[1]});
  }
  ASSERT_EQ(7u, pairs.size());

  ASSERT_EQ(0, Run({"--stats", "--format", "html", "5", "r.txt"}));
  std::string failure;
  const std::string dom = DumpDom(chromium, fake.files["r.txt"], &failure);
  ASSERT_EQ("", failure);
  EXPECT_EQ(std::string::npos, dom.find("<script"));

  // Each chart is an image with its title, its figures in its description.
  const char* const days[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  std::map<std::string, std::string> chartDays;
  for (const auto& [label, count] : ChartFigures(dom, "weekdays-chart"))
    for (const char* day : days)
      if (std::string(day).rfind(label, 0) == 0) chartDays[day] = count;
  EXPECT_EQ(weekday, chartDays);
  EXPECT_EQ(hour, ChartFigures(dom, "hours-chart"));
  EXPECT_EQ(month, ChartFigures(dom, "months-chart"));
  for (const char* id : {"hours-chart", "weekdays-chart", "months-chart", "grid-chart"})
    EXPECT_NE(std::string::npos, dom.find("aria-labelledby=\"" + std::string(id) + "-title " + id + "-desc\"")) << id;
  EXPECT_NE(std::string::npos, dom.find("<title id=\"hours-chart-title\">Messages by hour of the day</title>"));

  // The hours' columns: 24, the busiest (10:00, 7) the full 150 high, 00:00
  // (2) 42, an empty hour none.
  const std::string hours = Between(dom, "<svg class=\"chart\" viewBox=\"0 0 480 180\"", "</svg>");
  EXPECT_EQ(24u, Occurrences(hours, "<rect "));
  EXPECT_NE(std::string::npos, hours.find("<rect x=\"202\" y=\"10\" width=\"16\" height=\"150\""));
  EXPECT_NE(std::string::npos, hours.find("<rect x=\"2\" y=\"118\" width=\"16\" height=\"42\""));
  EXPECT_NE(std::string::npos, hours.find("<rect x=\"22\" y=\"160\" width=\"16\" height=\"0\""));
  // The heat map: 168 cells; Monday 10:00 the darkest, the cells of one
  // message the lightest shade, the 156 empty ones blank.
  const std::string grid = Between(dom, "<section id=\"grid\">", "</section>");
  EXPECT_EQ(168u, Occurrences(grid, "<rect "));
  EXPECT_EQ(1u, Occurrences(grid, "data-level=\"4\""));
  EXPECT_EQ(5u, Occurrences(grid, "data-level=\"1\""));
  EXPECT_EQ(162u, Occurrences(grid, "data-level=\"0\""));
  EXPECT_EQ("Monday 10: 7", "Monday 10: " + ChartFigures(dom, "grid-chart")["Mon 10"]);

  // The pairs' table: the text report's rows, each with its share and a
  // share bar of that width.
  const std::string table = Between(Between(dom, "<section id=\"pairs\">", "</section>"), "<tbody>", "</tbody>");
  std::vector<std::vector<std::string>> htmlPairs;
  for (size_t at = table.find("<tr>"); at != std::string::npos; at = table.find("<tr>", at + 1)) {
    const std::string row = table.substr(at, table.find("</tr>", at) - at);
    auto cell = [&](const std::string& cls) {
      std::string content = Between(row, "<td class=\"" + cls + "\"", "</td>");
      content = content.substr(content.find('>') + 1);
      return content.substr(0, content.find('<'));
    };
    const std::string share = cell("share");
    EXPECT_NE(std::string::npos, row.find("<span class=\"sharebar\" style=\"width:" + share + "\">")) << row;
    std::string text = cell("text");  // "Eve -&gt; All" as the browser writes a text node
    if (size_t arrow = text.find("&gt;"); arrow != std::string::npos) text.replace(arrow, 4, ">");
    htmlPairs.push_back({text, cell("count"), share});
  }
  EXPECT_EQ(pairs, htmlPairs);
}

}  // namespace
