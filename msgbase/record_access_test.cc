/*
 * Checks the routines that move fixed-size records between a caller's buffer and a file slot: they
 * give 1 for a whole record moved, otherwise 0 with the buffer unchanged. Two tables of cases
 * drive most tests, one for routines that take a record number and one for routines that move a
 * single whole record, so a new routine is covered by adding a row. The slots are globals, filled
 * either with files of the in-memory platform or with a scripted stream that records seeks and can
 * refuse them. A table test opens a slot, calls through the row and closes the slot before the
 * next case.
 */
#include "msgbase/record_access.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "tests/record_access_test_util.h"

namespace {

// The stream that the 453-byte routines are handed.
BaseFile callerStream;

// One routine pair that addresses records by number. The callables take untyped pointers, so one
// test body can drive record types that share nothing but having a fixed size.
struct NumberedCase {
  const char* name;
  BaseFile* slot;
  const char* file;
  size_t size;
  std::function<uint16_t(void*, uint16_t)> read;
  std::function<uint16_t(const void*, uint16_t)> write;
  // Kept as a literal so that the test does not repeat the multiplication it checks: 187 * 65,535
  // = 12,255,045, far beyond 16 bits.
  uint64_t record65535At;  // n * size for n = 65,535, worked out by hand
};

// The size column must equal what the routine moves, since the tests derive buffers and file
// contents from it. The labels count aux slots from 1 and the array from 0, so slot 3 is
// AuxFiles[2].
std::vector<NumberedCase> NumberedCases() {
  return {
      {"MSGHDR.BBS", &MessageBase.files[kHeaderFile], "MSGHDR.BBS", 187,
       [](void* b, uint16_t n) { return ReadHeaderRecord(static_cast<MessageHeader*>(b), n); },
       [](const void* b, uint16_t n) { return WriteHeaderRecord(static_cast<const MessageHeader*>(b), n); }, 12255045},
      {"MSGIDX.BBS", &MessageBase.files[kIndexFile], "MSGIDX.BBS", 3,
       [](void* b, uint16_t n) { return ReadIndexRecord(static_cast<IndexRecord*>(b), n); },
       [](const void* b, uint16_t n) { return WriteIndexRecord(static_cast<const IndexRecord*>(b), n); }, 196605},
      {"MSGTOIDX.BBS", &MessageBase.files[kToIndexFile], "MSGTOIDX.BBS", 36,
       [](void* b, uint16_t n) { return ReadToIndexRecord(static_cast<ToIndexRecord*>(b), n); },
       [](const void* b, uint16_t n) { return WriteToIndexRecord(static_cast<const ToIndexRecord*>(b), n); }, 2359260},
      {"MSGTXT.BBS", &MessageBase.files[kTextFile], "MSGTXT.BBS", 256,
       [](void* b, uint16_t n) { return ReadTextBlock(static_cast<TextBlock*>(b), n); },
       [](const void* b, uint16_t n) { return WriteTextBlock(static_cast<const TextBlock*>(b), n); }, 16776960},
      {"aux slot 3", &AuxFiles[2], "AUX3.DAT", 158, ReadRecord158, WriteRecord158, 10354530},
      {"aux slot 4", &AuxFiles[3], "AUX4.DAT", 7, ReadRecord7, WriteRecord7, 458745},
      {"aux slot 5", &AuxFiles[4], "AUX5.DAT", 125, ReadRecord125, WriteRecord125, 8191875},
  };
}

// A routine pair without a record number: the read takes what lies at the stream's position, the
// write goes to byte 0.
struct WholeCase {
  const char* name;
  BaseFile* slot;
  const char* file;
  size_t size;
  std::function<uint16_t(void*)> read;
  std::function<uint16_t(const void*)> write;  // null: tested on its own
};

// The lambdas fetch callerStream's stream when they are called, not when the table is built, so a
// table made before Open still hands over the stream opened later.
std::vector<WholeCase> WholeCases() {
  return {
      {"MSGINFO.BBS", &MessageBase.files[kInfoFile], "MSGINFO.BBS", 406,
       [](void* b) { return ReadInfoRecord(static_cast<InfoRecord*>(b)); },
       [](const void* b) { return WriteInfoRecord(static_cast<const InfoRecord*>(b)); }},
      {"aux slot 1", &AuxFiles[0], "AUX1.DAT", 168, ReadRecord168, WriteRecord168},
      {"aux slot 2", &AuxFiles[1], "AUX2.DAT", 71, ReadRecord71, WriteRecord71},
      {"9711-byte record", &Record9711File, "R9711.DAT", 9711, ReadRecord9711, nullptr},
      // FixedBuffer400 stands in for the buffer: filled from it before, copied back after.
      {"400-byte record", &Record400File, "R400.DAT", 400,
       [](void* b) {
         // The caller's bytes go in first, so a read that moves nothing copies the same bytes back
         // and the untouched check works here as for the other routines.
         std::memcpy(FixedBuffer400, b, kRecord400Size);
         uint16_t moved = ReadRecord400();
         std::memcpy(b, FixedBuffer400, kRecord400Size);
         return moved;
       },
       [](const void* b) {
         std::memcpy(FixedBuffer400, b, kRecord400Size);
         return WriteRecord400();
       }},
      {"453-byte record on the caller's stream", &callerStream, "R453.DAT", 453,
       [](void* b) { return ReadRecord453(b, callerStream.stream.get()); },
       [](const void* b) { return WriteRecord453(b, callerStream.stream.get()); }},
  };
}

class RecordAccessTest : public ::testing::Test {
 protected:
  // The slots outlive the fixture, while their streams point into fake. Closing them here, before
  // fake is destroyed, also covers a test that stopped early at a failed ASSERT.
  void TearDown() override {
    CloseAllSlots();
    CloseSlot(callerStream);
  }
  // The file must already be in fake.files, because OpenShared creates nothing and gives null for
  // a name it does not find.
  void Open(BaseFile& slot, const char* file) { OpenSlot(slot, fake.OpenShared(file)); }

