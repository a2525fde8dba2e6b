// --text on a failing disk: a read of MSGTXT.BBS that fails ends the run
// with its reason and the base's failure status, the old report kept; a
// run without --text never reads the file.
#include "tests/end_to_end_posix.h"

namespace {

TEST_F(PosixEndToEnd, AFailingTextReadEndsOnlyARunThatAskedForText) {
  ProcessOptions options = WithReadFaults({"QUORIX_FAIL_READS_OF=MSGTXT.BBS", "QUORIX_FAIL_READS_AT=0"});
  for (const char* format : {"text", "json"}) {
    SCOPED_TRACE(format);
    Spit(dir / "r.txt", "last night's report");
    ProcessResult result = Run({"--text", "--format", format, "2", "r.txt"}, options);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kBanner + Searching(2) + "Error - Could not read MSGTXT.BBS: Input/output error\n", result.output);
    EXPECT_EQ("last night's report", Slurp(dir / "r.txt"));
  }
  ProcessResult result = Run({"2", "r.txt"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
}

}  // namespace
