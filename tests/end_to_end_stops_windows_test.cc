// End-to-end cases of what stopped runs leave behind on Windows.
#include "tests/end_to_end.h"

namespace {

// The partial file of a run that was ended outright is cleared by the next
// run on the same report, which says so; another report's stays.
TEST_F(EndToEnd, TheNextRunRemovesAStoppedRunsPartialFile) {
  Spit(dir / "r.txt", "last night's report");
  Spit(dir / ".r.txt.quorix-0123456789abcdef", "half a report");
  Spit(dir / ".other.txt.quorix-0123456789abcdef", "another report's");
  ProcessResult result = Run({"2", "r.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + "Removed 1 stale partial report file beside r.txt\n" + Searching(2) + kFrames[0] +
                "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  EXPECT_EQ(std::vector<std::string>{".other.txt.quorix-0123456789abcdef"}, Partials(dir));
  EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find("  Total Messages = 4\r\n"));
  fs::remove(dir / ".other.txt.quorix-0123456789abcdef");
}

}  // namespace
