// The record routines on real files in a fresh directory, through the
// platform of this system.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "msgbase/record_access.h"
#include "tests/record_access_test_util.h"

namespace {

namespace fs = std::filesystem;

// Each test starts with the five base files in a directory of its own, three records in each
// numbered file and one in MSGINFO.BBS. The working directory belongs to the whole process, so
// SetUp saves it and TearDown puts it back.
class RealFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(nullptr);
    std::random_device random;
    directory_ = fs::path(::testing::TempDir()) / ("quorix-records-" + std::to_string(random()));
    ASSERT_TRUE(fs::create_directory(directory_));
    previous_ = fs::current_path();
    fs::current_path(directory_);  // the base is opened by bare names
    Put("MSGHDR.BBS", Pattern(3 * 187, 1));
    Put("MSGIDX.BBS", Pattern(3 * 3, 2));
    Put("MSGINFO.BBS", Pattern(406, 3));
    Put("MSGTOIDX.BBS", Pattern(3 * 36, 4));
    Put("MSGTXT.BBS", Pattern(3 * 256, 5));
    ASSERT_EQ(1, OpenBaseFiles());
  }
  void TearDown() override {
    CloseAllSlots();
    // Left before the removal, since some systems refuse to delete the current directory.
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  static void Put(const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the next statement opens it.
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Get(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path directory_, previous_;
};

TEST_F(RealFilesTest, NumberedRecords) {
  const std::string untouched = Pattern(187, 9);
  MessageHeader header;
  EXPECT_EQ(1, ReadHeaderRecord(&header, 1));
  EXPECT_EQ(Pattern(3 * 187, 1).substr(187, 187), BytesOf(&header, 187));
  std::memcpy(&header, untouched.data(), 187);
  // Record 3 would begin at byte 561, the end of a file of three records, so nothing arrives and
  // the buffer keeps its bytes.
  EXPECT_EQ(0, ReadHeaderRecord(&header, 3));
  EXPECT_EQ(untouched, BytesOf(&header, 187));

  const std::string record = Pattern(187, 7);
  std::memcpy(&header, record.data(), 187);
  EXPECT_EQ(1, WriteHeaderRecord(&header, 2));
  EXPECT_EQ(Replaced(Pattern(3 * 187, 1), 2 * 187, record), Get("MSGHDR.BBS"));

  const std::string block = Pattern(256, 8);
  // The highest record number stretches the file to 65,536 * 256 = 16,777,216 bytes; an offset cut
  // to 16 bits would land at byte 65,280 instead.
  EXPECT_EQ(1, WriteTextBlock(reinterpret_cast<const TextBlock*>(block.data()), 65535));
  const std::string text = Get("MSGTXT.BBS");
  ASSERT_EQ(16777216u, text.size());
  EXPECT_EQ(Pattern(3 * 256, 5), text.substr(0, 3 * 256));
  EXPECT_EQ(block, text.substr(16776960));
  TextBlock back;
  EXPECT_EQ(1, ReadTextBlock(&back, 65535));
  EXPECT_EQ(block, BytesOf(&back, 256));
}

TEST_F(RealFilesTest, WholeRecords) {
  InfoRecord info;
  EXPECT_EQ(1, ReadInfoRecord(&info));
  EXPECT_EQ(Pattern(406, 3), BytesOf(&info, 406));
  // The first read left the stream at byte 406, and a whole-record read does not go back.
  EXPECT_EQ(0, ReadInfoRecord(&info));

  const std::string record = Pattern(406, 6);
  std::memcpy(&info, record.data(), 406);
  EXPECT_EQ(1, WriteInfoRecord(&info));
  EXPECT_EQ(record, Get("MSGINFO.BBS"));
  // The stream now stands right behind the only record.
  std::memcpy(&info, Pattern(406, 9).data(), 406);
  EXPECT_EQ(0, ReadInfoRecord(&info));
  EXPECT_EQ(Pattern(406, 9), BytesOf(&info, 406));

  Put("R453.DAT", Pattern(453, 1));
  std::unique_ptr<SharedFile> stream = GetPlatform().OpenShared("R453.DAT");
  ASSERT_NE(nullptr, stream);
  std::string buffer(453, '\0');
  EXPECT_EQ(1, ReadRecord453(buffer.data(), stream.get()));
  EXPECT_EQ(Pattern(453, 1), buffer);
  EXPECT_EQ(1, WriteRecord453(Pattern(453, 2).data(), stream.get()));
  EXPECT_EQ(Pattern(453, 2), Get("R453.DAT"));
  EXPECT_EQ(0, ReadRecord453(buffer.data(), stream.get()));
}

TEST_F(RealFilesTest, RemoveMessage) {
  std::string headers = Pattern(3 * 187, 1);
  // Byte 24 is the attribute and byte 26 the board of header 1. The deleted bit must be clear, or
  // RemoveMessage returns at once.
  headers[187 + 24] = '\x00';
  headers[187 + 26] = '\x01';
  std::string info = Pattern(406, 3);
  // The counts are 16 bits with the low byte first: 10 in total and 5 for board 1. The length 4 is
  // passed because the literal contains zero bytes.
  info.replace(4, 4, "\x0A\x00\x05\x00", 4);
  CloseAllSlots();
  Put("MSGHDR.BBS", headers);
  Put("MSGINFO.BBS", info);
  // Opening again puts the info stream at the start, where ReadInfoRecord needs it.
  ASSERT_EQ(1, OpenBaseFiles());

  MessageHeader header;
  IndexRecord index;
  InfoRecord infoRecord;
  ASSERT_EQ(1, ReadHeaderRecord(&header, 1));
  ASSERT_EQ(1, ReadInfoRecord(&infoRecord));
  EXPECT_EQ(1, RemoveMessage(&header, &index, &infoRecord, 1));

  headers[187 + 24] = '\x01';
  info.replace(4, 4, "\x09\x00\x04\x00", 4);
  EXPECT_EQ(headers, Get("MSGHDR.BBS"));
  // Only the number of index record 1, at bytes 3 and 4, changes; the third byte of the record
  // stays.
  EXPECT_EQ(Replaced(Pattern(9, 2), 3, "\xFF\xFF"), Get("MSGIDX.BBS"));
  EXPECT_EQ(info, Get("MSGINFO.BBS"));
  EXPECT_EQ(Pattern(3 * 36, 4), Get("MSGTOIDX.BBS"));
  EXPECT_EQ(Pattern(3 * 256, 5), Get("MSGTXT.BBS"));
}

}  // namespace
