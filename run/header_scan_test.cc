#include "run/header_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "platform/fake_platform.h"
#include "stats/tally.h"

namespace {

class HeaderScanTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTallies(); }
  void TearDown() override { CloseMessageBase(); }

  uint64_t Scan(const std::string& headers, uint8_t board) {
    for (const char* name : kBaseFileNames) fake.files[name] = "";
    fake.files["MSGHDR.BBS"] = headers;
    EXPECT_EQ(1, OpenBaseFiles());
    return ScanHeaders(board);
  }

  static std::string Headers(int count, int board, const std::string& subject = "s") {
    std::string bytes;
    MessageDraft message;
    message.board = board;
    message.subject = subject;
    message.fromName = "f";
    message.toName = "t";
    for (int i = 0; i < count; ++i) bytes += MakeHeader(message, static_cast<uint16_t>(i), 0, 0);
    return bytes;
  }

  void ExpectFirstSiteWhereverWorkspaceRunsOut(const std::string& headers);

  FakePlatform fake;
};

TEST_F(HeaderScanTest, PrintsOneFramePerBatchAndCountsEveryWholeRecord) {
  struct Case {
    int records;
    std::string frames;
  };
  const std::string f0 = "Working... | \r", f1 = "Working... / \r", f2 = "Working... - \r", f3 = "Working... \\ \r";
  const Case cases[] = {
      {0, ""}, {1, f0}, {250, f0}, {251, f0 + f1}, {1001, f0 + f1 + f2 + f3 + f0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    fake.console.clear();
    ClearTallies();
    EXPECT_EQ(static_cast<uint64_t>(c.records), Scan(Headers(c.records, 3), 3));
    EXPECT_EQ(c.frames, fake.console);
    CloseMessageBase();
  }
}

// The frames of the first `batches` batches, as the scan shows them.
std::string Frames(int batches) {
  const char marks[] = {'|', '/', '-', '\\'};
  std::string frames;
  for (int b = 0; b < batches; ++b) frames += std::string("Working... ") + marks[b % 4] + " \r";
  return frames;
}

// Headers of distinct subjects, rising: every one after the first makes one
// node. Each is counted once, and memory that runs out at the last header of
// a batch stops the run before the next batch's frame is shown; also on a
// board of thousands of headers, whose lists are walked on threads of their
// own before the nodes are made.
TEST_F(HeaderScanTest, CountsEveryHeaderOnceAndStopsWithinItsBatch) {
  for (int count : {300, 5000}) {
    SCOPED_TRACE(count);
    std::string headers;
    MessageDraft message;
    message.board = 4;
    message.fromName = "f";
    message.toName = "t";
    for (int i = 0; i < count; ++i) {
      char subject[16];
      std::snprintf(subject, sizeof subject, "s%05d", i);
      message.subject = subject;
      headers += MakeHeader(message, static_cast<uint16_t>(i), 0, 0);
    }
    ClearTallies();
    fake.allocations = 0;
    EXPECT_EQ(static_cast<uint64_t>(count), Scan(headers, 4));
    size_t nodes = 0;
    const TallyNode* node = SubjectTally.head;
    do {
      EXPECT_EQ(1u, node->count) << node->text;
      ++nodes;
      node = node->next;
    } while (node != SubjectTally.head);
    EXPECT_EQ(static_cast<size_t>(count), nodes);
    EXPECT_EQ(static_cast<uint64_t>(count), AuthorTally.head->count);
    CloseMessageBase();

    struct Case {
      int64_t failingAllocation;  // three for the start, then one a header
      std::string console;
    };
    const int batches = (count + 249) / 250;
    const Case cases[] = {
        {3 + 249, Frames(1) + "Error - Out of Memory at <04>"},  // header 250, the last of batch 1
        {3 + 250, Frames(2) + "Error - Out of Memory at <04>"},
        {3 + count - 1, Frames(batches) + "Error - Out of Memory at <04>"},  // the last header
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.failingAllocation);
      ClearTallies();
      fake.console.clear();
      fake.allocations = 0;
      fake.failAllocationsFrom = c.failingAllocation;
      int status = -1;
      try {
        Scan(headers, 4);
      } catch (const ProgramExit& stop) {
        status = stop.status;
      }
      EXPECT_EQ(2, status);
      EXPECT_EQ(c.console, fake.console);
      CloseMessageBase();
    }
    fake.failAllocationsFrom = 0;
  }
}

