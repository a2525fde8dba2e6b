#include "run/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "msgbase/base_builder.h"
#include "msgbase/message_base.h"
#include "msgbase/message_text.h"
#include "msgbase/records.h"
#include "platform/fake_platform.h"
#include "stats/message_lines.h"
#include "stats/workers.h"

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


// Every figure of a statistics, rows in their order, for comparing two.
std::string Figures(const TextStatistics& statistics) {
  std::string out = std::to_string(statistics.messages()) + " " + std::to_string(statistics.bytes()) + " " +
                    std::to_string(statistics.quoted()) + "\n";
  for (const TextStatistics::Author& a : statistics.authors())
    out += a.name + " " + std::to_string(a.messages) + " " + std::to_string(a.bytes) + " " + std::to_string(a.quoted) +
           "\n";
  for (const auto* rows : {&statistics.programs(), &statistics.versions(), &statistics.origins(), &statistics.nets()}) {
    out += "--\n";
    for (const TextStatistics::Row& row : *rows)
      out += row.name + "|" + row.version + "|" + std::to_string(row.count) + "\n";
  }
  return out;
}

// A base of thousands of texts, enough for batches shared among workers and
// a batch counted alone: lines of every kind, split over blocks at any
// byte, with leftovers after a block's length, CR LF, lone LF and a NUL
// that ends a text, ranges that overlap, run past the end or are empty.
// `emptyBlocks` blocks without text come first.
void MakeManyTexts(std::string* file, std::vector<std::string>* headers, size_t emptyBlocks = 0) {
  std::mt19937 random(23);
  for (size_t i = 0; i < emptyBlocks; ++i) *file += Block("");
  const char* const lines[] = {"Hello there, all",
                               " AC> quoted here",
                               ">> and here",
                               "Ann> also",
                               "a > b is not",
                               "",
                               "\x01PID: Writer 2.5",
                               "\x01PID: Tosser/386 v1.11 beta",
                               "\x01MSGID: 2:280/1@fidonet 1a2b",
                               "\x01MSGID: 1:1/2.3 55",
                               "\x01MSGID: junk 12",
                               "\x01PATH: 280/1",
                               "SEEN-BY: 280/1 280/7",
                               "---",
                               "--- Editor 3.0",
                               "--- Edit",
                               "---- dashes",
                               " * Origin: Some board (2:280/7)",
                               " * Origin: Another (1:2/3.4)",
                               " * Origin: none here",
                               "   leading blanks > x",
                               "x"};
  std::vector<std::string> authors = {"Ann", "ANN", "Bob", "Carl Cole", "carl cole", "Dee"};
  for (int m = 0; m < 5000; ++m) {
    std::string text;
    const int count = static_cast<int>(random() % 40);
    for (int l = 0; l < count; ++l) {
      text += lines[random() % std::size(lines)];
      const unsigned end = random() % 10;
      text += end == 0 ? "\r\n" : end == 1 ? "\n" : "\r";
    }
    if (random() % 20 == 0) text += std::string("\0after the end\r", 15);
    const size_t first = file->size() / 256;
    size_t at = 0;
    do {  // blocks of 1 to 255 bytes of text, the rest leftovers
      const size_t used = std::min<size_t>(text.size() - at, 1 + random() % 255);
      std::string block(1, static_cast<char>(used));
      block += text.substr(at, used);
      while (block.size() < 256) block.push_back(static_cast<char>('a' + random() % 26));
      *file += block;
      at += used;
    } while (at < text.size());
    size_t blocks = file->size() / 256 - first;
    size_t start = first;
    if (m % 97 == 0) blocks = 0;
    if (m % 89 == 0 && first >= 3) start = first - 3;  // overlaps the texts before
    headers->push_back(
        Header(authors[random() % authors.size()], static_cast<uint16_t>(start), static_cast<uint16_t>(blocks)));
  }
  headers->push_back(Header("Eve", static_cast<uint16_t>(file->size() / 256 - 2), 50));  // past the end
}

// A header's author and the summary of its text read whole from `file`, as
// the reference the scan's figures are held against.
struct WholeText {
  std::string author;
  MessageSummary summary;
};
WholeText ReadAsAWhole(const std::string& file, const std::string& header) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  std::string text;
  AppendMessageText(reinterpret_cast<const uint8_t*>(file.data()), file.size(),
                    DecodeFixed16(bytes + kHeaderStartBlockOffset), DecodeFixed16(bytes + kHeaderNumBlocksOffset),
                    &text);
  char author[kNameFieldSize];
  CopyFieldText(bytes + kHeaderFromNameOffset, kNameFieldSize, author);
  return {author, SummarizeMessage(text)};
}

