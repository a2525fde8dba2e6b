#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "run/failing_new.h"
#include "tests/console_texts.h"
#include "tests/run_quorix.h"

namespace {

TEST(ParseBoardNumber, ReadsAsAtolAndKeepsTheLowByte) {
  struct Case {
    const char* text;
    int board;
  };
  const Case cases[] = {{"5", 5},     {"0", 0},     {"256", 0}, {"512", 0}, {"abc", 0}, {"", 0},
                        {"257", 1},   {"-1", 255},  {" 7", 7},  {"\t7", 7}, {"+7", 7},  {"7abc", 7},
                        {"201", 201}, {"255", 255}, {"- 7", 0}, {"+-7", 0}, {"-256", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.board, ParseBoardNumber(c.text));
  }
  // Twenty-three nines: the value modulo 256, as a wide enough atol would keep it.
  unsigned mod = 0;
  for (int i = 0; i < 23; ++i) mod = (mod * 10 + 9) % 256;
  EXPECT_EQ(mod, ParseBoardNumber("99999999999999999999999"));
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A run for board 5 reads three headers and counts two. Its subjects "Hello" and "hello world"
    // fall into one row, which the row check and the allocation counts below rely on.
    std::vector<MessageDraft> messages(3);
    messages[0] = {5, "All", "Ann", "Hello", "", 0};
    messages[1] = {5, "Ann", "Bob", "hello world", "", 0};
    messages[2] = {6, "Bob", "Cy", "Other", "", 0};
    Use(BuildBase(messages));
    // The clock stands still, so a run takes 0 seconds unless a test sets clockSource.
    fake.clockValue = 1000;
  }
  // Covers runs that stopped with the base open. A completed run has closed it already, so
  // CloseMessageBase must bear a second call.
  void TearDown() override { CloseMessageBase(); }

  void Use(const BaseFiles& base) {
    for (int i = 0; i < kBaseFileCount; ++i) fake.files[kBaseFileNames[i]] = base.bytes[i];
  }

  int Run(std::vector<const char*> args) { return RunQuorix(std::move(args)); }

  FakePlatform fake;
};

TEST_F(RunTest, TooFewArgumentsPrintTheUsage) {
  EXPECT_EQ(3, Run({}));
  EXPECT_EQ(kUsage, fake.console);
  fake.console.clear();
  EXPECT_EQ(3, Run({"5"}));
  EXPECT_EQ(kUsage, fake.console);
}

TEST_F(RunTest, ARejectedBoardLeavesTheReportUntouched) {
  for (const char* board : {"0", "256", "512", "none"}) {
    SCOPED_TRACE(board);
    fake.console.clear();
    fake.files["report.txt"] = "keep me";
    EXPECT_EQ(2, Run({board, "report.txt"}));
    // Nothing but this line: the board is checked before the base is opened and the banner
    // printed.
    EXPECT_EQ("Invalid Board Number!\n", fake.console);
    EXPECT_EQ("keep me", fake.files["report.txt"]);
  }
}

TEST_F(RunTest, AMissingBaseFileStopsBeforeTheReportIsTouched) {
  fake.files.erase("MSGHDR.BBS");
  fake.files["report.txt"] = "keep me";
  EXPECT_EQ(1, Run({"5", "report.txt"}));
  EXPECT_EQ(kBanner + "Error opening QBBS Files:    MSGHDR.BBS ", fake.console);
  EXPECT_EQ("keep me", fake.files["report.txt"]);
}

TEST_F(RunTest, AReportThatCannotBeCreatedSaysWhy) {
  fake.uncreatable.insert("nodir/report.txt");
  EXPECT_EQ(2, Run({"5", "nodir/report.txt"}));
  EXPECT_EQ(kBanner + "Error - Could not create the report file nodir/report.txt: Permission denied\n", fake.console);
}

