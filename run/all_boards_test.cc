// --all, --base, --quiet, --names and --areas, the warning for a board
// without headers and the MSGIDX deleted rule, run on the fake platform.
#include "run/all_boards.h"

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
#include "stats/workers.h"
#include "tests/console_texts.h"
#include "tests/run_quorix.h"

namespace {

const std::string kNoBase =
    "Error opening QBBS Files:    MSGHDR.BBS    MSGIDX.BBS   MSGINFO.BBS  MSGTOIDX.BBS    MSGTXT.BBS ";

class AllBoardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Boards 1, 2 and 5; board 5's one header is marked deleted.
    std::vector<MessageDraft> messages(4);
    messages[0] = {1, "All", "Ann", "Hello", "", 0, "01-05-94"};
    messages[1] = {1, "Ann", "Bob", "Re: Hello", "", 0, "02-10-94"};
    messages[2] = {2, "Cy", "Dee", "Deals", "", 0, "03-01-94"};
    messages[3] = {5, "All", "Eve", "Tips", "", kDeletedAttribute, "01-05-94"};
    Use(BuildBase(messages), "");
    fake.clockValue = 1000;
  }
  void TearDown() override { CloseMessageBase(); }

  void Use(const BaseFiles& base, const std::string& folder) {
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[folder + kBaseFileNames[i]] = base.bytes[i];
  }

  int Run(std::vector<const char*> args) {
    CloseMessageBase();
    fake.console.clear();
    fake.errorStream.clear();
    return RunQuorix(std::move(args));
  }

  // The files whose names begin with `prefix`.
  std::vector<std::string> FilesIn(const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : fake.files)
      if (name.starts_with(prefix)) names.push_back(name);
    return names;
  }

  FakePlatform fake;
};

TEST_F(AllBoardsTest, OneFilePerBoardWithHeadersAndAnIndexOfThem) {
  fake.files["names.txt"] = "1 General\n; a comment\n\n5   Tips and tricks  \nbogus\n# board 2 has none\n";
  EXPECT_EQ(0, Run({"--names", "names.txt", "--format", "csv", "--all", "out"}));
  EXPECT_TRUE(fake.console.starts_with("Warning - names.txt line 5: no board number\n" + kBanner +
                                       "Searching for Statistics on every board\n\n"));
  EXPECT_NE(std::string::npos, fake.console.find("4 Messages Read in 0 seconds.\n"));
  EXPECT_TRUE(fake.console.ends_with("\nDone.\n\n * Total Run Time = 0 seconds! *\n\n"));
  EXPECT_EQ((std::vector<std::string>{"out/board-001.csv", "out/board-002.csv", "out/board-005.csv", "out/index.csv"}),
            FilesIn("out/"));
  EXPECT_EQ(
      "board,name,headers,deleted,first,last,file\n"
      "1,General,2,0,1994-01-05,1994-02-10,board-001.csv\n"
      "2,,1,0,1994-03-01,1994-03-01,board-002.csv\n"
      "5,Tips and tricks,1,1,1994-01-05,1994-01-05,board-005.csv\n",
      fake.files["out/index.csv"]);
  EXPECT_EQ("board,section,text,count\n2,subjects,Deals,1\n2,authors,Dee,1\n2,recipients,Cy,1\n",
            fake.files["out/board-002.csv"]);
  EXPECT_EQ("board,section,text,count\n5,subjects,Tips,1\n5,authors,Eve,1\n5,recipients,All,1\n",
            fake.files["out/board-005.csv"]);
}

