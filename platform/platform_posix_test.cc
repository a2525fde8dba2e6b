// Behaviours of the real platform that only a POSIX system can show.
#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/text_stream.h"

namespace {

TEST(TextStream, ReportsAFailedWrite) {
  TextStream full(DefaultPlatform().CreateOutput("/dev/full", ProtectedFiles{}).file);
  full.Write(std::string(100000, 'x').c_str());
  EXPECT_FALSE(full.Close());
  EXPECT_EQ("No space left on device", DefaultPlatform().LastReportError());
}

// The open files of this process.
size_t OpenFiles() {
  size_t n = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++n;
    closedir(dir);
  }
  return n;
}

// The whole of the file `path`; empty when there is none.
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reports held and committed together replace the old ones, which stay
// open until let go, in parts, on whichever thread; a part let go twice,
// or the next commit, closes nothing more.
TEST(OutputFile, ReplacedReportsAreHeldUntilLetGo) {
  char folder[] = "/tmp/quorix-held-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string dir = folder;
  for (const char* leaf : {"/a.txt", "/b.txt", "/c.txt"}) std::ofstream(dir + leaf) << "old";
  Platform& platform = DefaultPlatform();
  const size_t before = OpenFiles();
  platform.HoldReports();
  for (const char* leaf : {"/a.txt", "/b.txt", "/c.txt", "/new.txt"}) {
    std::unique_ptr<OutputFile> file = platform.CreateOutput((dir + leaf).c_str(), ProtectedFiles{}).file;
    ASSERT_NE(nullptr, file);
    file->Write(leaf + 1, std::strlen(leaf + 1));
    ASSERT_TRUE(file->Commit());
  }
  EXPECT_TRUE(platform.CommitHeldReports(nullptr).empty());
  for (const char* leaf : {"/a.txt", "/b.txt", "/c.txt", "/new.txt"}) EXPECT_EQ(leaf + 1, ReadWhole(dir + leaf));
  if (OpenFiles() == before) GTEST_SKIP() << "the system holds no file open as it is";
  EXPECT_EQ(before + 3, OpenFiles());  // the three old reports
  platform.LetGoReplacedReports(1, 2);
  EXPECT_EQ(before + 2, OpenFiles());
  platform.LetGoReplacedReports(1, 2);
  platform.LetGoReplacedReports(0, 2);
  EXPECT_EQ(before, OpenFiles());
  platform.HoldReports();
  EXPECT_TRUE(platform.CommitHeldReports(nullptr).empty());
  EXPECT_EQ(before, OpenFiles());
  std::filesystem::remove_all(dir);
}

// Reports held may be put in place in batches as the hold goes on, from
// another thread than the one that commits them; each failure carries the
// number of its report's Commit, counted over the whole hold.
TEST(OutputFile, HeldReportsGoInPlaceInBatchesNumberedByCommit) {
  char folder[] = "/tmp/quorix-batches-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(folder));
  const std::string dir = folder;
  std::ofstream(dir + "/a.txt") << "old";
  Platform& platform = DefaultPlatform();
  ASSERT_TRUE(platform.CommitsHeldReportsAside());
  platform.HoldReports();
  auto commit = [&](const char* leaf) {
    std::unique_ptr<OutputFile> file = platform.CreateOutput((dir + leaf).c_str(), ProtectedFiles{}).file;
    ASSERT_NE(nullptr, file);
    file->Write(leaf + 1, std::strlen(leaf + 1));
    EXPECT_TRUE(file->Commit());
  };
  commit("/a.txt");
  commit("/b.txt");
  platform.WriteHeldReports();
  std::vector<Platform::HeldFailure> failures;
  std::thread([&] { failures = platform.CommitHeldSoFar(nullptr); }).join();
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ("a.txt", ReadWhole(dir + "/a.txt"));
  EXPECT_EQ("b.txt", ReadWhole(dir + "/b.txt"));
  // The hold goes on: c.txt waits for the last commit, and d.txt cannot be
  // put in place, a folder having taken its name meanwhile.
  commit("/c.txt");
  std::unique_ptr<OutputFile> d = platform.CreateOutput((dir + "/d.txt").c_str(), ProtectedFiles{}).file;
  ASSERT_NE(nullptr, d);
  std::filesystem::create_directory(dir + "/d.txt");
  d->Write("d", 1);
  EXPECT_TRUE(d->Commit());
  EXPECT_EQ("", ReadWhole(dir + "/c.txt"));
  failures = platform.CommitHeldReports(nullptr);
  ASSERT_EQ(1u, failures.size());
  EXPECT_EQ(3u, failures[0].held);  // the fourth Commit of the hold
  EXPECT_EQ("c.txt", ReadWhole(dir + "/c.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/d.txt"));
  platform.LetGoReplacedReports(0, 1);
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) entries += entry.exists();
  EXPECT_EQ(4u, entries);  // no partial file left
  std::filesystem::remove_all(dir);
}

// Only the partial files of this very report are taken for stale ones.
TEST(OutputFile, KnowsThePartialFilesOfItsReport) {
  const std::string longLeaf(250, 'n');
  const struct {
    std::string entry;
    bool partial;
  } cases[] = {
      {".r.txt.quorix-AbC123", true},
      {".r.txt.quorix-AbC12", false},                            // a suffix too short
      {".r.txt.quorix-AbC1234", false},                          // or too long
      {".r.txt.quorix-AbC.23", false},                           // not letters and digits
      {".R.TXT.quorix-AbC123", false},                           // another report, in its case
      {"r.txt.quorix-AbC123", false},                            // no leading dot
      {".rr.txt.quorix-AbC123", false},                          // a longer name
      {"." + longLeaf.substr(0, 200) + ".quorix-AbC123", true},  // cut as it was made
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(c.partial, IsPartialName(c.entry, c.entry.size() > 100 ? longLeaf : "r.txt"));
  }
}

// Started with standard output closed, or input and output: once the
// streams are claimed, the next file opened never becomes the console.
TEST(DefaultPlatform, ClaimedStandardStreamsKeepFilesOffTheConsole) {
  for (int closed : {1, 2}) {  // descriptor 1, or 0 and 1
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      for (int fd = 0; fd < closed; ++fd) close(1 - fd);
      DefaultPlatform().ClaimStandardStreams();
      int file = open("/dev/zero", O_RDONLY);
      _exit(file > 2 && fcntl(0, F_GETFD) != -1 && fcntl(1, F_GETFD) != -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << closed << " closed";
  }
}

}  // namespace
