// The built program, run in temporary directories on fixture bases.
// Expected console texts and reports are written out here by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/records.h"
#include "tests/process.h"

namespace {

namespace fs = std::filesystem;

const std::string kBanner =
    "\n\nQuorix; Version 1.00 ; Hudson Message Base Statistics;\n"
    "By the Quorix developers; free for every sysop to use and share.\n\n";

const std::string kUsage =
    "Please supply all the arguments\n\a"
    "\n Usage:\n\n Quorix <board#> <outfile> [<BoardName>]\n\n"
    "   where,\n\n"
    "   <board#> is a number from 1 to 200, which is the actual Conference #\n"
    "   <outfile> is a File Name with optional Path where you want the results\n"
    "   [<BoardName>] is an OPTIONAL entry of the Conference Name\n";

const std::string kDone = "\nDone.\n\n * Total Run Time = # seconds! *\n\n";

const char* const kFrames[4] = {"Working... | \r", "Working... / \r", "Working... - \r", "Working... \\ \r"};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The seconds a run took vary; they are shown as # for the comparison.
std::string WithoutSeconds(const std::string& console) {
  static const std::regex seconds("(Messages Read in |Total Run Time = )[0-9]+ seconds");
  return std::regex_replace(console, seconds, "$1# seconds");
}

std::string Searching(int board) { return "Searching for Statistics on board " + std::to_string(board) + "\n\n"; }

std::string Header(int board, const std::string& to, const std::string& from, const std::string& subject) {
  MessageSpec message;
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
    std::vector<MessageSpec> messages = {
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
      if (fs::is_regular_file(dir / name)) {
        EXPECT_EQ(bytes, Slurp(dir / name)) << name << " changed";
      }
    }
    fs::remove_all(dir);
  }

  void UseBase(const BaseFiles& base) {
    ASSERT_TRUE(WriteBase(dir.string(), base));
    Remember();
  }

  void UseHeaders(const std::string& headers) {
    Spit(dir / "MSGHDR.BBS", headers);
    Remember();
  }

  void Remember() {
    baseBytes.clear();
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file() && entry.path().extension() != ".txt")
        baseBytes[entry.path().filename().string()] = Slurp(entry.path());
  }

  ProcessResult Run(const std::vector<std::string>& args) {
    ProcessResult result = RunProcess(dir.string(), QUORIX_RUNNER, QUORIX_PROGRAM, args);
    EXPECT_EQ("", result.errors);
    return result;
  }

  fs::path dir;
  std::map<std::string, std::string> baseBytes;
};

TEST_F(EndToEnd, TooFewArgumentsShowTheUsage) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"5"}}) {
    ProcessResult result = Run(args);
    EXPECT_EQ(3, result.status);
    EXPECT_EQ(kUsage, result.output);
  }
}

TEST_F(EndToEnd, ARejectedBoardLeavesAnExistingReportUntouched) {
  for (const char* board : {"0", "256", "abc"}) {
    SCOPED_TRACE(board);
    Spit(dir / "report.txt", "an older report");
    ProcessResult result = Run({board, "report.txt"});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("Invalid Board Number!\n", result.output);
    EXPECT_EQ("an older report", Slurp(dir / "report.txt"));
  }
}

TEST_F(EndToEnd, AcceptedBoardsAsAtolReadsThem) {
  struct Case {
    std::vector<std::string> args;
    int board;
    std::string boardLine;
  };
  const Case cases[] = {
      {{"257", "r.txt"}, 1, "  Message Base #1\r\n\r\n"},
      {{"-1", "r.txt"}, 255, "  Message Base #255\r\n\r\n"},
      {{" 7", "r.txt"}, 7, "  Message Base #7\r\n\r\n"},
      {{"+7", "r.txt", "Seven"}, 7, "  Message Base 'Seven'\r\n\r\n"},
      {{"7abc", "r.txt", "Board", "Seven"}, 7, "  Message Base #7\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProcessResult result = Run(c.args);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(kBanner + Searching(c.board) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
              WithoutSeconds(result.output));
    EXPECT_NE(std::string::npos, Slurp(dir / "r.txt").find(c.boardLine));
  }
}

