// What the end-to-end tests share: the hand-worked console texts, file
// helpers and the fixture that runs the built program in a fresh directory
// on a small base and checks afterwards that the base was not changed.
#ifndef TESTS_END_TO_END_H_
#define TESTS_END_TO_END_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/records.h"
#include "tests/console_texts.h"
#include "tests/process.h"

namespace fs = std::filesystem;

inline const std::string kDone = "\nDone.\n\n * Total Run Time = # seconds! *\n\n";

inline const char* const kFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r", "Working... \\ \r"};

inline std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The seconds a run took vary; they are shown as # for the comparison.
inline std::string WithoutSeconds(const std::string& console) {
  static const std::regex seconds("(Messages Read in |Total Run Time = )[0-9]+ seconds");
  return std::regex_replace(console, seconds, "$1# seconds");
}

inline std::string Searching(int board) {
  return "Searching for Statistics on board " + std::to_string(board) + "\n\n";
}

inline std::string Header(int board, const std::string& to, const std::string& from, const std::string& subject) {
  MessageDraft message;
  message.board = board;
  message.toName = to;
  message.fromName = from;
  message.subject = subject;
  return MakeHeader(message, 1, 0, 0);
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("quorix-e2e-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<MessageDraft> messages = {
        {2, "All", "Sysop", "Welcome", "Hello all", 0},
        {2, "Sysop", "ann", "Re: Welcome", "Thanks", 0},
        {1, "x", "y", "Other", "", 0},
        {2, "ALL", "SYSOP", "welcome back", "", 0},
        {2, "Ann", "Bob", "Re: Welcome", "", 0},
    };
    UseBase(BuildBase(messages));
  }

  void TearDown() override {
    // A statistics run never writes to the base, whatever the outcome.
    for (const auto& [name, bytes] : baseBytes) {
      EXPECT_TRUE(fs::is_regular_file(dir / name)) << name << " is gone";
      if (fs::is_regular_file(dir / name)) {
        EXPECT_EQ(bytes, Slurp(dir / name)) << name << " changed";
      }
    }
    // Nor does it leave the file of an unfinished report behind.
    if (!partialMayRemain) {
      EXPECT_EQ(std::vector<std::string>{}, Partials(dir));
    }
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
  }

  // The files of unfinished reports in `directory`: ".<report>.quorix-XXXXXX".
  static std::vector<std::string> Partials(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
      std::string name = entry.path().filename().string();
      if (name[0] == '.' && name.find(".quorix-") != std::string::npos) found.push_back(name);
    }
    return found;
  }

  void UseBase(const BaseFiles& base) {
    ASSERT_TRUE(WriteBase(dir.string(), base));
    Remember();
  }

  void UseHeaders(const std::string& headers) {
    Spit(dir / "MSGHDR.BBS", headers);
    Remember();
  }

  // Takes the regular files of the directory but the reports (*.txt) as the base.
  void Remember() {
    baseBytes.clear();
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() != ".txt")
        baseBytes[entry.path().filename().string()] = Slurp(entry.path());
  }

  ProcessResult Run(const std::vector<std::string>& args, const ProcessOptions& options = {}) {
    ProcessResult result = RunProcess(dir.string(), QUORIX_RUNNER, QUORIX_PROGRAM, args, options);
    EXPECT_EQ("", result.errors);
    return result;
  }

  fs::path dir;
  std::map<std::string, std::string> baseBytes;  // every file of the base, as it must stay
  bool partialMayRemain = false;
};

#endif  // TESTS_END_TO_END_H_