// Each board's file of --all is the report a single run of that board
// writes with the same options, byte for byte.
TEST_F(AllBoardsTest, EachBoardsFileIsItsSingleRunsReport) {
  std::vector<MessageDraft> messages = {
      {1, "All", "Ann", "Hello", "Hi all\r--- Editor 1.2\r * Origin: Home (2:280/1)\r", 0, "01-05-94"},
      {2, "Ann", "Bob", "Re: Hello", "> Hi all\rHello Ann\r", 0, "02-10-94"},
      {1, "Bob", "Ann", "Re: Re: Hello", "Yes", 0, "02-11-94"},
      {2, "Cy", "Dee", "Deals", "", kDeletedAttribute, "03-01-94"},
      {1, "All", "Eve", "Tips", "", 0, "01-05-93"},
  };
  Use(BuildBase(messages), "");
  const std::vector<std::vector<const char*>> optionSets = {
      {},
      {"--text"},
      {"--strip-re", "--top", "1", "--skip-deleted"},
      {"--since", "1994-01-01", "--format", "json", "--text"},
      {"--format", "csv", "--text"},
      {"--utf8", "--until", "1994-02-10"},
      {"--format", "ansi", "--title", "Tips"},
      {"--format", "avatar", "--top", "1"},
      {"--ansi-plain"},
      {"--stats", "--format", "csv"},
      {"--activity", "--pairs", "--top", "2"},
      {"--percent", "--format", "html"},
  };
  for (const std::vector<const char*>& options : optionSets) {
    std::string shown;
    for (const char* option : options) shown += std::string(option) + " ";
    SCOPED_TRACE(shown);
    const auto has = [&](const char* word) { return shown.find(word) != std::string::npos; };
    const std::string extension = has("json")     ? "json"
                                  : has("csv")    ? "csv"
                                  : has("html")   ? "html"
                                  : has("avatar") ? "avt"
                                  : has("ansi")   ? "ans"
                                                  : "txt";
    std::vector<const char*> all = options;
    all.insert(all.end(), {"--all", "out"});
    ASSERT_EQ(0, Run(all)) << fake.console;
    for (const char* board : {"1", "2"}) {
      std::vector<const char*> single = options;
      single.insert(single.end(), {board, "r"});
      ASSERT_EQ(0, Run(single)) << fake.console;
      std::string expected = fake.files["r"];
      if (extension == "html") {  // the page adds its way back to the index
        const size_t end = expected.find("</header>");
        ASSERT_NE(std::string::npos, end);
        expected.insert(end, "<p class=\"index\"><a href=\"index.html\">Every board</a></p>\n");
      }
      EXPECT_EQ(expected, fake.files[std::string("out/board-00") + board + "." + extension]) << board;
    }
    // The bulletins' index is the text overview.
    EXPECT_NE(std::string::npos, fake.files["out/index." + extension].find("board-002." + extension));
  }
}

// A base of many headers, whose boards are counted on workers: each board's
// file is still its single run's report, whether the system gives threads
// or none; and memory that runs out stops the run as a single board's
// would, with no index, and with what was finished whole.
TEST_F(AllBoardsTest, ABaseOfManyHeadersCountsEachBoardAsItsSingleRun) {
  std::vector<MessageDraft> messages;
  for (size_t i = 0; i < kParallelFrom + 900; ++i) {
    const int board = i % 5 == 0 ? 9 : i % 3 == 0 ? 4 : 1;
    const std::string topic = "Topic " + std::to_string(i * 7919 % 701);
    messages.push_back({board, i % 4 ? "Caller " + std::to_string(i % 43) : "All",
                        "Caller " + std::to_string(i * 13 % 59), i % 4 ? "Re: " + topic : topic, "", 0, "04-01-94"});
  }
  Use(BuildBase(messages), "");
  for (const std::vector<const char*>& options : {std::vector<const char*>{}, {"--strip-re", "--format", "csv"}}) {
    const std::string extension = options.empty() ? "txt" : "csv";
    std::map<std::string, std::string> single;
    for (const char* board : {"1", "4", "9"}) {
      std::vector<const char*> args = options;
      args.insert(args.end(), {board, "r"});
      ASSERT_EQ(0, Run(args)) << fake.console;
      single[board] = fake.files["r"];
    }
    std::vector<const char*> all = options;
    all.insert(all.end(), {"--all", "out"});
    for (int64_t refuse : {0, 1}) {
      SCOPED_TRACE(std::to_string(refuse) + " " + extension);
      RefuseThreadsFrom(refuse);
      ASSERT_EQ(0, Run(all)) << fake.console;
      RefuseThreadsFrom(0);
      for (const char* board : {"1", "4", "9"})
        EXPECT_EQ(single[board], fake.files[std::string("out/board-00") + board + "." + extension]) << board;
    }
  }
  for (const std::string& name : FilesIn("out/"))
    if (name.ends_with(".csv")) fake.files.erase(name);
  fake.workspaceAllocations = 0;
  ASSERT_EQ(0, Run({"--all", "out"}));
  const std::map<std::string, std::string> complete(fake.files.begin(), fake.files.end());
  const int64_t workSteps = fake.workspaceAllocations;
  int stopped = 0;
  for (int64_t k = 1; k <= workSteps; k += workSteps / 40 + 1) {
    SCOPED_TRACE("workspace step " + std::to_string(k));
    for (const char* name : {"out/board-001.txt", "out/board-004.txt", "out/board-009.txt", "out/index.txt"})
      fake.files[name] = "last night's";
    fake.workspaceAllocations = 0;
    fake.failWorkspaceFrom = k;
    const int status = Run({"--all", "out"});
    fake.failWorkspaceFrom = 0;
    if (status == 0) continue;
    ++stopped;
    EXPECT_EQ(2, status);
    EXPECT_NE(std::string::npos, fake.console.find("Error - Out of Memory")) << fake.console;
    EXPECT_EQ("last night's", fake.files["out/index.txt"]);
    for (const char* name : {"out/board-001.txt", "out/board-004.txt", "out/board-009.txt"})
      EXPECT_TRUE(fake.files[name] == "last night's" || fake.files[name] == complete.at(name)) << name;
    EXPECT_EQ(4u, FilesIn("out/").size());  // no partial file left
  }
  EXPECT_GT(stopped, 0);
}