  FakePlatform fake;
};

TEST_F(RecordAccessTest, NumberedRoutinesMoveOneRecordAtItsPosition) {
  for (const NumberedCase& c : NumberedCases()) {
    SCOPED_TRACE(c.name);
    const size_t size = c.size;
    // Three whole records and a fourth cut one byte short.
    const std::string file = Pattern(4 * size - 1, 1);
    // For size 3 the file has 11 bytes: records 0 to 2 fill bytes 0 to 8, and record 3 has only
    // bytes 9 and 10.
    fake.files[c.file] = file;
    Open(*c.slot, c.file);

    const std::string untouched = Pattern(size, 9);
    std::string buffer = untouched;
    // Record 1 is read before record 0, so a routine that merely read on from the stream's
    // position would fail at once.
    EXPECT_EQ(1, c.read(buffer.data(), 1));
    EXPECT_EQ(file.substr(size, size), buffer);
    EXPECT_EQ(1, c.read(buffer.data(), 0));
    EXPECT_EQ(file.substr(0, size), buffer);
    // Record 3 is one byte short, record 4 starts just past the end and 65,535 lies far beyond it.
    // The partial bytes of record 3 must not reach the buffer.
    for (uint16_t beyond : {3, 4, 65535}) {
      SCOPED_TRACE(beyond);
      buffer = untouched;
      EXPECT_EQ(0, c.read(buffer.data(), beyond));
      EXPECT_EQ(untouched, buffer);
    }
    EXPECT_EQ(file, fake.files[c.file]);

    const std::string one = Pattern(size, 2), zero = Pattern(size, 3), three = Pattern(size, 4);
    EXPECT_EQ(1, c.write(one.data(), 1));
    std::string expected = Replaced(file, size, one);
    EXPECT_EQ(expected, fake.files[c.file]);
    EXPECT_EQ(1, c.write(zero.data(), 0));
    expected = Replaced(expected, 0, zero);
    EXPECT_EQ(expected, fake.files[c.file]);
    EXPECT_EQ(1, c.write(three.data(), 3));  // completes the cut record
    expected = Replaced(expected, 3 * size, three);
    ASSERT_EQ(4 * size, expected.size());
    EXPECT_EQ(expected, fake.files[c.file]);
    // The last write left the stream behind record 3, so this read has to seek back to find record
    // 1.
    EXPECT_EQ(1, c.read(buffer.data(), 1));
    EXPECT_EQ(one, buffer);
    CloseSlot(*c.slot);
  }
}

TEST_F(RecordAccessTest, NumberedPositionsDoNotWrap) {
  for (const NumberedCase& c : NumberedCases()) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    auto owned = std::make_unique<ScriptedFile>(&bytes);
    // The slot takes ownership of the stream, so this plain pointer is good only until CloseSlot
    // below.
    ScriptedFile* stream = owned.get();
    OpenSlot(*c.slot, std::move(owned));
    std::string buffer(c.size, 'r');
    c.read(buffer.data(), 65535);
    c.write(buffer.data(), 65535);
    // For the 256-byte text block, 256 * 256 = 65,536 is the first product that no longer fits 16
    // bits.
    c.read(buffer.data(), 256);
    // One seek per call, to number * size counted from the start of the file.
    EXPECT_EQ((std::vector<uint64_t>{c.record65535At, c.record65535At, 256 * c.size}), stream->seeks);
    // The stream began empty, so the write alone sets the length; for 3-byte records that is
    // 196,605 + 3 = 196,608.
    EXPECT_EQ(c.record65535At + c.size, bytes.size());
    CloseSlot(*c.slot);
  }
}