// Counted with threads, without, and one text at a time as a whole, the
// figures are the same, into one statistics and into two by turns.
TEST_F(TextScanTest, SharedAmongWorkersEveryFigureIsAsOneTextAtATime) {
  std::string file;
  std::vector<std::string> headers;
  MakeManyTexts(&file, &headers);
  ASSERT_LT(file.size() / 256, size_t{65536});
  ASSERT_GT(file.size() / 256, 3 * kParallelFrom);  // batches of 2,048 headers share their blocks out
  fake.files["MSGTXT.BBS"] = file;

  // One text at a time, each as a whole.
  TextStatistics whole[3];
  for (size_t i = 0; i < headers.size(); ++i) {
    const WholeText text = ReadAsAWhole(file, headers[i]);
    whole[0].Add(text.author, text.summary);
    whole[1 + i % 2].Add(text.author, text.summary);
  }
  ASSERT_GT(whole[0].origins().size(), 3u);
  ASSERT_GT(whole[0].quoted(), 0u);

  // Threads refused from the first, the fourth (a second set of
  // summarizers) or the seventh (the counter) on.
  for (int64_t refused : {0, 1, 4, 7}) {
    SCOPED_TRACE(refused);
    RefuseThreadsFrom(refused);
    EXPECT_EQ(1, OpenBaseFilesForReading());
    {
      TextScan scan;
      TextStatistics apart[2];
      for (size_t i = 0; i < headers.size(); ++i) {
        const auto* header = reinterpret_cast<const uint8_t*>(headers[i].data());
        scan.Take(header);
        scan.TakeInto(header, &apart[i % 2]);
      }
      EXPECT_EQ(Figures(whole[0]), Figures(scan.statistics()));
      EXPECT_EQ(Figures(whole[1]), Figures(apart[0]));
      EXPECT_EQ(Figures(whole[2]), Figures(apart[1]));
    }
    CloseMessageBase();
    RefuseThreadsFrom(0);
  }
}

// A file of many megabytes, read through the summarizers' windows: headers
// in any order of their blocks, and a text larger than a window, give the
// figures of the file read whole; a read that fails past the first window
// stops the run as one that fails at once.
TEST_F(TextScanTest, TextsInAnyOrderAndOfAnySizeGiveTheFiguresOfTheWholeFile) {
  std::string file;
  std::vector<std::string> headers;
  MakeManyTexts(&file, &headers, 5 * 4096);
  ASSERT_GT(file.size(), size_t{6} << 20);
  // Half a megabyte of text lines in one message.
  const size_t big = file.size() / 256;
  for (int b = 0; b < 2000; ++b) file += Block(std::string(200, static_cast<char>('a' + b % 26)) + "\r");
  headers.push_back(Header("Fay", static_cast<uint16_t>(big), 2000));
  std::shuffle(headers.begin(), headers.end(), std::mt19937(7));
  fake.files["MSGTXT.BBS"] = file;
  TextStatistics whole;
  for (const std::string& header : headers) {
    const WholeText text = ReadAsAWhole(file, header);
    whole.Add(text.author, text.summary);
  }
  for (int64_t refused : {0, 1}) {
    SCOPED_TRACE(refused ? "without threads" : "with threads");
    RefuseThreadsFrom(refused);
    EXPECT_EQ(1, OpenBaseFilesForReading());
    {
      TextScan scan;
      for (const std::string& header : headers) scan.Take(reinterpret_cast<const uint8_t*>(header.data()));
      EXPECT_EQ(Figures(whole), Figures(scan.statistics()));
    }
    CloseMessageBase();
    fake.failReadsAt = uint64_t{3} << 20;
    const Outcome outcome = Take(headers);
    fake.failReadsAt = UINT64_MAX;
    EXPECT_EQ(1, outcome.status);
    EXPECT_EQ("Error - Could not read MSGTXT.BBS: Input/output error\n", fake.console);
    fake.console.clear();
    CloseMessageBase();
    RefuseThreadsFrom(0);
  }
}

// Memory that runs out anywhere, on a worker or not: the one stop, and
// no figure.
TEST_F(TextScanTest, OutOfMemoryWhileSharedStopsTheRun) {
  std::string file;
  std::vector<std::string> headers;
  MakeManyTexts(&file, &headers);
  fake.files["MSGTXT.BBS"] = file;
  fake.workspaceAllocations = 0;
  ASSERT_EQ(-1, Take(headers).status);
  const int64_t steps = fake.workspaceAllocations;
  ASSERT_GT(steps, 8);
  for (int64_t k : {int64_t{2}, steps / 2, steps}) {
    SCOPED_TRACE(k);
    CloseMessageBase();
    fake.console.clear();
    fake.workspaceAllocations = 0;
    fake.failWorkspaceFrom = k;
    const Outcome outcome = Take(headers);
    fake.failWorkspaceFrom = 0;
    EXPECT_EQ(2, outcome.status);
    EXPECT_EQ("", outcome.figures);
    EXPECT_EQ("Error - Out of Memory at <13>", fake.console);
  }
}

}  // namespace
