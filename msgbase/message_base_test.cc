/*
 * Drives the opening of the base on FakePlatform, whose tables of files, directories and read-only
 * names take the place of the disk. The tests compare the console text and the flags of the global
 * MessageBase. Every test starts with five empty files, and a stopped program arrives as a
 * ProgramExit exception that carries the status.
 */
#include "msgbase/message_base.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake_platform.h"

namespace {

class OpenMessageBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kBaseFileNames) fake.files[name] = "";
  }
  // MessageBase outlives the test, so its streams are released here, before `fake` is destroyed.
  void TearDown() override { CloseMessageBase(); }

  // Runs OpenMessageBase and returns the exit status, or -1 when it returned.
  int Open() {
    try {
      EXPECT_EQ(1, OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics"));
      return -1;
    } catch (const ProgramExit& stop) {
      return stop.status;
    }
  }

  FakePlatform fake;
  // The version is passed as "1.00 ", which puts the space before the semicolon.
  const std::string banner =
      "Quorix; Version 1.00 ; Hudson Message Base Statistics;\n"
      "By the Quorix developers; free for every sysop to use and share.\n\n";
};

TEST_F(OpenMessageBaseTest, AllPresentOpensEveryFile) {
  EXPECT_EQ(-1, Open());
  EXPECT_EQ(banner, fake.console);
  EXPECT_EQ(1, MessageBase.allOpen);
  EXPECT_EQ(0, MessageBase.failedCount);
  for (const BaseFile& file : MessageBase.files) {
    EXPECT_EQ(1, file.open);
    EXPECT_EQ(0, file.failed);
    EXPECT_NE(nullptr, file.stream);
  }
}

TEST_F(OpenMessageBaseTest, NamesEveryFailedFileInTableOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> missing;
    std::vector<std::string> directories;
    std::string tail;
  };
  // Names are right-aligned in 13 columns and followed by a space, so the 10 characters of
  // MSGTXT.BBS get three spaces in front and the 12 of MSGTOIDX.BBS one. "all five" lists its
  // files out of order to show that the output follows the table.
  const Case cases[] = {
      {"only MSGTXT.BBS", {"MSGTXT.BBS"}, {}, "   MSGTXT.BBS "},
      {"MSGTOIDX.BBS has 12 characters", {"MSGTOIDX.BBS"}, {}, " MSGTOIDX.BBS "},
      {"all five",
       {"MSGTXT.BBS", "MSGHDR.BBS", "MSGTOIDX.BBS", "MSGINFO.BBS", "MSGIDX.BBS"},
       {},
       "   MSGHDR.BBS    MSGIDX.BBS   MSGINFO.BBS  MSGTOIDX.BBS    MSGTXT.BBS "},
      {"a directory counts as failed", {}, {"MSGINFO.BBS"}, "  MSGINFO.BBS "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform local;
    for (const char* name : kBaseFileNames) local.files[name] = "x";
    for (const std::string& name : c.missing) local.files.erase(name);
    for (const std::string& name : c.directories) local.directories.insert(name);
    int status = -1;
    try {
      OpenMessageBase("Quorix", "1.00 ", "Hudson Message Base Statistics");
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(1, status);
    EXPECT_EQ(banner + "Error opening QBBS Files: " + c.tail, local.console);
    EXPECT_EQ(0, MessageBase.allOpen);
    EXPECT_EQ(c.missing.size() + c.directories.size(), MessageBase.failedCount);
    for (int i = 0; i < kBaseFileCount; ++i) EXPECT_EQ(1 - MessageBase.files[i].open, MessageBase.files[i].failed);
    // Closes while `local`, which the streams came from, still exists.
    CloseMessageBase();
  }
  // The cases ran on platforms that are gone by now, so the fixture's own is made current again.
  SetPlatform(&fake);
}

// The run opens the base for reading only: files that may not be written
// open, and nothing written through MessageBase reaches them. Callers that
// change the base open it for writing, where such a file fails.
TEST_F(OpenMessageBaseTest, TheRunOpensTheBaseForReadingOnly) {
  fake.files["MSGHDR.BBS"] = "header";
  for (const char* name : kBaseFileNames) fake.readOnly.insert(name);
  EXPECT_EQ(-1, Open());
  EXPECT_EQ(banner, fake.console);
  EXPECT_EQ(0u, MessageBase.files[kHeaderFile].stream->Write("x", 1));
  EXPECT_EQ("header", fake.files["MSGHDR.BBS"]);
  CloseMessageBase();

  EXPECT_EQ(0, OpenBaseFiles());
  // All five count as failed, which shows that the first failure does not end the attempts.
  EXPECT_EQ(kBaseFileCount, MessageBase.failedCount);
  fake.readOnly.clear();
  // No close is needed in between: opening resets the counts and flags itself.
  EXPECT_EQ(1, OpenBaseFiles());
  EXPECT_EQ(1u, MessageBase.files[kHeaderFile].stream->Write("H", 1));
  // Only the first byte changed, so opening for writing keeps the old contents.
  EXPECT_EQ("Header", fake.files["MSGHDR.BBS"]);
}

TEST_F(OpenMessageBaseTest, FindsLowerCaseNames) {
  fake.files.erase("MSGHDR.BBS");
  fake.files["msghdr.bbs"] = "abc";
  EXPECT_EQ(-1, Open());
  char bytes[4] = {};
  // Four bytes are asked for and three exist; the untouched zero ends the string for the next
  // check.
  EXPECT_EQ(3u, MessageBase.files[kHeaderFile].stream->Read(bytes, 4));
  EXPECT_STREQ("abc", bytes);
}

}  // namespace