// Under --activity the index names each board's busiest weekday and hour,
// the first of equals in the week from Monday: 1994-01-05 is a Wednesday,
// 1994-02-10 a Thursday, 1994-03-01 a Tuesday; every header at 12:00.
TEST_F(AllBoardsTest, TheIndexNamesEachBoardsBusiestDayAndHour) {
  EXPECT_EQ(0, Run({"--activity", "--format", "csv", "--all", "out"}));
  EXPECT_EQ(
      "board,name,headers,deleted,first,last,file,busiest_weekday,busiest_hour\n"
      "1,,2,0,1994-01-05,1994-02-10,board-001.csv,Wednesday,12\n"
      "2,,1,0,1994-03-01,1994-03-01,board-002.csv,Tuesday,12\n"
      "5,,1,1,1994-01-05,1994-01-05,board-005.csv,Wednesday,12\n",
      fake.files["out/index.csv"]);
  EXPECT_EQ(0, Run({"--activity", "--all", "out"}));
  EXPECT_NE(std::string::npos,
            fake.files["out/index.txt"].find("\r\n         board-002.txt  busiest Tuesday, 12:00 to 12:59\r\n"));
  EXPECT_EQ(0, Run({"--activity", "--format", "json", "--all", "out"}));
  const nlohmann::json index = nlohmann::json::parse(fake.files["out/index.json"]);
  EXPECT_EQ("Tuesday", index["boards"][1]["busiest_weekday"]);
  EXPECT_EQ(12, index["boards"][1]["busiest_hour"]);
  // Without --activity the index has no such column.
  EXPECT_EQ(0, Run({"--format", "csv", "--all", "out"}));
  EXPECT_EQ(std::string::npos, fake.files["out/index.csv"].find("busiest"));
}

TEST_F(AllBoardsTest, TheAreasFileNamesTheHudsonAreasOnly) {
  fake.files["AREAS.BBS"] =
      "My BBS, the origin line\r\n"
      "; a comment\r\n"
      "1 GENERAL 1:234/5\r\n"
      "C:\\MSGS\\NETMAIL NETMAIL 1:234/5\r\n"
      "P PASSTHRU 1:234/6\r\n"
      "5 TIPS\r\n"
      "300 TOOBIG\r\n";
  EXPECT_EQ(0, Run({"--areas", "AREAS.BBS", "--format", "json", "--all", "out"}));
  EXPECT_TRUE(fake.console.starts_with("Warning - AREAS.BBS line 7: board number not 1 to 255\n" + kBanner));
  const nlohmann::json index = nlohmann::json::parse(fake.files["out/index.json"]);
  ASSERT_EQ(3u, index["boards"].size());
  const char* names[] = {"GENERAL", nullptr, "TIPS"};
  const char* files[] = {"board-001.json", "board-002.json", "board-005.json"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(names[i] ? nlohmann::json(names[i]) : nlohmann::json(nullptr), index["boards"][i]["name"]);
    EXPECT_EQ(files[i], index["boards"][i]["file"]);
  }
  EXPECT_EQ("TIPS", nlohmann::json::parse(fake.files["out/board-005.json"])["name"]);
  // The name typed after a board number wins over the file's.
  EXPECT_EQ(0, Run({"--areas", "AREAS.BBS", "--format", "json", "5", "r.json", "Tip Top"}));
  EXPECT_EQ("Tip Top", nlohmann::json::parse(fake.files["r.json"])["name"]);
  EXPECT_EQ(0, Run({"--areas", "AREAS.BBS", "-q", "--format", "json", "5", "r.json"}));
  EXPECT_EQ("TIPS", nlohmann::json::parse(fake.files["r.json"])["name"]);
  // Where the names, the base and the reports lie, and --quiet, are not
  // options of the report.
  EXPECT_EQ(nlohmann::json::array({"--format json"}), index["options"]);
  EXPECT_EQ(nlohmann::json::array({"--format json"}), nlohmann::json::parse(fake.files["r.json"])["options"]);
}