// Working memory for taking and sorting the board's texts that runs out,
// at whichever piece, stops the run at the lists' first site before any
// frame is shown.
// On a board of thousands of headers the lists take their texts, are sorted
// and are walked on threads of their own: memory runs out the same way.
TEST_F(HeaderScanTest, WorkingMemoryThatRunsOutStopsAtTheFirstSite) {
  for (int count : {600, 5000}) {
    SCOPED_TRACE(count);
    std::string headers;
    for (int i = 0; i < count; ++i) headers += Headers(1, 2, "subject " + std::to_string(i * 7 % 601));
    ExpectFirstSiteWhereverWorkspaceRunsOut(headers);
  }
}

void HeaderScanTest::ExpectFirstSiteWhereverWorkspaceRunsOut(const std::string& headers) {
  int64_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(k);
    ClearTallies();
    fake.console.clear();
    fake.workspaceAllocations = 0;
    fake.failWorkspaceFrom = k;
    int status = -1;
    try {
      Scan(headers, 2);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    CloseMessageBase();
    if (status == -1) break;  // memory lasted
    EXPECT_EQ(2, status);
    EXPECT_EQ("Error - Out of Memory at <13>", fake.console);
    ASSERT_LT(k, 200);
  }
  EXPECT_GT(k, 1);  // some piece was refused before memory lasted
  fake.failWorkspaceFrom = 0;
}

TEST_F(HeaderScanTest, IgnoresATrailingPartialRecord) {
  for (int extra : {1, 100, 186}) {
    SCOPED_TRACE(extra);
    ClearTallies();
    EXPECT_EQ(2u, Scan(Headers(2, 1) + std::string(extra, '\x01'), 1));
    EXPECT_EQ(2u, SubjectTally.head->count);
    CloseMessageBase();
  }
}

TEST_F(HeaderScanTest, OtherBoardsAreCountedButNotTallied) {
  std::string headers = Headers(3, 7, "seven") + Headers(2, 8, "eight") + Headers(1, 7, "seven");
  headers[kHeaderAttributeOffset] = '\x01';  // deleted or not, a header of the board counts
  EXPECT_EQ(6u, Scan(headers, 7));
  EXPECT_STREQ("seven", SubjectTally.head->text);
  EXPECT_EQ(4u, SubjectTally.head->count);
  EXPECT_EQ(SubjectTally.head, SubjectTally.head->next);
}

TEST_F(HeaderScanTest, ReadsALengthByteAboveCapacityAsTheCapacity) {
  std::string header = Headers(1, 1);
  for (size_t i = kHeaderToNameOffset; i < kMessageHeaderSize; ++i) header[i] = 'x';
  header[kHeaderSubjectOffset] = '\xFF';
  header[kHeaderFromNameOffset] = '\x24';  // 36
  header[kHeaderToNameOffset] = '\xC8';
  EXPECT_EQ(1u, Scan(header, 1));
  EXPECT_EQ(std::string(72, 'x'), SubjectTally.head->text);
  EXPECT_EQ(std::string(35, 'x'), AuthorTally.head->text);
  EXPECT_EQ(std::string(35, 'x'), RecipientTally.head->text);
}

TEST_F(HeaderScanTest, ReadsEveryRecordOfALargeFile) {
  std::string headers = Headers(65536 + 10, 2);
  EXPECT_EQ(65546u, Scan(headers, 2));
  EXPECT_EQ(65546u, SubjectTally.head->count);
}

