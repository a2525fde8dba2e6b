// End-to-end cases that only a POSIX system can set up: links, FIFOs and
// devices in the base, failing reads, a run without the right to override
// file permissions, signals, a full disk and a writer at work on the base.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "run/header_scan.h"
#include "tests/end_to_end_posix.h"

namespace {

const std::string kRule = " ======================================================================\r\n";

TEST_F(PosixEndToEnd, ASymbolicLinkToAFileOfTheBaseIsRefused) {
  fs::create_symlink("MSGINFO.BBS", dir / "link.txt");
  fs::create_directory(dir / "elsewhere");
  fs::create_symlink("../MSGTXT.BBS", dir / "elsewhere" / "report.txt");
  for (const char* name : {"link.txt", "elsewhere/report.txt"}) {
    SCOPED_TRACE(name);
    ProcessResult result = Run({"2", name});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(kBanner + "Error - The report file " + name + " is a file of the message base\n", result.output);
  }
  // A dangling link whose target would hide a base file of another case.
  for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(dir / name, dir / lower);
  }
  fs::remove(dir / "link.txt");
  fs::create_symlink("MSGHDR.BBS", dir / "link.txt");
  Remember();
  ProcessResult result = Run({"2", "link.txt"});
  EXPECT_EQ(2, result.status);
  EXPECT_FALSE(fs::exists(dir / "MSGHDR.BBS"));
}