// However it is spelt, a report that is a file of the base, or would hide
// one under its name, is refused before anything is created.
TEST_F(RunTest, AReportThatIsAFileOfTheBaseIsRefused) {
  // A copy of all the files, so the comparison below also catches a new entry, such as one made
  // under "msghdr.bbs".
  const std::map<std::string, std::string> base(fake.files.begin(), fake.files.end());
  for (const char* name : {"MSGHDR.BBS", "msghdr.bbs", "MsgTxt.Bbs", "./MSGIDX.BBS", "MSGINFO.BBS"}) {
    SCOPED_TRACE(name);
    fake.console.clear();
    EXPECT_EQ(2, Run({"5", name}));
    EXPECT_EQ(kBanner + "Error - The report file " + name + " is a file of the message base\n", fake.console);
    EXPECT_EQ(base, fake.files);
    CloseMessageBase();
  }
  // A base kept under lower-case names: the upper-case name would hide it.
  fake.files.erase("MSGTOIDX.BBS");
  fake.files["msgtoidx.bbs"] = base.at("MSGTOIDX.BBS");
  fake.console.clear();
  EXPECT_EQ(2, Run({"5", "MSGTOIDX.BBS"}));
  EXPECT_EQ(0u, fake.files.count("MSGTOIDX.BBS"));
  // A longer name that merely begins with a base file's name is an ordinary report.
  EXPECT_EQ(0, Run({"5", "MSGTOIDX.BBS.txt"}));
}

TEST_F(RunTest, StandardStreamsAreClaimedFirst) {
  EXPECT_EQ(3, Run({}));
  EXPECT_EQ(1, fake.streamClaims);
  EXPECT_EQ(0, Run({"5", "r.txt"}));
  EXPECT_EQ(2, fake.streamClaims);
  // Each time before any file was opened: the five base files and the
  // report came after.
  EXPECT_EQ((std::vector<int>{0, 0}), fake.opensAtClaims);
  EXPECT_EQ(6, fake.fileOpens);
}

TEST_F(RunTest, AReadErrorEndsTheRunAndKeepsTheOldReport) {
  fake.files["r.txt"] = "last night's report";
  // The read fails in the scan, after CreateReport; the old text survives because the new file is
  // never committed.
  fake.failReadsAt = 0;
  EXPECT_EQ(1, Run({"5", "r.txt"}));
  EXPECT_EQ(kBanner + "Searching for Statistics on board 5\n\n" +
                "Error - Could not read MSGHDR.BBS: Input/output error\n",
            fake.console);
  EXPECT_EQ("last night's report", fake.files["r.txt"]);
}

