// End-to-end cases that only Windows can set up: read-only files, and the
// names by which Windows reaches a file beyond its own spelling.
#include <windows.h>
#undef WriteConsole

#include "tests/end_to_end.h"

namespace {

void SetReadOnly(const fs::path& path, bool readOnly) {
  DWORD attributes = GetFileAttributesW(path.wstring().c_str());
  attributes = readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
  SetFileAttributesW(path.wstring().c_str(), attributes);
}

class WindowsEndToEnd : public EndToEnd {
 protected:
  void TearDown() override {
    for (const auto& entry : fs::directory_iterator(dir)) SetReadOnly(entry.path(), false);
    EndToEnd::TearDown();
  }
};

// Base files with the read-only attribute, as on a backup copy or a share
// mounted for reading: the run reads them as any others.
TEST_F(WindowsEndToEnd, AReadOnlyBaseIsRead) {
  for (const auto& [name, bytes] : baseBytes) SetReadOnly(dir / name, true);
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
}

// A report with the read-only attribute is not replaced.
TEST_F(WindowsEndToEnd, AReadOnlyReportStays) {
  Spit(dir / "kept.txt", "kept on purpose");
  SetReadOnly(dir / "kept.txt", true);
  ProcessResult result = Run({"2", "kept.txt"});
  EXPECT_EQ(2, result.status);
  const std::string line = "Error - Could not create the report file kept.txt: ";
  ASSERT_EQ(kBanner + line, result.output.substr(0, kBanner.size() + line.size()));
  EXPECT_GT(result.output.size(), kBanner.size() + line.size() + 1) << "the system's reason";
  EXPECT_EQ("kept on purpose", Slurp(dir / "kept.txt"));
}

// Windows reaches a file by names other than its own: a trailing dot, and
// a stream of the file after a colon. Each is still the base file.
TEST_F(WindowsEndToEnd, OtherNamesOfABaseFileAreRefused) {
  for (const char* name : {"MSGHDR.BBS.", "msgidx.bbs", "MSGTXT.BBS:report", "msginfo.bbs:report:$DATA"}) {
    SCOPED_TRACE(name);
    ProcessResult result = Run({"2", name});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(kBanner + "Error - The report file " + name + " is a file of the message base\n", result.output);
  }
}

// A device is written as it is: the null device takes the whole report.
TEST_F(WindowsEndToEnd, TheNullDeviceTakesTheReport) {
  ProcessResult result = Run({"2", "NUL"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
}

}  // namespace