// A symbolic link keeps pointing at the report; the report keeps its mode
// bits, and a new one takes 0666 under the umask.
TEST_F(PosixEndToEnd, TheReplacedReportKeepsItsLinkAndMode) {
  fs::create_directory(dir / "reports");
  Spit(dir / "reports" / "board2.txt", "last night's report");
  fs::permissions(dir / "reports" / "board2.txt", static_cast<fs::perms>(0640));
  fs::create_symlink("reports/board2.txt", dir / "latest.txt");
  ProcessResult result = Run({"2", "latest.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(fs::is_symlink(dir / "latest.txt"));
  EXPECT_NE(std::string::npos, Slurp(dir / "reports" / "board2.txt").find("  Total Messages = 4\r\n"));
  EXPECT_EQ(0640u, ModeOf(dir / "reports" / "board2.txt"));
  EXPECT_EQ(std::vector<std::string>{}, Partials(dir / "reports"));

  ProcessOptions options;
  options.prefix = {"sh", "-c", "umask 027; exec \"$0\" \"$@\""};
  result = Run({"2", "new.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(0640u, ModeOf(dir / "new.txt"));
}

// A failing disk: the run names the file and the system's reason, ends with
// the base's failure status, and the old report stays.
TEST_F(PosixEndToEnd, AReadErrorEndsTheRunWithItsReason) {
  std::string headers;
  for (int i = 0; i < 300; ++i) headers += Header(2, "All", "Sysop", "Topic");
  UseHeaders(headers);
  struct Case {
    long long failAt;
    std::string frames;
  };
  const Case cases[] = {{0, ""},
                        {100 * kMessageHeaderSize, kFrames[0]},
                        {260 * kMessageHeaderSize, std::string(kFrames[0]) + kFrames[1]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failAt);
    Spit(dir / "r.txt", "last night's report");
    ProcessOptions options =
        WithReadFaults({"QUORIX_FAIL_READS_OF=MSGHDR.BBS", "QUORIX_FAIL_READS_AT=" + std::to_string(c.failAt)});
    ProcessResult result = Run({"2", "r.txt"}, options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kBanner + Searching(2) + c.frames + "Error - Could not read MSGHDR.BBS: Input/output error\n",
              result.output);
    EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
  }
}

// A writer that appends to MSGHDR.BBS faster than the run reads it: the scan
// reads the headers the file held when it started and leaves the rest for
// the next run.
TEST_F(PosixEndToEnd, AppendedHeadersAreLeftForTheNextRun) {
  std::string headers;
  for (int i = 0; i < 1000; ++i) headers += Header(2, "All", "Sysop", "Topic");
  UseHeaders(headers);
  ProcessOptions options = WithReadFaults({"QUORIX_GROW_READS_OF=MSGHDR.BBS"});
  options.timeoutSeconds = 60;
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + kFrames[1] + kFrames[2] + kFrames[3] +
                "1000 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 1000\r\n"));
  // What the writer appended, and nothing else: a copy of the first header
  // for each header of each of the four reads.
  std::string grown = Slurp(dir / "MSGHDR.BBS");
  ASSERT_EQ(headers.size() + 4 * kHeaderBatchRecords * kMessageHeaderSize, grown.size());
  EXPECT_EQ(headers, grown.substr(0, headers.size()));
  for (size_t at = headers.size(); at < grown.size(); at += kMessageHeaderSize)
    ASSERT_EQ(headers.substr(0, kMessageHeaderSize), grown.substr(at, kMessageHeaderSize)) << at;
  baseBytes["MSGHDR.BBS"] = grown;
}

// A base file that is a FIFO, a device or a directory fails the open, as a
// missing one does: the run neither waits for a writer nor reads for ever.
TEST_F(PosixEndToEnd, ABaseFileThatIsNoRegularFileFailsTheOpen) {
  struct Case {
    const char* name;
    const char* field;
    std::function<void(const fs::path&)> make;
  };
  const Case cases[] = {
      {"MSGHDR.BBS", "   MSGHDR.BBS ", [](const fs::path& p) { ASSERT_EQ(0, mkfifo(p.c_str(), 0644)); }},
      {"MSGHDR.BBS", "   MSGHDR.BBS ", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
      {"MSGTXT.BBS", "   MSGTXT.BBS ", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::rename(dir / c.name, dir / "aside");
    c.make(dir / c.name);
    Remember();
    Spit(dir / "r.txt", "last night's report");
    ProcessOptions options;
    options.timeoutSeconds = 20;
    ProcessResult result = Run({"2", "r.txt"}, options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kBanner + "Error opening QBBS Files: " + c.field, result.output);
    EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
    fs::remove(dir / c.name);
    fs::rename(dir / "aside", dir / c.name);
  }
  Remember();
}

// Base files that may be read but not written (a backup, a read-only
// mount, files of the BBS's account): the run reads them all the same.
TEST_F(PosixEndToEnd, AReadOnlyBaseIsRead) {
  if (!PermissionsHold()) GTEST_SKIP() << "setpriv cannot drop the right to override permissions here";
  for (const auto& [name, bytes] : baseBytes) MakeReadOnly(dir / name);
  ProcessOptions options;
  options.prefix = kWithoutOverride;
  ProcessResult result = Run({"2", "report.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
}

// A directory that may not be written: a report in it that may be written
// is written in place; a new report cannot be created, and the run says why.
TEST_F(PosixEndToEnd, AReportInADirectoryThatMayNotBeWritten) {
  if (!PermissionsHold()) GTEST_SKIP() << "setpriv cannot drop the right to override permissions here";
  fs::create_directory(dir / "locked");
  Spit(dir / "locked" / "open.txt", "last night's report");
  fs::permissions(dir / "locked" / "open.txt", fs::perms::all);
  fs::permissions(dir / "locked", static_cast<fs::perms>(0555));
  ProcessOptions options;
  options.prefix = kWithoutOverride;
  ProcessResult result = Run({"2", "locked/open.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, Slurp(dir / "locked" / "open.txt").find("  Total Messages = 4\r\n"));

  result = Run({"2", "locked/new.txt"}, options);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + "Error - Could not create the report file locked/new.txt: Permission denied\n", result.output);
  fs::permissions(dir / "locked", fs::perms::owner_all);
}

// A report that may not be written is not replaced either.
TEST_F(PosixEndToEnd, AReportThatMayNotBeWrittenStays) {
  if (!PermissionsHold()) GTEST_SKIP() << "setpriv cannot drop the right to override permissions here";
  Spit(dir / "kept.txt", "kept on purpose");
  MakeReadOnly(dir / "kept.txt");
  ProcessOptions options;
  options.prefix = kWithoutOverride;
  ProcessResult result = Run({"2", "kept.txt"}, options);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + "Error - Could not create the report file kept.txt: Permission denied\n", result.output);
  EXPECT_EQ("kept on purpose", Slurp(dir / "kept.txt"));
}

// A disk that fills up while the report is written (a file size limit here):
// the run fails, removes its own file and the old report stays.
TEST_F(PosixEndToEnd, AFullDiskKeepsTheOldReport) {
  Spit(dir / "r.txt", "last night's report");
  ProcessOptions options;
  options.fileSizeLimit = 1000;
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" +
                "Error - Could not write the report file r.txt: File too large\n",
            WithoutSeconds(result.output));
  EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
}

TEST_F(InterruptedRun, ASignalKeepsTheOldReportAndRemovesTheNewOne) {
  for (int signalNumber :
       {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU}) {
    SCOPED_TRACE(signalNumber);
    Spit(dir / "r.txt", "last night's report");
    int reader = -1;
    pid_t child = StartHeldRun(&reader);
    if (signalNumber == SIGPIPE) {
      close(reader);  // the console's reader goes away: the write raises SIGPIPE itself
    } else {
      kill(child, signalNumber);
    }
    int raw = 0;
    waitpid(child, &raw, 0);
    if (reader >= 0 && signalNumber != SIGPIPE) close(reader);
    EXPECT_TRUE(WIFSIGNALED(raw)) << "the run ended by the signal";
    if (WIFSIGNALED(raw)) {
      EXPECT_EQ(signalNumber, WTERMSIG(raw));
    }
    EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
    EXPECT_EQ(std::vector<std::string>{}, Partials(dir));
  }
}

// Killed outright, the run can remove nothing: the old report is still
// whole, and the unfinished one lies beside it under a name that says so.
TEST_F(InterruptedRun, AKillKeepsTheOldReportWhole) {
  Spit(dir / "r.txt", "last night's report");
  int reader = -1;
  pid_t child = StartHeldRun(&reader);
  kill(child, SIGKILL);
  int raw = 0;
  waitpid(child, &raw, 0);
  close(reader);
  EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
  std::vector<std::string> partials = Partials(dir);
  ASSERT_EQ(1u, partials.size());
  EXPECT_EQ(0u, partials[0].find(".r.txt.quorix-"));
  partialMayRemain = true;
}

// A writer appends to MSGHDR.BBS, rewrites headers in place and cuts the
// file short while the run is repeated: every run ends within its time with
// a report, and the file holds exactly what the writer wrote.
TEST_F(PosixEndToEnd, ALiveWriterNeverStallsOrBreaksTheRun) {
  std::string headers;
  for (int i = 0; i < 4000; ++i) headers += Header(2, "All", "Sysop", "Topic " + std::to_string(i % 500));
  UseHeaders(headers);
  std::atomic<bool> stop{false};
  std::string model = headers;
  std::thread writer([&] {
    int fd = open((dir / "MSGHDR.BBS").c_str(), O_RDWR);
    std::mt19937 random(7);
    const std::string more = Header(2, "Ann", "Bob", "Appended");
    while (!stop) {
      unsigned op = random() % 16;
      if (model.size() > (size_t{4} << 20)) op = 15;
      switch (op < 10 ? 0 : op < 15 ? 1 : 2) {
        case 0: {  // an append of a hundred headers, faster than any run reads
          std::string block;
          for (int i = 0; i < 100; ++i) block += more;
          if (pwrite(fd, block.data(), block.size(), static_cast<off_t>(model.size())) ==
              static_cast<ssize_t>(block.size()))
            model += block;
          break;
        }
        case 1: {  // a header rewritten in place
          if (model.size() < kMessageHeaderSize) break;
          size_t at = random() % (model.size() / kMessageHeaderSize) * kMessageHeaderSize;
          std::string header = Header(2, "Cy", "Dee", "Rewritten");
          if (pwrite(fd, header.data(), header.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(header.size()))
            model.replace(at, header.size(), header);
          break;
        }
        default: {  // cut short, now and then within a header
          size_t size = model.size() / 2 + (model.empty() ? 0 : random() % (model.size() / 2 + 1));
          if (model.size() > (size_t{4} << 20)) size = random() % (size_t{1} << 20);
          if (ftruncate(fd, static_cast<off_t>(size)) == 0) model.resize(size);
          break;
        }
      }
    }
    close(fd);
  });
  auto started = std::chrono::steady_clock::now();
  int runs = 0;
  for (; runs < 25 && std::chrono::steady_clock::now() - started < std::chrono::seconds(60); ++runs) {
    SCOPED_TRACE(runs);
    ProcessOptions options;
    options.timeoutSeconds = 30;
    ProcessResult result = Run({"2", "r.txt"}, options);
    EXPECT_EQ(0, result.status) << result.output;
    if (result.status != 0) break;
    EXPECT_TRUE(WithoutSeconds(result.output).ends_with(kDone));
    EXPECT_TRUE(Slurp(dir / "r.txt").ends_with(kRule));
  }
  stop = true;
  writer.join();
  EXPECT_GE(runs, 5);
  EXPECT_EQ(model, Slurp(dir / "MSGHDR.BBS"));
  baseBytes["MSGHDR.BBS"] = model;
}

}  // namespace