// A read that fails ends the run with the file's name and the system's
// reason, after the whole headers it brought were counted.
TEST_F(HeaderScanTest, AReadErrorEndsTheRunWithItsReason) {
  const std::string f0 = "Working... | \r", f1 = "Working... / \r";
  const std::string error = "Error - Could not read MSGHDR.BBS: Input/output error\n";
  struct Case {
    const char* name;
    uint64_t failAt;
    std::string console;
    uint64_t subjects;
  };
  const Case cases[] = {
      {"at the first byte", 0, error, 0},
      {"within a header of the first batch", 10 * kMessageHeaderSize + 5, f0 + error, 10},
      {"at the start of the second batch", 250 * kMessageHeaderSize, f0 + error, 250},
      {"within the second batch", 260 * kMessageHeaderSize, f0 + f1 + error, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTallies();
    fake.console.clear();
    fake.failReadsAt = c.failAt;
    int status = -1;
    try {
      Scan(Headers(300, 1), 1);
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(1, status);
    EXPECT_EQ(c.console, fake.console);
    EXPECT_EQ(c.subjects, SubjectTally.head ? SubjectTally.head->count : 0);
    CloseMessageBase();
  }
}

// The scan reads the headers the file held when it started: a writer that
// appends during the scan adds nothing to it, a file cut short ends it.
TEST_F(HeaderScanTest, ReadsTheHeadersPresentWhenTheScanStarts) {
  const std::string more = Headers(100, 1);
  fake.beforeSharedRead = [&](const std::string& held) { fake.files[held] += more; };
  EXPECT_EQ(600u, Scan(Headers(600, 1), 1));
  EXPECT_EQ(600u, SubjectTally.head->count);
  CloseMessageBase();

  ClearTallies();
  int reads = 0;
  fake.beforeSharedRead = [&](const std::string& held) {
    if (++reads == 2) fake.files[held].resize(300 * kMessageHeaderSize + 17);
  };
  EXPECT_EQ(300u, Scan(Headers(600, 1), 1));
  EXPECT_EQ(300u, SubjectTally.head->count);
  fake.beforeSharedRead = nullptr;
}

}  // namespace

namespace {

// Keeps the subject of each header it is handed.
class SubjectsTaken : public CountedHeaders {
 public:
  void Take(const uint8_t* header) override {
    char subject[kSubjectFieldSize];
    CopyFieldText(header + kHeaderSubjectOffset, kSubjectFieldSize, subject);
    subjects.push_back(subject);
  }
  std::vector<std::string> subjects;
};

TEST_F(HeaderScanTest, HandsEachCountedHeaderOnInOrder) {
  std::string headers;
  MessageDraft message;
  const struct {
    int board;
    uint8_t attribute;
    const char* subject;
  } drafts[] = {{3, 0, "one"}, {4, 0, "other board"}, {3, kDeletedAttribute, "deleted"}, {3, 0, "two"}};
  for (const auto& d : drafts) {
    message.board = d.board;
    message.attribute = d.attribute;
    message.subject = d.subject;
    headers += MakeHeader(message, 1, 0, 0);
  }
  for (const char* name : kBaseFileNames) fake.files[name] = "";
  fake.files["MSGHDR.BBS"] = headers;
  ASSERT_EQ(1, OpenBaseFiles());
  RunOptions options;
  options.skipDeleted = true;
  SubjectsTaken taken;
  EXPECT_EQ(4u, ScanHeaders(3, &options, nullptr, &taken));
  EXPECT_EQ((std::vector<std::string>{"one", "two"}), taken.subjects);
}

}  // namespace

namespace {

// A board's first and last dates are those of its real dates alone, read
// with the window 80 to 99 for the 1900s: a date between the two so far,
// real or not, changes neither; one outside them only when it is real.
TEST(AddToSummary, FirstAndLastAreTheRealDatesAtTheEnds) {
  struct Case {
    std::vector<std::string> dates;
    std::string first, last;
  };
  const Case cases[] = {
      {{"03-10-94", "01-05-94", "02-30-94", "12-31-93"}, "1993-12-31", "1994-03-10"},
      {{"03-10-94", "01-05-94", "13-01-94", "02-29-94", "00-07-94"}, "1994-01-05", "1994-03-10"},
      {{"06-15-94", "06-01-94", "02-30-95", "13-05-94", "06-1x-94", "06/10/94"}, "1994-06-01", "1994-06-15"},
      {{"01-01-80", "12-31-79", "06-06-99", "02-29-00"}, "1980-01-01", "2079-12-31"},
      {{"02-29-96", "02-29-97", "03-01-96"}, "1996-02-29", "1996-03-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dates.front());
    BoardSummary summary;
    for (const std::string& date : c.dates) {
      uint8_t header[kMessageHeaderSize] = {};
      header[kHeaderDateOffset] = static_cast<uint8_t>(date.size());
      std::copy(date.begin(), date.end(), header + kHeaderDateOffset + 1);
      AddToSummary(summary, header, date == c.dates.front());
    }
    EXPECT_EQ(c.dates.size(), summary.headers);
    EXPECT_EQ(1u, summary.deleted);
    ASSERT_TRUE(summary.first && summary.last);
    EXPECT_EQ(c.first, summary.first->ToString());
    EXPECT_EQ(c.last, summary.last->ToString());
  }
}

}  // namespace
