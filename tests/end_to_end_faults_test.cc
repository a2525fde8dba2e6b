// End-to-end cases of faults a hostile user or a tight system found in
// earlier builds: memory that runs out in any format, a small stack, a
// number too large for --top, and texts that would turn a page's lines
// around. Each run leaves the base as it was and no partial file.
#include "tests/end_to_end_posix.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers reserve more address space than any limit below
#else
constexpr bool kSanitized = false;
#endif

// `headers` headers of board 2 whose subjects and names are all distinct and
// share long beginnings, so that the count sorts deep and runs on workers.
BaseFiles ManyDistinctTexts(int headers) {
  std::vector<MessageDraft> messages;
  for (int i = 0; i < headers; ++i) {
    const std::string n = std::to_string(i);
    messages.push_back({2, "Recipient with a long common name " + n, "Author with a long common name " + n,
                        "A subject that begins like every other subject of this board " + n, "", 0});
  }
  return BuildBase(messages);
}

// Under every address-space limit from one the program can start in up to
// one it completes in, a run in each format either completes or stops with
// the out-of-memory line and status 2; the old report stays whole.
TEST_F(PosixEndToEnd, RunningOutOfMemoryInAnyFormatEndsInTheMemoryStop) {
  if (kSanitized) GTEST_SKIP() << "an address-space limit stops the sanitizers' runtime itself";
  // As many headers as a base holds, with short texts that differ early, so
  // that a format's rows need memory of their own beyond the count's.
  std::vector<MessageDraft> messages;
  for (int64_t i = 0; i < 65535; ++i)
    messages.push_back({2, "Kim Lewis " + std::to_string(i * 104729 % 65535),
                        "Ann Adams " + std::to_string(i * 7919 % 65535), "files " + std::to_string(i) + " wanted", "",
                        0});
  UseBase(BuildBase(messages));
  for (const char* format : {"text", "csv", "json", "html"}) {
    int stopped = 0, completed = 0;
    for (int megabytes = 60; megabytes <= 110; megabytes += 2) {
      SCOPED_TRACE(std::string(format) + " within " + std::to_string(megabytes) + " MB");
      Spit(dir / "r.txt", "last night's report");
      ProcessOptions options;
      const std::string limit = std::to_string(megabytes << 20);
      options.prefix = {"prlimit", "--as=" + limit + ":" + limit};
      ProcessResult result =
          RunProcess(dir.string(), QUORIX_RUNNER, QUORIX_PROGRAM, {"--format", format, "2", "r.txt"}, options);
      if (result.status == 127) continue;  // too small for the program to be loaded at all
      EXPECT_EQ("", result.errors);
      if (result.status == 0) {
        EXPECT_NE("last night's report", Slurp(dir / "r.txt"));
        ++completed;
        continue;
      }
      EXPECT_EQ(2, result.status);
      EXPECT_NE(std::string::npos, result.output.find("Error - Out of Memory")) << result.output;
      EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
      ++stopped;
    }
    // The limits reach both ends: runs that stopped and runs that completed.
    EXPECT_GT(stopped, 0) << format;
    EXPECT_GT(completed, 0) << format;
  }
}

// A stack of 64 KB is enough for the whole run, its workers included.
TEST_F(PosixEndToEnd, ASmallStackIsEnough) {
  UseBase(ManyDistinctTexts(12000));
  ProcessOptions options;
  options.prefix = {"prlimit", "--stack=65536:65536"};
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(0, result.status) << result.output;
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 12000\r\n"));
}

TEST_F(PosixEndToEnd, TopTooLargeSaysSo) {
  ProcessResult result = Run({"--top", "99999999999999999999", "2", "r.txt"});
  EXPECT_EQ(3, result.status);
  EXPECT_EQ("quorix: --top 99999999999999999999 is too large (at most 18446744073709551615)\n", result.output);
  EXPECT_FALSE(fs::exists(dir / "r.txt"));
}

// A right-to-left override in the board name and in a text turns only
// itself around: each text stands isolated, and the title drops it.
TEST_F(PosixEndToEnd, BidirectionalControlsStayInTheirOwnText) {
  UseBase(BuildBase({{2, "All", "Sysop",
                      "Hello \xE2\x80\xAE"
                      "dlrow",
                      "", 0}}));
  const std::string name =
      "News \xE2\x80\xAE"
      "sweN";  // U+202E in UTF-8
  ProcessResult result = Run({"--format", "html", "2", "r.txt", name});
  ASSERT_EQ(0, result.status) << result.output;
  const std::string page = Slurp(dir / "r.txt");
  const size_t title = page.find("<title>");
  ASSERT_NE(std::string::npos, title);
  const std::string titleText = page.substr(title, page.find("</title>") - title);
  EXPECT_EQ(std::string::npos, titleText.find("\xE2\x80\xAE")) << titleText;
  EXPECT_NE(std::string::npos, titleText.find("News sweN"));
  EXPECT_NE(std::string::npos, page.find("<bdi>News \xE2\x80\xAE"
                                         "sweN</bdi>"));
}

}  // namespace
