/*
 * Checks CheckFileName and FileExists against tables of names and real files, and ZeroInt with one
 * value. The name cases work on plain buffers and need no files. The joining cases run on the real
 * platform in a temporary directory that the fixture builds and removes, while the length limit is
 * tried on FakePlatform, whose file map takes names of any length.
 */
#include "console/file_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/fake_platform.h"

namespace {

namespace fs = std::filesystem;

TEST(CheckFileName, AcceptsAndNormalisesOrRefusesUnchanged) {
  struct Case {
    const char* name;
    int16_t result;
    const char* nameAfter;
  };
  const Case cases[] = {
      {"readme.txt", 1, "README.TXT"},
      {"my file.doc", 1, "MYFILE.DOC"},
      {"longfilename", 1, "LONGFILENAME"},
      {"AB.X  ", 1, "AB.X"},      // two spaces after the dot: three characters there
      {"AB.X   ", 0, "AB.X   "},  // three spaces: four characters after the dot
      {".txt", 1, ".TXT"},
      {"name.", 1, "NAME."},
      {"   ", 1, ""},
      {"$%-@#&.019", 1, "$%-@#&.019"},
      {"a.b.c", 0, "a.b.c"},
      {"a..b", 0, "a..b"},
      {"name.text", 0, "name.text"},
      {"", 0, ""},
      {"abcdefghijklm", 0, "abcdefghijklm"},  // 13 characters
      {"a_b", 0, "a_b"},
      {"a~b", 0, "a~b"},
      {"a*b", 0, "a*b"},
      {"a\tb", 0, "a\tb"},
      {"caf\x82", 0, "caf\x82"},  // a code page 437 letter is not in the table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[32];
    // The fill makes a write past the name visible: a Q that changed fails the last check of the
    // loop.
    std::memset(name, 'Q', sizeof name);
    std::strcpy(name, c.name);
    EXPECT_EQ(c.result, CheckFileName(name));
    EXPECT_STREQ(c.nameAfter, name);
    // Starts after the typed name's terminator, not the shortened one's: "my file.doc" shrinks
    // from 11 to 10 characters, and the check begins at index 12.
    for (size_t i = std::strlen(c.name) + 1; i < sizeof name; ++i) EXPECT_EQ('Q', name[i]) << i;
  }
}

// On the real platform, in a temporary directory holding DATA/, DATA/FILE.TXT
// and, beside DATA/, the file DATAFILE.TXT.
class FileExistsTest : public ::testing::Test {
 protected:
  FileExistsTest() {
    std::random_device random;
    fs::path base;
    // create_directory returns false when the directory already exists, so the loop draws numbers
    // until the test has a fresh one, which remove_all may later delete whole.
    do {
      base = fs::temp_directory_path() / ("quorix-files-" + std::to_string(random()));
    } while (!fs::create_directory(base));
    base_ = base.generic_string();
    fs::create_directory(base_ + "/DATA");
    std::ofstream(base_ + "/DATA/FILE.TXT") << "x";
  }
  ~FileExistsTest() override { fs::remove_all(base_); }

  std::string base_;
};

TEST_F(FileExistsTest, JoinsDirectoryAndNameWithoutSeparator) {
  EXPECT_EQ(1, FileExists((base_ + "/DATA/").c_str(), "FILE.TXT"));
  EXPECT_EQ(1, FileExists((base_ + "/DATA").c_str(), "/FILE.TXT"));
  EXPECT_EQ(0, FileExists((base_ + "/DATA").c_str(), "FILE.TXT"));  // tests .../DATAFILE.TXT
  std::ofstream(base_ + "/DATAFILE.TXT") << "x";
  EXPECT_EQ(1, FileExists((base_ + "/DATA").c_str(), "FILE.TXT"));
  EXPECT_EQ(0, FileExists((base_ + "/DATA/").c_str(), "NONE.TXT"));
}

TEST_F(FileExistsTest, WithoutNameTestsTheDirectoryText) {
  EXPECT_EQ(1, FileExists((base_ + "/DATA").c_str(), nullptr));
  EXPECT_EQ(1, FileExists((base_ + "/DATA/FILE.TXT").c_str(), nullptr));
  EXPECT_EQ(1, FileExists((base_ + "/DATA").c_str(), ""));
  EXPECT_EQ(0, FileExists((base_ + "/NONE").c_str(), nullptr));
}

TEST(FileExists, JoinedPathOverSixtySevenCharactersIsNotTested) {
  FakePlatform fake;
  const std::string directory(60, 'd');
  // Both names exist in the fake, so the 0 expected for 60 + 8 = 68 characters can come only from
  // the length limit, not from a missing file.
  fake.files[directory + "ABC.TXT"] = "";   // 67 characters
  fake.files[directory + "ABCD.TXT"] = "";  // 68 characters
  fake.files[std::string(67, 'n')] = "";
  fake.files[std::string(68, 'n')] = "";
  EXPECT_EQ(1, FileExists(directory.c_str(), "ABC.TXT"));
  EXPECT_EQ(0, FileExists(directory.c_str(), "ABCD.TXT"));
  EXPECT_EQ(1, FileExists(std::string(67, 'n').c_str(), nullptr));
  EXPECT_EQ(0, FileExists(std::string(68, 'n').c_str(), nullptr));
  EXPECT_EQ(0, FileExists(std::string(500, 'n').c_str(), std::string(500, 'm').c_str()));
}

TEST(ZeroInt, StoresZero) {
  // Both bytes of the start value are non-zero, so clearing only one of them would fail.
  int16_t value = -12345;
  ZeroInt(&value);
  EXPECT_EQ(0, value);
}

}  // namespace
