// End-to-end cases of the ways a POSIX run can be stopped or refused while
// it writes its report (a file size limit, a kill, a sticky directory, a
// report that is the run's own console, a system that says no), and of
// what each leaves behind: the old report whole, no partial file, and the
// system's reason on the console.
#include <sys/wait.h>

#include <cstdio>
#include <iterator>

#include "tests/end_to_end_posix.h"

namespace {

const std::string kScanned = "5 Messages Read in # seconds.\n";

// A base of 120 boards: board b has b % 3 + 1 headers, 240 in all.
constexpr int kManyBoards = 120;
std::vector<MessageDraft> ManyBoards() {
  std::vector<MessageDraft> messages;
  for (int board = 1; board <= kManyBoards; ++board)
    for (int i = 0; i < board % 3 + 1; ++i) messages.push_back({board, "All", "Ann", "Topic", "", 0});
  return messages;
}

// The name of board `board`'s file under --all, and the total its report
// shows on that base.
std::string BoardFile(int board) {
  char leaf[32];
  std::snprintf(leaf, sizeof leaf, "board-%03d.txt", board);
  return leaf;
}
std::string ManyBoardsTotal(int board) { return "  Total Messages = " + std::to_string(board % 3 + 1) + "\r\n"; }

// Reads what a held run writes to its console until it ends; its status.
int FinishHeldRun(pid_t child, int reader) {
  char chunk[4096];
  while (read(reader, chunk, sizeof chunk) > 0) {
  }
  close(reader);
  int raw = 0;
  waitpid(child, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A file size limit with SIGXFSZ at its default, as `ulimit -f` sets it:
// the write fails instead of the run being killed half-way.
TEST_F(PosixEndToEnd, AFileSizeLimitFailsTheWriteAndKeepsTheOldReport) {
  Spit(dir / "r.txt", "last night's report");
  ProcessOptions options;
  options.prefix = {"prlimit", "--fsize=1000:1000"};
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kScanned +
                "Error - Could not write the report file r.txt: File too large\n",
            WithoutSeconds(result.output));
  EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
}

// The same under --all, whose reports wait to be put in place together:
// each one that does not fit is named, the old files stay, none is left
// half-made.
TEST_F(PosixEndToEnd, AFileSizeLimitFailsEachReportOfAnAllRun) {
  const fs::path out = dir / "out";
  fs::create_directory(out);
  for (const char* name : {"board-001.txt", "board-002.txt"}) Spit(out / name, "last night's");
  ProcessOptions options;
  options.prefix = {"prlimit", "--fsize=1000:1000"};
  ProcessResult result = Run({"--all", "out"}, options);
  EXPECT_EQ(2, result.status);
  size_t after = 0;
  for (const char* name : {"board-001.txt", "board-002.txt"}) {
    // Each at its own board, the next board's progress frame after it.
    const size_t at =
        result.output.find(std::string("Error - Could not write the report file out/") + name + ": File too large\n");
    ASSERT_NE(std::string::npos, at) << result.output;
    EXPECT_LT(after, at) << result.output;
    after = at;
    EXPECT_EQ("last night's", Slurp(out / name));
  }
  EXPECT_LT(result.output.find(kFrames[1]), after) << result.output;
  EXPECT_EQ(std::vector<std::string>{}, Partials(out));
}

// Many boards' files are put in place in batches while the run goes on:
// every one of them, the old ones replaced, and the index last.
TEST_F(PosixEndToEnd, AnAllRunOfManyBoardsPutsEveryFileInPlace) {
  UseBase(BuildBase(ManyBoards()));
  const fs::path out = dir / "out";
  fs::create_directory(out);
  for (const char* name : {"board-001.txt", "board-077.txt", "index.txt"}) Spit(out / name, "last night's");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ProcessResult result = Run({"--all", "out", "--quiet"});
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ("", result.output);
    const std::string index = Slurp(out / "index.txt");
    for (int board = 1; board <= kManyBoards; ++board) {
      EXPECT_NE(std::string::npos, Slurp(out / BoardFile(board)).find(ManyBoardsTotal(board))) << board;
      EXPECT_NE(std::string::npos, index.find(BoardFile(board))) << board;
    }
    EXPECT_EQ(std::vector<std::string>{}, Partials(out));
    EXPECT_EQ(kManyBoards + 1, std::distance(fs::directory_iterator(out), fs::directory_iterator()));
  }
}

// The boards' files are created ahead of their reports, and still each
// one's console lines come at its own board's progress frame: board 2's
// file cannot be created (a folder holds its name), and a stopped run left
// a partial file beside board 3's.
TEST_F(PosixEndToEnd, AnAllRunNamesEachFileAtItsOwnBoard) {
  std::vector<MessageDraft> messages = {
      {1, "All", "Ann", "One", "", 0}, {2, "All", "Bob", "Two", "", 0}, {3, "All", "Cy", "Three", "", 0}};
  UseBase(BuildBase(messages));
  const fs::path out = dir / "out";
  fs::create_directories(out / "board-002.txt");
  Spit(out / ".board-003.txt.quorix-AbC123", "a stopped run's");
  ProcessResult result = Run({"--all", "out"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + "Searching for Statistics on every board\n\n" + kFrames[0] + "3 Messages Read in # seconds.\n" +
                kFrames[0] + kFrames[1] +
                "Error - Could not create the report file out/board-002.txt: Is a directory\n" + kFrames[2] +
                "Removed 1 stale partial report file beside out/board-003.txt\n",
            WithoutSeconds(result.output));
  EXPECT_NE(std::string::npos, Slurp(out / "board-001.txt").find("  Total Messages = 1\r\n"));
  EXPECT_NE(std::string::npos, Slurp(out / "board-003.txt").find("  Total Messages = 1\r\n"));
  const std::string index = Slurp(out / "index.txt");
  EXPECT_NE(std::string::npos, index.find("board-001.txt"));
  EXPECT_EQ(std::string::npos, index.find("board-002.txt"));
  EXPECT_NE(std::string::npos, index.find("board-003.txt"));
  EXPECT_EQ(std::vector<std::string>{}, Partials(out));
}

// The file of a killed run is cleared by the next run on the same report,
// which says so; a partial file of another report stays.
TEST_F(InterruptedRun, TheNextRunRemovesAKilledRunsPartialFile) {
  Spit(dir / "r.txt", "last night's report");
  int reader = -1;
  pid_t child = StartHeldRun(&reader);
  kill(child, SIGKILL);
  FinishHeldRun(child, reader);
  ASSERT_EQ(1u, Partials(dir).size());
  Spit(dir / ".other.txt.quorix-AbC123", "another report's");

  ProcessResult result = Run({"2", (dir / "r.txt").string()});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + "Removed 1 stale partial report file beside " + (dir / "r.txt").string() + "\n" + Searching(2) +
                kFrames[0] + kScanned + kDone,
            WithoutSeconds(result.output));
  EXPECT_EQ(std::vector<std::string>{".other.txt.quorix-AbC123"}, Partials(dir));
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 4\r\n"));
  fs::remove(dir / ".other.txt.quorix-AbC123");
}

// --all stopped with board 1's report written and held for the others: the
// old reports and index stay, and no partial file is left.
TEST_F(InterruptedRun, AStoppedAllRunKeepsLastNightsFiles) {
  const fs::path out = dir / "out";
  fs::create_directory(out);
  for (const char* name : {"board-001.txt", "board-002.txt", "index.txt"}) Spit(out / name, "last night's");
  // Held as it shows board 2's progress frame, after board 1's; board 2's
  // file may be created by then too.
  const size_t console = kBanner.size() + std::string("Searching for Statistics on every board\n\n").size() +
                         std::string(kFrames[0]).size() + kScanned.size() + std::string(kFrames[3]).size();
  int reader = -1;
  pid_t child = StartHeldRun(&reader, {"--all", out.string()}, console, out);
  kill(child, SIGTERM);
  EXPECT_NE(0, FinishHeldRun(child, reader));
  EXPECT_EQ(std::vector<std::string>{}, Partials(out));
  for (const char* name : {"board-001.txt", "board-002.txt", "index.txt"}) EXPECT_EQ("last night's", Slurp(out / name));

  // Run to its end, every file is replaced.
  ProcessResult result = Run({"--all", out.string()});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(std::vector<std::string>{}, Partials(out));
  EXPECT_NE(std::string::npos, Slurp(out / "board-002.txt").find("  Total Messages = 4\r\n"));
  EXPECT_NE(std::string::npos, Slurp(out / "board-001.txt").find("  Total Messages = 1\r\n"));
  EXPECT_NE(std::string::npos, Slurp(out / "index.txt").find("board-002.txt"));
}

// A run of many boards puts their files in place in batches as it goes:
// stopped half-way, each board's file is last night's or its new one
// whole, the index is last night's, and no partial file is left.
TEST_F(InterruptedRun, AStoppedRunOfManyBoardsLeavesEachFileWhole) {
  UseBase(BuildBase(ManyBoards()));
  const fs::path out = dir / "out";
  fs::create_directory(out);
  for (int board = 1; board <= kManyBoards; ++board) Spit(out / BoardFile(board), "last night's");
  Spit(out / "index.txt", "last night's");
  // Held as it shows board 71's progress frame, 70 boards' reports done;
  // the batches of those go on meanwhile.
  const size_t console = kBanner.size() + std::string("Searching for Statistics on every board\n\n").size() +
                         std::string(kFrames[0]).size() + std::string("240 Messages Read in # seconds.\n").size() +
                         70 * std::string(kFrames[0]).size();
  int reader = -1;
  pid_t child = StartHeldRun(&reader, {"--all", out.string()}, console, out);
  // Stopped once a batch is in place (board 1's file is new), or after a
  // few seconds.
  for (int i = 0; i < 5000 && Slurp(out / BoardFile(1)) == "last night's"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  kill(child, SIGTERM);
  EXPECT_NE(0, FinishHeldRun(child, reader));
  EXPECT_EQ(std::vector<std::string>{}, Partials(out));
  EXPECT_EQ("last night's", Slurp(out / "index.txt"));
  int replaced = 0;
  for (int board = 1; board <= kManyBoards; ++board) {
    const std::string bytes = Slurp(out / BoardFile(board));
    if (bytes == "last night's") continue;
    ++replaced;
    EXPECT_LE(board, 70);
    EXPECT_NE(std::string::npos, bytes.find(ManyBoardsTotal(board))) << board;
  }
  EXPECT_GT(replaced, 0);  // board 1's, at least
}

// Two runs on one report at once: the one that finishes first leaves the
// other's file alone, and both complete.
TEST_F(InterruptedRun, TwoRunsAtOnceKeepEachOthersFiles) {
  int reader = -1;
  pid_t held = StartHeldRun(&reader);
  std::vector<std::string> heldFile = Partials(dir);

  ProcessResult result = Run({"2", (dir / "r.txt").string()});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kScanned + kDone, WithoutSeconds(result.output));
  EXPECT_EQ(heldFile, Partials(dir));

  EXPECT_EQ(0, FinishHeldRun(held, reader));
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 4\r\n"));
}

// In a sticky directory a report of another owner that this user may write
// cannot be renamed over: it is written in place, and stays its owner's.
TEST_F(PosixEndToEnd, AReportOfAnotherOwnerInAStickyDirectoryIsWrittenInPlace) {
  const fs::path sticky = dir / "sticky";
  fs::create_directory(sticky);
  fs::permissions(sticky, static_cast<fs::perms>(01777));
  fs::permissions(dir, static_cast<fs::perms>(0755));
  Spit(sticky / "r.txt", "last night's report");
  ASSERT_EQ(0, chown((sticky / "r.txt").c_str(), 65534, 65534));
  fs::permissions(sticky / "r.txt", static_cast<fs::perms>(0666));
  ProcessOptions options;
  options.prefix = {"setpriv", "--reuid=1000", "--regid=1000", "--clear-groups"};
  ProcessResult probe =
      RunProcess(dir.string(), "", "sh", {"-c", "test -r MSGHDR.BBS && test -x " QUORIX_PROGRAM}, options);
  if (probe.status != 0) GTEST_SKIP() << "user 1000 cannot run the program here";

  ProcessResult result = Run({"2", "sticky/r.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kScanned + kDone, WithoutSeconds(result.output));
  EXPECT_NE(std::string::npos, Slurp(sticky / "r.txt").find("  Total Messages = 4\r\n"));
  struct stat info;
  ASSERT_EQ(0, stat((sticky / "r.txt").c_str(), &info));
  EXPECT_EQ(65534u, info.st_uid);
  EXPECT_EQ(std::vector<std::string>{}, Partials(sticky));
}

// A report that is the run's own standard output or error, by name or as
// the same file, is written through it after the console: an appended log
// keeps its earlier lines.
TEST_F(PosixEndToEnd, AReportThatIsTheRunsOwnStreamIsAppended) {
  ASSERT_EQ(0, Run({"2", "plain.txt"}).status);
  const std::string report = Slurp(dir / "plain.txt");
  const std::string console = kBanner + Searching(2) + kFrames[0] + kScanned;
  struct Case {
    const char* name;
    const char* redirect;
    bool consoleInLog;
  };
  const Case cases[] = {
      {"/dev/stdout", ">>", true},
      {"/dev/fd/1", ">>", true},
      {"cron.log", ">>", true},
      {"/dev/stderr", "2>>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(dir / "cron.log", "earlier line\n");
    ProcessOptions options;
    options.prefix = {"sh", "-c", std::string("exec \"$@\" ") + c.redirect + " cron.log", "sh"};
    ProcessResult result = Run({"2", c.name}, options);
    EXPECT_EQ(0, result.status);
    const std::string expected = c.consoleInLog ? "earlier line\n" + console + report + kDone
                                                : "earlier line\n" + report;
    EXPECT_EQ(expected, WithoutSeconds(Slurp(dir / "cron.log")));
    if (!c.consoleInLog) {
      EXPECT_EQ(console + kDone, WithoutSeconds(result.output));
    }
  }
}

// A base file that is there but cannot be opened: the classic line, then
// the system's reason for each file that failed so.
TEST_F(PosixEndToEnd, TooManyOpenFilesNamesTheReason) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime cannot load without descriptors of its own";
#endif
  ProcessOptions options;
  options.prefix = {"prlimit", "--nofile=5:5"};  // room for MSGHDR.BBS and MSGIDX.BBS only
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kBanner + "Error opening QBBS Files:   MSGINFO.BBS  MSGTOIDX.BBS    MSGTXT.BBS \n" +
                "Error - Could not open the message base file MSGINFO.BBS: Too many open files\n" +
                "Error - Could not open the message base file MSGTOIDX.BBS: Too many open files\n" +
                "Error - Could not open the message base file MSGTXT.BBS: Too many open files\n",
            result.output);
  EXPECT_FALSE(fs::exists(dir / "r.txt"));
}

}  // namespace