TEST_F(AllBoardsTest, TheHtmlIndexLinksEveryPageAndEachPageLinksBack) {
  EXPECT_EQ(0, Run({"--format", "html", "--all", "web/"}));
  const std::string& index = fake.files["web/index.html"];
  size_t links = 0;
  for (size_t at = 0; (at = index.find("<a href=", at)) != std::string::npos; ++at) ++links;
  EXPECT_EQ(3u, links);
  for (const char* page : {"board-001.html", "board-002.html", "board-005.html"}) {
    SCOPED_TRACE(page);
    EXPECT_NE(std::string::npos, index.find(std::string("<a href=\"") + page + "\">" + page + "</a>"));
    EXPECT_NE(std::string::npos, fake.files[std::string("web/") + page].find("<a href=\"index.html\">"));
  }
}

TEST_F(AllBoardsTest, ABoardThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
  fake.uncreatable.insert("out/board-002.txt");
  fake.files["out/board-002.txt"] = "last night's";
  EXPECT_EQ(2, Run({"--all", "out"}));
  EXPECT_NE(std::string::npos,
            fake.console.find("Error - Could not create the report file out/board-002.txt: Permission denied\n"));
  EXPECT_EQ(std::string::npos, fake.console.find("Done."));
  EXPECT_EQ("last night's", fake.files["out/board-002.txt"]);
  for (const char* written : {"out/board-001.txt", "out/board-005.txt", "out/index.txt"})
    EXPECT_EQ(1u, fake.files.count(written)) << written;
  // Its row stays in the index, without a file.
  EXPECT_NE(std::string::npos, fake.files["out/index.txt"].find(
                                   "      2             1             0   1994-03-01   1994-03-01\r\n      5"));
}

// The boards' files are made durable together: all written, then put in
// place at once; one that cannot be put in place is named.
// A board written in place before it (a report the folder would not let be
// replaced) changes nothing of which one is named.
TEST_F(AllBoardsTest, TheBoardsAreCommittedTogetherAndAFailedOneIsNamed) {
  for (bool firstInPlace : {false, true}) {
    SCOPED_TRACE(firstInPlace ? "board 1 written in place" : "every board held");
    fake.heldCommits = 0;
    fake.inPlace.clear();
    if (firstInPlace) fake.inPlace.insert("out/board-001.txt");
    fake.unplaceable = {"out/board-005.txt"};
    EXPECT_EQ(2, Run({"--all", "out"}));
    EXPECT_EQ(1, fake.heldCommits);
    EXPECT_NE(std::string::npos,
              fake.console.find("Error - Could not write the report file out/board-005.txt: Permission denied\n"))
        << fake.console;
    EXPECT_EQ(std::string::npos, fake.console.find("board-002.txt")) << fake.console;
    EXPECT_NE(std::string::npos, fake.files["out/board-001.txt"].find("Hello"));
    EXPECT_EQ(std::string::npos, fake.files["out/index.txt"].find("board-005.txt"));
    EXPECT_NE(std::string::npos, fake.files["out/index.txt"].find("board-002.txt"));
  }
}

TEST_F(AllBoardsTest, AFolderThatCannotBeMadeIsAnError) {
  fake.files["out"] = "a file";
  EXPECT_EQ(2, Run({"--all", "out"}));
  EXPECT_EQ(kBanner + "Error - Could not create the folder out: Not a directory\n", fake.console);
  EXPECT_EQ(3, Run({"--all", "out", "5"}));
  EXPECT_EQ("quorix: --all cannot be used with a board number or a report file\n", fake.console);
  EXPECT_EQ(3, Run({"--all", "out", "--boards", "b.txt"}));
}