// The report is in code page 437. A name typed as UTF-8 is converted from
// it; one that is not UTF-8 is taken as code page 437, as given; where the
// system hands over the command line as Unicode, the name is taken from it.
TEST_F(RunTest, TheBoardNameReachesTheReportInCodePage437) {
  struct Case {
    const char* name;
    const char* argument;
    std::u32string unicode;  // empty: the argument's bytes are all there is
    std::string shown;
  };
  // The UTF-8 pair C3 A9 becomes byte 82, while a lone 82 is not valid UTF-8 and passes through as
  // it is. In the last case the argument holds E9, but the Unicode text is used instead and gives
  // 82.
  const Case cases[] = {
      {"ASCII", "General Chat", U"", "General Chat"},
      {"UTF-8", "Caf\xC3\xA9 Talk", U"", "Caf\x82 Talk"},
      {"UTF-8 that code page 437 lacks", "\xE2\x82\xAC Sales", U"", "? Sales"},
      {"not UTF-8", "Caf\x82 Talk", U"", "Caf\x82 Talk"},
      {"Unicode command line", "Caf\xE9 Talk", U"Caf\u00E9 Talk \u00DF\u263A", "Caf\x82 Talk \xE1?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.unicodeArguments.clear();
    // Index 0 is the program name, so the board name is at 3: firstPositional is 1, and
    // RunStatistics adds 2.
    if (!c.unicode.empty()) fake.unicodeArguments = {{0, U"quorix"}, {1, U"5"}, {2, U"r.txt"}, {3, c.unicode}};
    EXPECT_EQ(0, Run({"5", "r.txt", c.argument}));
    EXPECT_NE(std::string::npos, fake.files["r.txt"].find("  Message Base '" + c.shown + "'\r\n\r\n"));
    CloseMessageBase();
  }
}

TEST_F(RunTest, ACompletedRunPrintsCountsAndTimes) {
  // Read at the scan's start, its end and the run's end: 1003 - 1000 = 3 seconds for the scan,
  // 1007 - 1000 = 7 for the run.
  int64_t clock[] = {1000, 1003, 1007};
  fake.clockSource = [&](int64_t i) { return clock[i < 2 ? i : 2]; };
  EXPECT_EQ(0, Run({"5", "report.txt", "General"}));
  EXPECT_EQ(kBanner + "Searching for Statistics on board 5\n\n" + "Working... | \r" +
                "3 Messages Read in 3 seconds.\n" + "\nDone.\n\n * Total Run Time = 7 seconds! *\n\n",
            fake.console);
  const std::string& report = fake.files["report.txt"];
  EXPECT_NE(std::string::npos, report.find("  Message Base 'General'\r\n"));
  EXPECT_NE(std::string::npos, report.find(" Hello" + std::string(63, '.') + "2\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 2\r\n"));
  EXPECT_EQ(std::string::npos, report.find("Other"));
}

TEST_F(RunTest, BoardNumbersAndNamesAsTyped) {
  struct Case {
    std::vector<const char*> args;
    const char* console;
    const char* boardLine;
  };
  // 261 keeps 261 - 256 = 5. A name counts only with exactly three arguments, so a fourth word
  // brings back the numbered heading, while an empty third one is still a name.
  const Case cases[] = {
      {{"261", "r.txt"}, "board 5\n", "  Message Base #5\r\n"},
      {{" 5", "r.txt", "Main"}, "board 5\n", "  Message Base 'Main'\r\n"},
      {{"+5", "r.txt", "Main", "Board"}, "board 5\n", "  Message Base #5\r\n"},
      {{"5x", "r.txt", ""}, "board 5\n", "  Message Base ''\r\n"},
      {{"-1", "r.txt"}, "board 255\n", "  Message Base #255\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boardLine);
    fake.console.clear();
    EXPECT_EQ(0, Run(c.args));
    EXPECT_NE(std::string::npos, fake.console.find(std::string("Searching for Statistics on ") + c.console));
    EXPECT_NE(std::string::npos, fake.files["r.txt"].find(c.boardLine));
    CloseMessageBase();
  }
}

TEST_F(RunTest, AnEmptyBoardGivesSectionsWithTotalsOfZero) {
  EXPECT_EQ(0, Run({"9", "r.txt"}));
  const std::string& report = fake.files["r.txt"];
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 0\r\n"));
  EXPECT_NE(std::string::npos, report.find(" Total Authors = 0\r\n"));
  EXPECT_NE(std::string::npos, report.find(" Total Recipients = 0\r\n"));
  EXPECT_NE(std::string::npos, fake.console.find("3 Messages Read in 0 seconds.\n\nDone."));
}

TEST_F(RunTest, AFailedReportWriteIsNoSuccess) {
  fake.files["r.txt"] = "last night's report";
  // The failure surfaces after the scan, when Close returns false; FinishReport then ends the run
  // before "Done." is printed.
  fake.failOutputWrites = true;
  EXPECT_EQ(2, Run({"5", "r.txt"}));
  EXPECT_EQ(kBanner + "Searching for Statistics on board 5\n\n" + "Working... | \r" +
                "3 Messages Read in 0 seconds.\n" + "Error - Could not write the report file r.txt\n",
            fake.console);
  EXPECT_EQ("last night's report", fake.files["r.txt"]);
}

TEST_F(RunTest, OutOfMemoryInTheListsKeepsTheOldReport) {
  fake.files["r.txt"] = "last night's report";
  fake.failAllocationsFrom = 2;  // StartTallies' author node
  EXPECT_EQ(2, Run({"5", "r.txt"}));
  EXPECT_EQ("last night's report", fake.files["r.txt"]);
  EXPECT_NE(std::string::npos, fake.console.find("Working... | \rError - Out of Memory at <14>"));
}

TEST_F(RunTest, OutOfMemoryInTheReportKeepsTheOldReport) {
  fake.files["r.txt"] = "last night's report";
  // The scan and the subjects section are finished by then, but the run stops before the report is
  // closed and committed.
  fake.failAllocationsFrom = 5 + 1 + 1;  // the authors' top, as below
  EXPECT_EQ(2, Run({"5", "r.txt"}));
  EXPECT_EQ("last night's report", fake.files["r.txt"]);
  EXPECT_NE(std::string::npos, fake.console.find("Error - Out of Memory at <20>"));
}

// A report written in place, as a device is, keeps what reached it.
TEST_F(RunTest, OutOfMemoryInAReportWrittenInPlaceKeepsTheFinishedSections) {
  fake.inPlace.insert("r.txt");
  // Board 5 has one distinct subject and two distinct authors and
  // recipients: five tally nodes, then one ranking node for the subjects;
  // the seventh allocation is the authors' top.
  fake.failAllocationsFrom = 5 + 1 + 1;
  EXPECT_EQ(2, Run({"5", "r.txt"}));
  const std::string& report = fake.files["r.txt"];
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 2\r\n"));
  EXPECT_TRUE(
      report.ends_with("  FROM:                                                          Total\r\n"
                       " ======================================================================\r\n"));
  EXPECT_NE(std::string::npos, fake.console.find("Error - Out of Memory at <20>"));
}

// Out of memory at every step of a run, in every format, on a board of few
// rows and one of many: each ends in the out-of-memory stop, status 2, with
// the old report as it was and no other file left.
class RunOutOfMemoryTest : public RunTest {
 protected:
  void SetUp() override {}

  // Board 5 of `rows` distinct subjects, authors and recipients.
  void UseRows(int rows) {
    std::vector<MessageDraft> messages;
    texts_.clear();
    for (int i = 0; i < rows; ++i) texts_.push_back("text " + std::to_string(i) + " & \"more\", <here>");
    for (int i = 0; i < rows; ++i) messages.push_back({5, texts_[i], texts_[(i + 1) % rows], texts_[i], "", 0});
    Use(BuildBase(messages));
    fake.files["r.txt"] = "last night's report";
    initial_ = fake.files;
  }

  // A run of `args` from the initial files, new armed to fail at call
  // `failNewAt` when it is not negative, from the clock's read that ends
  // the scan on (the report's writing and the run's end); the status.
  int FreshRun(std::vector<const char*> args, int64_t failNewAt = -1, int64_t armFromRead = 1) {
    CloseMessageBase();
    fake.files = initial_;
    fake.console.clear();
    fake.allocations = 0;
    fake.workspaceAllocations = 0;
    fake.clockReads = 0;
    args.insert(args.begin(), "quorix");
    FailingNew::calls = 0;
    FailingNew::failAt = failNewAt;
    fake.clockSource = [failNewAt, armFromRead](int64_t read) -> int64_t {
      if (read >= armFromRead && failNewAt >= 0) FailingNew::armed = true;
      return 1000;
    };
    int status;
    if (failNewAt > 0) FailingNew::BeginIgnoringLeaks();
    try {
      status = RunStatistics(static_cast<int>(args.size()), args.data());
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    FailingNew::armed = false;
    if (failNewAt > 0) FailingNew::EndIgnoringLeaks();
    fake.clockSource = nullptr;
    return status;
  }

  std::vector<std::string> texts_;
  std::map<std::string, std::string> initial_;
};

// The console's last line is the stop: a ranking's or a list's marker, or
// the place the run was in.
bool EndsInOutOfMemory(const std::string& console, bool* inTheWriting = nullptr) {
  const size_t at = console.rfind("Error - Out of Memory");
  if (at == std::string::npos) return false;
  const std::string stop = console.substr(at + 21);
  if (inTheWriting) *inTheWriting = stop == " while writing the report";
  if (stop.size() == 8 && stop.starts_with(" at <") && stop.ends_with(">")) return true;
  for (const char* place : {" while starting the run", " while counting the headers", " while writing the report",
                            " after writing the report"})
    if (stop == place) return true;
  return false;
}

TEST_F(RunOutOfMemoryTest, EveryHeapStepInEveryFormatStopsAndKeepsTheOldReport) {
  for (int rows : {2, 60}) {
    UseRows(rows);
    for (const char* format : {"text", "csv", "json", "html"}) {
      SCOPED_TRACE(std::string(format) + ", rows " + std::to_string(rows));
      const std::vector<const char*> args = {"--format", format, "--top", "40", "5", "r.txt"};
      fake.failAllocationsFrom = 0;
      ASSERT_EQ(0, FreshRun(args)) << fake.console;
      const int64_t steps = fake.allocations;
      ASSERT_GT(steps, 6 * rows - 1);  // the lists' nodes and the rankings' copies at least
      for (int64_t k = 1; k <= steps; ++k) {
        fake.failAllocationsFrom = k;
        EXPECT_EQ(2, FreshRun(args)) << "step " << k;
        EXPECT_TRUE(EndsInOutOfMemory(fake.console)) << "step " << k << ": " << fake.console;
        EXPECT_EQ(initial_, fake.files) << "step " << k;
      }
      fake.failAllocationsFrom = 0;
    }
  }
}

// Memory asked for with new (strings, the stream's buffer) that runs out at
// any call once the headers are counted: the same stop, and the report
// either the old one or complete. A call that the platform answers with no
// working memory instead (its record of a piece) may find a way round it:
// the run then ends as a complete one.
TEST_F(RunOutOfMemoryTest, EveryAllocationByNewInEveryFormatStopsAndKeepsTheOldReport) {
  UseRows(3);
  for (const char* format : {"text", "csv", "json", "html"}) {
    SCOPED_TRACE(format);
    const std::vector<const char*> args = {"--format", format, "5", "r.txt"};
    ASSERT_EQ(0, FreshRun(args, 0)) << fake.console;
    const std::string complete = fake.files["r.txt"];
    const int64_t calls = FailingNew::calls;
    bool sawTheWriting = false;
    for (int64_t k = 1; k <= calls; ++k) {
      const int stopped = FreshRun(args, k);
      if (FailingNew::calls < k) continue;  // this run asked for less
      bool inTheWriting = false;
      const std::string& report = fake.files["r.txt"];
      EXPECT_EQ(initial_.size(), fake.files.size()) << "call " << k;
      if (stopped == 0) {
        EXPECT_EQ(complete, report) << "call " << k;
        continue;
      }
      EXPECT_EQ(2, stopped) << "call " << k;
      EXPECT_TRUE(EndsInOutOfMemory(fake.console, &inTheWriting)) << "call " << k << ": " << fake.console;
      sawTheWriting = sawTheWriting || inTheWriting;
      EXPECT_TRUE(report == "last night's report" || report == complete) << "call " << k;
    }
    EXPECT_TRUE(sawTheWriting);
  }
}

// Under --stats the activity and pairs of a board of many headers are
// gathered on workers beside the lists: memory asked for with new, or
// working memory, running out at any step from the scan's start, while
// those workers run or after, stops the run all the same. Memory that runs
// out only for work done ahead on a worker (the pairs' rows) is asked for
// again when the report is written, where it is there.
TEST_F(RunOutOfMemoryTest, MemoryRunningOutWhileTheFiguresAreGatheredStops) {
  UseRows(2 * 4096 + 100);
  const std::vector<const char*> args = {"--stats", "5", "r.txt"};
  ASSERT_EQ(0, FreshRun(args, 0, 0)) << fake.console;
  const std::string complete = fake.files["r.txt"];
  const int64_t calls = FailingNew::calls;
  const int64_t pieces = fake.workspaceAllocations;
  for (int workspace = 0; workspace < 2; ++workspace) {
    for (int64_t k = 1; k <= (workspace ? pieces : calls); k += 1 + k / 4) {
      SCOPED_TRACE((workspace ? "workspace piece " : "new call ") + std::to_string(k));
      if (workspace) fake.failWorkspaceFrom = k;
      const int stopped = workspace ? FreshRun(args) : FreshRun(args, k, 0);
      fake.failWorkspaceFrom = 0;
      const std::string& report = fake.files["r.txt"];
      EXPECT_EQ(initial_.size(), fake.files.size());
      if (stopped == 0) {
        EXPECT_EQ(complete, report);
        continue;
      }
      EXPECT_EQ(2, stopped);
      EXPECT_TRUE(EndsInOutOfMemory(fake.console)) << fake.console;
      EXPECT_EQ("last night's report", report);
    }
  }
}

}  // namespace
