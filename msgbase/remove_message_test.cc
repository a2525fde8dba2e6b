/*
 * Runs RemoveMessage against a small in-memory message base and compares files and buffers with
 * results worked out by hand. A test adjusts message 1 with Prepare, copies the files, calls
 * OpenAndRead to open the base and load header and info, and then removes the message. Prepare has
 * to come before OpenAndRead, since the buffers would otherwise hold the old bytes. Comparing the
 * whole file map also catches changes to neighbouring messages and to the files a removal must
 * leave alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "msgbase/record_access.h"
#include "platform/fake_platform.h"
#include "tests/record_access_test_util.h"

namespace {

// Low byte first, as the records store it: 256 gives 00 01. The braces build a string of exactly
// two characters, so a zero byte does not end it early.
std::string Le16(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// A base of three messages; the tests remove message 1.
class RemoveMessageTest : public ::testing::Test {
 protected:
  // Tests with several cases call this again for each one, which undoes the removal made by the
  // case before.
  void SetUp() override {
    fake.files["MSGHDR.BBS"] = Pattern(3 * 187, 1);
    fake.files["MSGIDX.BBS"] = Pattern(3 * 3, 2);
    fake.files["MSGINFO.BBS"] = Pattern(406, 3);
    fake.files["MSGTOIDX.BBS"] = Pattern(3 * 36, 4);
    fake.files["MSGTXT.BBS"] = Pattern(3 * 256, 5);
  }
  void TearDown() override { CloseAllSlots(); }

  // Message 1 gets `attribute` and `board`, the info record the counts.
  void Prepare(uint8_t attribute, uint8_t board, uint16_t total, uint16_t boardCount) {
    std::string& header = fake.files["MSGHDR.BBS"];
    // Header 1 starts at byte 187, so its attribute is byte 211 and its board byte 213.
    header[187 + 24] = static_cast<char>(attribute);
    header[187 + 26] = static_cast<char>(board);
    std::string& info = fake.files["MSGINFO.BBS"];
    info.replace(4, 2, Le16(total));
    // Only boards 1 to 200 have a counter, the last at byte 404. Board 0 would land on the total
    // at 4, and board 201 on byte 406, just past the end of the record.
    if (board >= 1 && board <= 200) info.replace(4 + 2 * board, 2, Le16(boardCount));
  }

  // Opens the base and reads what the caller hands over, as a caller would.
  void OpenAndRead() {
    ASSERT_EQ(1, OpenBaseFiles());
    ASSERT_EQ(1, ReadHeaderRecord(&header, 1));
    ASSERT_EQ(1, ReadInfoRecord(&info));
    // The caller does not load the index entry. The filler shows afterwards whether RemoveMessage
    // put the entry there itself.
    std::memset(&index, 0x5A, sizeof index);
  }

  FakePlatform fake;
  MessageHeader header;
  IndexRecord index;
  InfoRecord info;
};

TEST_F(RemoveMessageTest, MarksTheMessageDeletedAndLowersItsCounts) {
  struct Case {
    const char* name;
    uint8_t attribute, board;
    uint16_t total, boardCount;
    uint16_t totalAfter, boardCountAfter;
  };
  const Case cases[] = {
      {"board 1", 0x00, 1, 10, 5, 9, 4},
      {"board 200, the last counter", 0x00, 200, 10, 5, 9, 4},
      {"other attribute bits kept", 0xFE, 7, 10, 5, 9, 4},
      {"both counts at 0 stay 0", 0x00, 1, 0, 0, 0, 0},
      {"board count at 0 stays 0", 0x00, 1, 3, 0, 2, 0},
      {"total at 0 stays 0", 0x00, 1, 0, 2, 0, 1},
      {"count 256 crosses a byte", 0x00, 2, 256, 256, 255, 255},
      // Outside 1 to 200 only totalCount falls, and only once.
      {"board 0", 0x00, 0, 10, 0, 9, 0},
      {"board 201", 0x00, 201, 10, 0, 9, 0},
      {"board 255", 0x00, 255, 10, 0, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Prepare(c.attribute, c.board, c.total, c.boardCount);
    // Copied after Prepare and edited below, so every byte that is not edited is expected to stay
    // as it was.
    std::map<std::string, std::string> expected = fake.files;
    OpenAndRead();

    EXPECT_EQ(1, RemoveMessage(&header, &index, &info, 1));

    // By hand: the deleted bit in header 1, number 0xFFFF in index entry 1
    // with its third byte kept, the two counts lowered.
    expected["MSGHDR.BBS"][187 + 24] = static_cast<char>(c.attribute | 0x01);
    expected["MSGIDX.BBS"].replace(3, 2, "\xFF\xFF");
    expected["MSGINFO.BBS"].replace(4, 2, Le16(c.totalAfter));
    if (c.board >= 1 && c.board <= 200) expected["MSGINFO.BBS"].replace(4 + 2 * c.board, 2, Le16(c.boardCountAfter));
    EXPECT_EQ(expected, fake.files);
    // The three buffers must match what now stands in the files, not only the files themselves.
    EXPECT_EQ(expected["MSGHDR.BBS"].substr(187, 187), BytesOf(&header, 187));
    EXPECT_EQ(expected["MSGIDX.BBS"].substr(3, 3), BytesOf(&index, 3));
    EXPECT_EQ(expected["MSGINFO.BBS"], BytesOf(&info, 406));
    CloseAllSlots();
  }
}

TEST_F(RemoveMessageTest, Board1ChangesOffsets4And6) {
  // 0x0102 is stored as 02 01 and falls to 0x0101; 0x0304 is stored as 04 03 and falls to 0x0303.
  // The checks below name single bytes, which pins the offsets as well as the values.
  Prepare(0x00, 1, 0x0102, 0x0304);
  OpenAndRead();
  EXPECT_EQ(1, RemoveMessage(&header, &index, &info, 1));
  const std::string& file = fake.files["MSGINFO.BBS"];
  EXPECT_EQ('\x01', file[4]);
  EXPECT_EQ('\x01', file[5]);
  EXPECT_EQ('\x03', file[6]);
  EXPECT_EQ('\x03', file[7]);
  EXPECT_EQ('\xFF', fake.files["MSGIDX.BBS"][3]);
  EXPECT_EQ('\xFF', fake.files["MSGIDX.BBS"][4]);
  EXPECT_EQ(Pattern(9, 2)[5], fake.files["MSGIDX.BBS"][5]);
}

// Removed once already: removing again changes no buffer and no file, so the
// counts do not fall twice, and the deleted bit is not carried into bit 1.
TEST_F(RemoveMessageTest, AlreadyDeletedChangesNothing) {
  for (uint8_t attribute : {0x01, 0x03, 0xFF}) {
    SCOPED_TRACE(static_cast<int>(attribute));
    SetUp();
    Prepare(attribute, 1, 10, 5);
    const std::map<std::string, std::string> before = fake.files;
    OpenAndRead();
    const std::string headerBefore = BytesOf(&header, 187), infoBefore = BytesOf(&info, 406);
    // This is still the 0x5A filler, so the comparison below shows that the index buffer is not
    // even loaded for a message already deleted.
    const std::string indexBefore = BytesOf(&index, 3);
    EXPECT_EQ(1, RemoveMessage(&header, &index, &info, 1));
    EXPECT_EQ(before, fake.files);
    EXPECT_EQ(headerBefore, BytesOf(&header, 187));
    EXPECT_EQ(infoBefore, BytesOf(&info, 406));
    EXPECT_EQ(indexBefore, BytesOf(&index, 3));
    CloseAllSlots();
  }
}

TEST_F(RemoveMessageTest, GoesOnWhenTheIndexEntryCannotBeRead) {
  // Entry 1 covers bytes 3 to 5, of which only 3 and 4 remain. Header and counts must change all
  // the same, while the index file keeps its five bytes.
  fake.files["MSGIDX.BBS"].resize(5);  // entry 1 cut short
  Prepare(0x00, 1, 10, 5);
  std::map<std::string, std::string> expected = fake.files;
  OpenAndRead();
  EXPECT_EQ(1, RemoveMessage(&header, &index, &info, 1));
  expected["MSGHDR.BBS"][187 + 24] = '\x01';
  // For board 1 the counts lie side by side, the total at 4 and the board count at 6, so one
  // replacement covers both: 10 becomes 9 and 5 becomes 4.
  expected["MSGINFO.BBS"].replace(4, 4, Le16(9) + Le16(4));
  EXPECT_EQ(expected, fake.files);
  EXPECT_EQ(std::string(3, '\x5A'), BytesOf(&index, 3));
}

TEST_F(RemoveMessageTest, ClosedBaseReturnsOneAndWritesNothing) {
  Prepare(0x00, 1, 10, 5);
  OpenAndRead();
  // Closed only after the buffers were filled, so RemoveMessage gets valid records but no open
  // file. It returns 1 even so, which means the result does not tell whether anything was written.
  CloseAllSlots();
  const std::map<std::string, std::string> before = fake.files;
  EXPECT_EQ(1, RemoveMessage(&header, &index, &info, 1));
  EXPECT_EQ(before, fake.files);
}

}  // namespace