// Memory that runs out at any step: the single run's stop and status, no
// index, and each board's file either last night's or complete.
TEST_F(AllBoardsTest, OutOfMemoryStopsBeforeTheIndexAndKeepsWhatWasFinished) {
  ASSERT_EQ(0, Run({"--all", "out"}));
  const std::map<std::string, std::string> complete(fake.files.begin(), fake.files.end());
  const int64_t heapSteps = fake.allocations;
  const int64_t workSteps = fake.workspaceAllocations;
  ASSERT_GT(heapSteps, 9);  // three lists' nodes of three boards at least
  for (int heap = 0; heap < 2; ++heap) {
    for (int64_t k = 1; k <= (heap ? heapSteps : workSteps); ++k) {
      SCOPED_TRACE((heap ? "heap step " : "workspace step ") + std::to_string(k));
      for (const char* name : {"out/board-001.txt", "out/board-002.txt", "out/board-005.txt", "out/index.txt"})
        fake.files[name] = "last night's";
      fake.allocations = fake.workspaceAllocations = 0;
      (heap ? fake.failAllocationsFrom : fake.failWorkspaceFrom) = k;
      const int status = Run({"--all", "out"});
      fake.failAllocationsFrom = fake.failWorkspaceFrom = 0;
      if (status == 0) continue;  // a step a complete run need not take again
      EXPECT_EQ(2, status);
      EXPECT_NE(std::string::npos, fake.console.find("Error - Out of Memory")) << fake.console;
      EXPECT_EQ("last night's", fake.files["out/index.txt"]);
      for (const char* name : {"out/board-001.txt", "out/board-002.txt", "out/board-005.txt"})
        EXPECT_TRUE(fake.files[name] == "last night's" || fake.files[name] == complete.at(name)) << name;
      EXPECT_EQ(4u, FilesIn("out/").size());  // no partial file left
    }
  }
}

TEST_F(AllBoardsTest, TheBaseFromAnotherFolder) {
  for (const char* name : kBaseFileNames) {
    fake.files[std::string("bbs/") + name] = fake.files[name];
    fake.files.erase(name);
  }
  for (const char* folder : {"bbs", "bbs/"}) {
    SCOPED_TRACE(folder);
    fake.files.erase("r.txt");
    EXPECT_EQ(0, Run({"--base", folder, "2", "r.txt"}));
    EXPECT_EQ(1u, fake.files.count("r.txt"));
    EXPECT_EQ(0u, fake.files.count("bbs/r.txt"));
  }
  EXPECT_EQ(0, Run({"-b", "bbs", "--all", "out"}));
  EXPECT_EQ(1u, fake.files.count("out/board-002.txt"));
  EXPECT_EQ(1, Run({"--base", "nowhere", "2", "r.txt"}));
  EXPECT_EQ(kBanner + kNoBase, fake.console);
  // Without --base the current folder, which holds no base now.
  EXPECT_EQ(1, Run({"2", "r.txt"}));
  EXPECT_EQ(kBanner + kNoBase, fake.console);
}

// Under --quiet nothing reaches standard output; each error or warning is
// one line on standard error, and the status is the one without --quiet.
TEST_F(AllBoardsTest, AQuietRunTellsOnlyOfTrouble) {
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string line;  // the console's line of trouble, on stderr under --quiet
  };
  const Case cases[] = {
      {{"2", "r.txt"}, 0, ""},
      {{"--all", "out"}, 0, ""},
      {{"--boards", "b.txt"}, 0, ""},
      {{"0", "r.txt"}, 2, "Invalid Board Number!\n"},
      {{"--top", "5", "9", "r.txt"}, 0, "Warning - Board 9 has no headers\n"},
      {{"--since", "1994-06-01", "2", "r.txt"}, 0, "Warning - Board 2 has no headers posted from 1994-06-01\n"},
      {{"--boards", "--top", "3", "b.txt"}, 3, "quorix: --boards cannot be used with --top\n"},
      {{"--base", "nowhere", "2", "r.txt"}, 1, kNoBase + "\n"},
      {{"--names", "none.txt", "2", "r.txt"},
       3,
       "Error - Could not read the names file none.txt: No such file or directory\n"},
      {{"--names", "folder", "2", "r.txt"}, 3, "Error - Could not read the names file folder: Not a regular file\n"},
      {{"2", ""}, 2, "Error - Could not create the report file : No such file or directory\n"},
  };
  fake.directories.insert("folder");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<const char*> quiet = c.args;
    quiet.insert(quiet.begin(), "--quiet");
    EXPECT_EQ(c.status, Run(quiet));
    EXPECT_EQ("", fake.console);
    EXPECT_EQ(c.line, fake.errorStream);
    quiet[0] = "-q";
    EXPECT_EQ(c.status, Run(quiet));
    EXPECT_EQ(c.line, fake.errorStream);
    // Without it the same line on the console, and nothing on stderr.
    EXPECT_EQ(c.status, Run(c.args));
    EXPECT_EQ("", fake.errorStream);
    if (!c.line.empty()) {
      EXPECT_NE(std::string::npos, fake.console.find(c.line.substr(0, c.line.size() - 1)));
    }
  }
}

