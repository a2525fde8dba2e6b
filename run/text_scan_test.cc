#include "run/text_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"

namespace {

std::string Block(const std::string& text) {
  std::string block(1, static_cast<char>(text.size()));
  block += text;
  block.resize(256, '\0');
  return block;
}

std::string Header(const std::string& from, uint16_t first, uint16_t count) {
  MessageDraft message;
  message.fromName = from;
  return MakeHeader(message, 1, first, count);
}

class TextScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kBaseFileNames) fake.files[name] = "";
    fake.files["MSGTXT.BBS"] = Block("one\r--- Ann 1\r") + Block("two two\r--- Bob 2\r");
  }
  void TearDown() override { CloseMessageBase(); }

  // Each author's bytes and each program's count after the headers are
  // taken, as "Ann 3, Bob 7 | Ann 1, Bob 1"; -1 status when the run went on.
  struct Outcome {
    int status = -1;
    std::string figures;
  };
  Outcome Take(const std::vector<std::string>& headers) {
    Outcome outcome;
    EXPECT_EQ(1, OpenBaseFilesForReading());
    try {
      TextScan scan;
      for (const std::string& header : headers) scan.Take(reinterpret_cast<const uint8_t*>(header.data()));
      const TextStatistics& statistics = scan.statistics();
      for (const TextStatistics::Author& author : statistics.authors())
        outcome.figures += author.name + " " + std::to_string(author.bytes) + ", ";
      outcome.figures += "|";
      for (const TextStatistics::Row& row : statistics.programs())
        outcome.figures += " " + row.name + " " + std::to_string(row.count) + ",";
    } catch (const ProgramExit& stop) {
      outcome.status = stop.status;
    }
    return outcome;
  }

  FakePlatform fake;
};

// The texts are those of the file as the run found it: a block a writer
// appends while it is read is not read, a file cut short since gives what
// it still holds.
TEST_F(TextScanTest, ReadsTheFileAsItWasWhenTheRunStarted) {
  const std::vector<std::string> headers = {Header("Ann", 0, 1), Header("Bob", 1, 1), Header("Carl", 2, 1)};
  struct Case {
    const char* name;
    std::function<void(std::string* file)> writer;
    std::string figures;
  };
  const Case cases[] = {
      {"left alone", [](std::string*) {}, "Ann 3, Bob 7, Carl 0, | Ann 1, Bob 1, unknown 1,"},
      {"a block appended", [](std::string* file) { *file += Block("three\r--- Carl 3\r"); },
       "Ann 3, Bob 7, Carl 0, | Ann 1, Bob 1, unknown 1,"},
      // The second block keeps its length byte and "two t".
      {"cut within the second block", [](std::string* file) { file->resize(256 + 6); },
       "Ann 3, Bob 5, Carl 0, | Ann 1, unknown 2,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    fake.beforeSharedRead = [&](const std::string& held) {
      if (held == "MSGTXT.BBS") c.writer(&fake.files[held]);
    };
    const Outcome outcome = Take(headers);
    EXPECT_EQ(-1, outcome.status);
    EXPECT_EQ(c.figures, outcome.figures);
    CloseMessageBase();
  }
  fake.beforeSharedRead = nullptr;
}

// Ranges that overlap, repeat or run past the end are read as they stand:
// each header gets the blocks it names that the file holds.
TEST_F(TextScanTest, OverlappingRangesAreReadAsTheyStand) {
  const Outcome outcome = Take({Header("Ann", 0, 2), Header("Bob", 1, 1), Header("ann", 1, 2), Header("Bob", 1, 1)});
  EXPECT_EQ(-1, outcome.status);
  // Ann: "one" and "two two", then "two two" again; the last tear line of
  // both of Ann's texts names Bob's program.
  EXPECT_EQ("Ann 17, Bob 14, | Bob 4,", outcome.figures);
}

TEST_F(TextScanTest, StopsBeforeAnyHeaderWhenTheFileCannotBeHeld) {
  fake.failWorkspaceFrom = 1;
  const Outcome outcome = Take({Header("Ann", 0, 1)});
  fake.failWorkspaceFrom = 0;
  EXPECT_EQ(2, outcome.status);
  EXPECT_EQ("Error - Out of Memory at <13>", fake.console);
}

TEST_F(TextScanTest, AReadThatFailsEndsTheRunWithItsReason) {
  for (uint64_t failAt : {uint64_t{0}, uint64_t{300}}) {
    SCOPED_TRACE(failAt);
    fake.console.clear();
    fake.failReadsAt = failAt;
    const Outcome outcome = Take({Header("Ann", 0, 1)});
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("Error - Could not read MSGTXT.BBS: Input/output error\n", fake.console);
    CloseMessageBase();
  }
  fake.failReadsAt = UINT64_MAX;
}

}  // namespace
