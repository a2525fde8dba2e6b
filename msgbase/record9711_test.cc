#include <gtest/gtest.h>

#include <string>

#include "msgbase/record_access.h"
#include "platform/fake_platform.h"
#include "tests/record_access_test_util.h"

namespace {

constexpr size_t kFieldSize = 39;
constexpr size_t kTextsAt = 1911;

size_t FieldAt(int i) { return kTextsAt + kFieldSize * i; }

class Record9711Test : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.files["R9711.DAT"] = Pattern(kRecord9711Size, 6);
    OpenSlot(Record9711File, fake.OpenShared("R9711.DAT"));
  }
  void TearDown() override { CloseAllSlots(); }

  // A record of pattern bytes whose 200 fields each hold `text`, its
  // terminator, and pattern bytes after it.
  static std::string WithTexts(const std::string& text) {
    std::string record = Pattern(kRecord9711Size, 1);
    for (int i = 0; i < 200; ++i) record.replace(FieldAt(i), text.size() + 1, text + '\0');
    return record;
  }

  FakePlatform fake;
};

TEST_F(Record9711Test, TwoHundredEmptyTextsBecomeZeroLengthBytes) {
  std::string record = WithTexts("");
  std::string expected = record;  // the terminator itself is the length byte 0
  EXPECT_EQ(1, WriteRecord9711(record.data()));
  EXPECT_EQ(expected, record);
  EXPECT_EQ(expected, fake.files["R9711.DAT"]);
  for (int i = 0; i < 200; ++i) EXPECT_EQ('\0', fake.files["R9711.DAT"][FieldAt(i)]) << i;
}

TEST_F(Record9711Test, ConvertsEveryFieldInPlaceAndKeepsTheRest) {
  std::string record = WithTexts("abc");
  const std::string longest(38, 'z');
  record.replace(FieldAt(0), 39, longest + '\0');
  record.replace(FieldAt(199), 39, longest + '\0');
  record.replace(FieldAt(7), 2, std::string("Q\0", 2));  // "Q", then "c\0" left from "abc"

  // By hand: length byte, the characters, and every byte after them as it was.
  std::string expected = record;
  for (int i = 0; i < 200; ++i) expected.replace(FieldAt(i), 4, "\003abc");
  expected.replace(FieldAt(0), 39, "\x26" + longest);
  expected.replace(FieldAt(199), 39, "\x26" + longest);
  expected.replace(FieldAt(7), 39, "\x01Q" + record.substr(FieldAt(7) + 2, 37));

  EXPECT_EQ(1, WriteRecord9711(record.data()));
  EXPECT_EQ(expected, record);
  EXPECT_EQ(expected, fake.files["R9711.DAT"]);

  // The read gives the bytes as stored, with nothing converted back.
  CloseSlot(Record9711File);
  OpenSlot(Record9711File, fake.OpenShared("R9711.DAT"));
  std::string back(kRecord9711Size, '\0');
  EXPECT_EQ(1, ReadRecord9711(back.data()));
  EXPECT_EQ(expected, back);
}

// A text of 39 characters has no terminator inside its field: counting it
// would run into the next field or, for the last one, past the record.
TEST_F(Record9711Test, TextTooLongForItsFieldIsRefused) {
  for (int field : {0, 100, 199}) {
    SCOPED_TRACE(field);
    std::string record = WithTexts("ok");
    record.replace(FieldAt(field), 39, std::string(39, 'x'));
    const std::string before = record;
    EXPECT_EQ(0, WriteRecord9711(record.data()));
    EXPECT_EQ(before, record);
    EXPECT_EQ(Pattern(kRecord9711Size, 6), fake.files["R9711.DAT"]);
  }
}

TEST_F(Record9711Test, ClosedSlotLeavesTheTextsUnconverted) {
  CloseSlot(Record9711File);
  std::string record = WithTexts("abc");
  const std::string before = record;
  EXPECT_EQ(0, WriteRecord9711(record.data()));
  EXPECT_EQ(before, record);
  EXPECT_EQ(Pattern(kRecord9711Size, 6), fake.files["R9711.DAT"]);
}

}  // namespace