TEST_F(AllBoardsTest, TheWarningOnlyInARunWithAnOption) {
  EXPECT_EQ(0, Run({"9", "r.txt"}));
  EXPECT_EQ(std::string::npos, fake.console.find("Warning"));
  EXPECT_EQ(0, Run({"--top", "5", "9", "r.txt"}));
  EXPECT_NE(std::string::npos, fake.console.find("4 Messages Read in 0 seconds.\nWarning - Board 9 has no headers\n"));
  EXPECT_EQ(0, Run({"--until", "1994-01-31", "2", "r.txt"}));
  EXPECT_NE(std::string::npos, fake.console.find("Warning - Board 2 has no headers posted until 1994-01-31\n"));
  EXPECT_EQ(0, Run({"--until", "1994-03-01", "2", "r.txt"}));
  EXPECT_EQ(std::string::npos, fake.console.find("Warning"));
}

TEST_F(AllBoardsTest, AnEmptyReportPathIsRefusedBeforeTheScan) {
  EXPECT_EQ(2, Run({"2", ""}));
  EXPECT_EQ(kBanner + "Error - Could not create the report file : No such file or directory\n", fake.console);
}

// A MSGIDX number 0xFFFF marks the header of the same record deleted, as far
// as MSGIDX.BBS reaches; a run without options still counts it.
TEST_F(AllBoardsTest, AHeaderDeletedInMsgidxCountsAsDeleted) {
  std::string& index = fake.files["MSGIDX.BBS"];
  index[2 * kIndexRecordSize] = '\xFF';
  index[2 * kIndexRecordSize + 1] = '\xFF';  // board 2's "Deals"
  EXPECT_EQ(0, Run({"--format", "csv", "--boards", "b.csv"}));
  EXPECT_EQ(
      "board,headers,deleted,first,last\n"
      "1,2,0,1994-01-05,1994-02-10\n"
      "2,1,1,1994-03-01,1994-03-01\n"
      "5,1,1,1994-01-05,1994-01-05\n",
      fake.files["b.csv"]);
  EXPECT_EQ(0, Run({"--skip-deleted", "--format", "csv", "2", "r.csv"}));
  EXPECT_EQ("board,section,text,count\n", fake.files["r.csv"]);
  EXPECT_EQ(0, Run({"--skip-deleted", "--format", "csv", "--all", "out"}));
  EXPECT_EQ((std::vector<std::string>{"out/board-001.csv", "out/index.csv"}), FilesIn("out/"));
  EXPECT_EQ(0, Run({"--format", "csv", "2", "r.csv"}));
  EXPECT_EQ("board,section,text,count\n2,subjects,Deals,1\n2,authors,Dee,1\n2,recipients,Cy,1\n", fake.files["r.csv"]);
  EXPECT_EQ(0, Run({"2", "r.txt"}));
  EXPECT_NE(std::string::npos, fake.files["r.txt"].find("Deals"));
  // A MSGIDX that ends before the header leaves it to its attribute.
  index.resize(2 * kIndexRecordSize);
  EXPECT_EQ(0, Run({"--format", "csv", "--boards", "b.csv"}));
  EXPECT_NE(std::string::npos, fake.files["b.csv"].find("\n2,1,0,"));
  EXPECT_NE(std::string::npos, fake.files["b.csv"].find("\n5,1,1,"));
}

}  // namespace