TEST_F(EndToEnd, WholeReportOfASmallBoard) {
  ProcessResult result = Run({"2", "report.txt", "Chat"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" + kDone,
            WithoutSeconds(result.output));
  const std::string rule = " ======================================================================\r\n";
  const std::string program = "  Quorix v1.00   Subjects/Names Report  Hudson Message Base Statistics \r\n";
  const std::string head = rule + program + rule + "  Message Base 'Chat'\r\n\r\n";
  auto row = [](const std::string& text, int count) {
    return " " + text + std::string(68 - text.size(), '.') + std::to_string(count) + "\r\n";
  };
  const std::string expected =
      head + "                    Statistics on Subjects Written\r\n" +
      "  Subject                                                        Total\r\n" + rule +
      row("Re: Welcome", 2) + row("Welcome", 2) + rule + "  Total Messages = 4\r\n" + rule + "\f" +
      "\r\n\r\n" + head + "                              Statistics on Authors\r\n" +
      "  FROM:                                                          Total\r\n" + rule + row("Sysop", 2) +
      row("ann", 1) + row("Bob", 1) + rule + " Total Authors = 3\r\n" + rule + "\f" + "\r\n\r\n" + head +
      "                   Statistics on Authors Written To\r\n" +
      "  TO:                                                            Total\r\n" + rule + row("All", 2) +
      row("Ann", 1) + row("Sysop", 1) + rule + " Total Recipients = 3\r\n" + rule + rule + program +
      "  ---------------=======================================-------------- \r\n" +
      "     Quorix counts what your callers write, board by board.            \r\n" +
      "     Free software by the Quorix developers, for every sysop.          \r\n" + rule;
  EXPECT_EQ(expected, Slurp(dir / "report.txt"));
}

TEST_F(EndToEnd, EachMissingBaseFileIsNamed) {
  const struct {
    const char* name;
    const char* field;
  } files[] = {{"MSGHDR.BBS", "   MSGHDR.BBS "},   {"MSGIDX.BBS", "   MSGIDX.BBS "},
               {"MSGINFO.BBS", "  MSGINFO.BBS "}, {"MSGTOIDX.BBS", " MSGTOIDX.BBS "},
               {"MSGTXT.BBS", "   MSGTXT.BBS "}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    fs::path moved = dir / "aside";
    fs::rename(dir / file.name, moved);
    Spit(dir / "report.txt", "an older report");
    ProcessResult result = Run({"2", "report.txt"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(kBanner + "Error opening QBBS Files: " + file.field, result.output);
    EXPECT_EQ("an older report", Slurp(dir / "report.txt"));
    fs::rename(moved, dir / file.name);
  }
}

TEST_F(EndToEnd, ABaseFileThatCannotBeWrittenCountsAsFailed) {
  fs::rename(dir / "MSGINFO.BBS", dir / "aside");
  fs::create_directory(dir / "MSGINFO.BBS");  // root may write any file, but no one opens a directory for writing
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(kBanner + "Error opening QBBS Files:   MSGINFO.BBS ", result.output);
  EXPECT_FALSE(fs::exists(dir / "report.txt"));
}

TEST_F(EndToEnd, AReportInAMissingDirectorySaysWhy) {
  ProcessResult result = Run({"2", "no/such/dir/report.txt"});
  EXPECT_EQ(2, result.status);
  const std::string line = "Error - Could not create the report file no/such/dir/report.txt: ";
  ASSERT_EQ(kBanner + line, result.output.substr(0, kBanner.size() + line.size()));
  std::string reason = result.output.substr(kBanner.size() + line.size());
  EXPECT_GT(reason.size(), 1u) << "the system's reason";
  EXPECT_EQ('\n', reason.back());
}

TEST_F(EndToEnd, AFullDiskIsReportedAsAFailure) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ProcessResult result = Run({"2", "/dev/full"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(kBanner + Searching(2) + kFrames[0] + "5 Messages Read in # seconds.\n" +
                "Error - Could not write the report file /dev/full\n",
            WithoutSeconds(result.output));
}

TEST_F(EndToEnd, ScansInBatchesOfTwoHundredFifty) {
  struct Case {
    int records;
    int extraBytes;
    std::string frames;
  };
  const Case cases[] = {
      {0, 0, ""},
      {250, 0, kFrames[0]},
      {251, 0, std::string(kFrames[0]) + kFrames[1]},
      {1001, 0, std::string(kFrames[0]) + kFrames[1] + kFrames[2] + kFrames[3] + kFrames[0]},
      {3, 186, kFrames[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::string headers;
    for (int i = 0; i < c.records; ++i) headers += Header(i % 2 ? 2 : 3, "All", "Sysop", "Topic");
    headers += std::string(c.extraBytes, '\x02');
    UseHeaders(headers);
    ProcessResult result = Run({"2", "r.txt"});
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(kBanner + Searching(2) + c.frames + std::to_string(c.records) + " Messages Read in # seconds.\n" + kDone,
              WithoutSeconds(result.output));
    std::string report = Slurp(dir / "r.txt");
    EXPECT_NE(std::string::npos, report.find("  Total Messages = " + std::to_string(c.records / 2) + "\r\n"));
  }
}

TEST_F(EndToEnd, MoreThanSixtyFiveThousandMatchingHeaders) {
  std::string one = Header(4, "All", "Sysop", "Same");
  std::string headers;
  headers.reserve(one.size() * 65536);
  for (int i = 0; i < 65536; ++i) headers += one;
  UseHeaders(headers);
  ProcessResult result = Run({"4", "r.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, result.output.find("65536 Messages Read in "));
  std::string report = Slurp(dir / "r.txt");
  EXPECT_NE(std::string::npos, report.find(" Same" + std::string(64, '.') + "65536\r\n"));
  EXPECT_NE(std::string::npos, report.find("  Total Messages = 65536\r\n"));
}

TEST_F(EndToEnd, FindsBaseFilesWithLowerCaseNames) {
  for (const char* name : {"MSGHDR.BBS", "MSGIDX.BBS", "MSGINFO.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS"}) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::rename(dir / name, dir / lower);
  }
  Remember();
  ProcessResult result = Run({"2", "report.txt"});
  EXPECT_EQ(0, result.status);
  EXPECT_NE(std::string::npos, Slurp(dir / "report.txt").find("  Total Messages = 4\r\n"));
}

// Damaged bases: whatever the bytes, the run ends normally and the report
// holds its three sections.
TEST_F(EndToEnd, DamagedHeadersNeverCrashTheRun) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::string headers(kMessageHeaderSize * (50 + round * 100) + round * 31, '\0');
    for (char& c : headers) c = static_cast<char>(random() & 0xFF);
    for (size_t at = 0; at + kMessageHeaderSize <= headers.size(); at += kMessageHeaderSize) {
      headers[at + kHeaderBoardOffset] = static_cast<char>(1 + random() % 3);  // many on board 1
      if (round % 2) headers[at + kHeaderSubjectOffset] = '\xFF';            // far above capacity
    }
    UseHeaders(headers);
    ProcessResult result = Run({"1", "r.txt"});
    EXPECT_EQ(0, result.status);
    std::string report = Slurp(dir / "r.txt");
    EXPECT_NE(std::string::npos, report.find(" Total Recipients = "));
    EXPECT_TRUE(report.ends_with(" ======================================================================\r\n"));
  }
}

}  // namespace