// 65,535 * 256 = 16,776,960 is the highest start a 16-bit block number can reach. With the block
// itself the file ends at 16,777,216, which is 2 to the 24th.
TEST_F(RecordAccessTest, LastTextBlockLiesAtByte16776960) {
  fake.files["MSGTXT.BBS"] = "";
  Open(MessageBase.files[kTextFile], "MSGTXT.BBS");
  const std::string block = Pattern(kTextBlockSize, 5);
  EXPECT_EQ(1, WriteTextBlock(reinterpret_cast<const TextBlock*>(block.data()), 65535));
  const std::string& file = fake.files["MSGTXT.BBS"];
  // Stops here on a file that is too short, because substr below throws when its start lies past
  // the end.
  ASSERT_EQ(16777216u, file.size());
  EXPECT_EQ(std::string(16776960, '\0'), file.substr(0, 16776960));
  EXPECT_EQ(block, file.substr(16776960));
  TextBlock back{};
  EXPECT_EQ(1, ReadTextBlock(&back, 65535));
  EXPECT_EQ(block, BytesOf(&back, kTextBlockSize));
}

TEST_F(RecordAccessTest, WholeRoutinesReadWhereTheStreamStandsAndWriteAtTheStart) {
  for (const WholeCase& c : WholeCases()) {
    SCOPED_TRACE(c.name);
    const size_t size = c.size;
    const std::string file = Pattern(size, 1);
    fake.files[c.file] = file;
    Open(*c.slot, c.file);

    const std::string untouched = Pattern(size, 9);
    std::string buffer = untouched;
    EXPECT_EQ(1, c.read(buffer.data()));
    EXPECT_EQ(file, buffer);
    buffer = untouched;
    EXPECT_EQ(0, c.read(buffer.data()));  // no rewind: the stream stands at the end
    EXPECT_EQ(untouched, buffer);
    EXPECT_EQ(file, fake.files[c.file]);

    if (c.write) {
      const std::string record = Pattern(size, 2);
      // The stream stands at the end after the reads, so a write without a rewind would append and
      // double the file.
      EXPECT_EQ(1, c.write(record.data()));
      EXPECT_EQ(record, fake.files[c.file]);
      EXPECT_EQ(0, c.read(buffer.data()));  // behind the record it just wrote
      EXPECT_EQ(untouched, buffer);

      // The assignment replaces the bytes inside the same map entry, so the open stream sees an
      // empty file while its position is still behind the old record. Only a write that seeks to 0
      // leaves exactly the record; otherwise zero bytes would come before it.
      fake.files[c.file] = "";  // an empty file takes the record
      EXPECT_EQ(1, c.write(record.data()));
      EXPECT_EQ(record, fake.files[c.file]);
    }
    CloseSlot(*c.slot);

    // One byte short: the read must give 0 and keep the partial bytes out of buffer, which still
    // holds the untouched pattern.
    fake.files[c.file] = Pattern(size - 1, 1);
    Open(*c.slot, c.file);
    EXPECT_EQ(0, c.read(buffer.data()));
    EXPECT_EQ(untouched, buffer);
    CloseSlot(*c.slot);
  }
}

TEST_F(RecordAccessTest, InfoRecordAfterOpeningTheBase) {
  for (const char* name : kBaseFileNames) fake.files[name] = Pattern(1000, 7);
  // Exactly one record long, so the second read below finds nothing. In the 1,000 bytes set above
  // it would have found another whole record at byte 406.
  fake.files["MSGINFO.BBS"] = Pattern(kInfoRecordSize, 1);
  // Opening has to leave the info stream at byte 0, because ReadInfoRecord reads where the stream
  // stands.
  ASSERT_EQ(1, OpenBaseFiles());
  InfoRecord info{};
  EXPECT_EQ(1, ReadInfoRecord(&info));
  EXPECT_EQ(fake.files["MSGINFO.BBS"], BytesOf(&info, kInfoRecordSize));
  EXPECT_EQ(0, ReadInfoRecord(&info));
}

// Every slot closed, every file present: nothing moves in either direction.
TEST_F(RecordAccessTest, ClosedSlotsGiveZeroAndTouchNothing) {
  // With the files present, a result of 0 cannot be blamed on a missing file.
  for (const NumberedCase& c : NumberedCases()) fake.files[c.file] = Pattern(4 * c.size, 1);
  for (const WholeCase& c : WholeCases()) fake.files[c.file] = Pattern(c.size, 1);
  const std::map<std::string, std::string> before = fake.files;
  for (const NumberedCase& c : NumberedCases()) {
    SCOPED_TRACE(c.name);
    const std::string untouched = Pattern(c.size, 9);
    std::string buffer = untouched;
    EXPECT_EQ(0, c.read(buffer.data(), 1));
    EXPECT_EQ(0, c.write(buffer.data(), 1));
    EXPECT_EQ(untouched, buffer);
  }
  for (const WholeCase& c : WholeCases()) {
    SCOPED_TRACE(c.name);
    const std::string untouched = Pattern(c.size, 9);
    std::string buffer = untouched;
    EXPECT_EQ(0, c.read(buffer.data()));
    if (c.write) {
      EXPECT_EQ(0, c.write(buffer.data()));
    }
    EXPECT_EQ(untouched, buffer);
  }
  std::string record453 = Pattern(kRecord453Size, 9);
  // This pair takes its stream as an argument, so a null stream plays the part of the closed slot.
  EXPECT_EQ(0, ReadRecord453(record453.data(), nullptr));
  EXPECT_EQ(0, WriteRecord453(record453.data(), nullptr));
  EXPECT_EQ(Pattern(kRecord453Size, 9), record453);
  EXPECT_EQ(before, fake.files);
}

// The base is open but the slots of the 9,711- and 400-byte records are not:
// MSGHDR.BBS and MSGIDX.BBS keep their first records.
TEST_F(RecordAccessTest, OwnSlotsKeepTheHeaderAndIndexFilesIntact) {
  // At 10,000 bytes each file has room for a 9,711-byte or a 400-byte record, so a routine that
  // strayed into a base slot would succeed and be noticed.
  for (const char* name : kBaseFileNames) fake.files[name] = Pattern(10000, 3);
  ASSERT_EQ(1, OpenBaseFiles());
  const std::map<std::string, std::string> before = fake.files;
  std::string record(kRecord9711Size, '\0');
  EXPECT_EQ(0, WriteRecord9711(record.data()));
  EXPECT_EQ(std::string(kRecord9711Size, '\0'), record);  // not converted
  EXPECT_EQ(0, ReadRecord9711(record.data()));
  const std::string fixed = Pattern(kRecord400Size, 4);
  std::memcpy(FixedBuffer400, fixed.data(), kRecord400Size);
  EXPECT_EQ(0, WriteRecord400());
  EXPECT_EQ(0, ReadRecord400());
  EXPECT_EQ(fixed, BytesOf(FixedBuffer400, kRecord400Size));
  EXPECT_EQ(before, fake.files);
  MessageHeader header{};
  EXPECT_EQ(1, ReadHeaderRecord(&header, 0));
  EXPECT_EQ(before.at("MSGHDR.BBS").substr(0, kMessageHeaderSize), BytesOf(&header, kMessageHeaderSize));
}

TEST_F(RecordAccessTest, RefusedPositionsAndShortWritesGiveZero) {
  std::string bytes = Pattern(3 * kMessageHeaderSize, 1);
  const std::string before = bytes;
  auto owned = std::make_unique<ScriptedFile>(&bytes);
  ScriptedFile* stream = owned.get();
  OpenSlot(MessageBase.files[kHeaderFile], std::move(owned));
  stream->refuseSeeks = true;
  const std::string untouched = Pattern(kMessageHeaderSize, 9);
  MessageHeader header;
  std::memcpy(&header, untouched.data(), kMessageHeaderSize);
  EXPECT_EQ(0, ReadHeaderRecord(&header, 1));
  EXPECT_EQ(untouched, BytesOf(&header, kMessageHeaderSize));
  EXPECT_EQ(0, WriteHeaderRecord(&header, 1));
  EXPECT_EQ(before, bytes);  // nothing written where the stream happened to stand

  std::string record453 = Pattern(kRecord453Size, 2);
  std::string file453 = Pattern(kRecord453Size, 1);
  ScriptedFile caller(&file453);
  // Leaves the stream at byte 10. A write that ignored the refused seek would land there and
  // change file453. The first ten bytes of record453 are overwritten on the way, which no check
  // below depends on.
  caller.Read(record453.data(), 10);  // moved away from the start
  caller.refuseSeeks = true;
  EXPECT_EQ(0, WriteRecord453(record453.data(), &caller));
  EXPECT_EQ(Pattern(kRecord453Size, 1), file453);

  caller.refuseSeeks = false;
  // Lets 452 of the 453 bytes through: a record written in part counts as not written.
  caller.writeLimit = kRecord453Size - 1;
  EXPECT_EQ(0, WriteRecord453(record453.data(), &caller));
  stream->refuseSeeks = false;
  stream->writeLimit = 10;
  EXPECT_EQ(0, WriteHeaderRecord(&header, 1));
}

}  // namespace
