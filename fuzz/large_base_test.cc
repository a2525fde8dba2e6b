// The independent count of an expanded large base, on descriptions whose
// outcome follows from the description alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fuzz/large_base.h"

namespace {

// The bytes get a named string so that the pointer handed to ExpandLargeBase stays valid through
// the call. Going through Bytes() makes the tests read a description in its encoded form, as the
// fuzz target does.
LargeBase Expand(const LargeBaseDescription& description) {
  const std::string bytes = description.Bytes();
  return ExpandLargeBase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(LargeBase, CountsWhatTheDescriptionSays) {
  struct Case {
    const char* name;
    std::function<void(LargeBaseDescription&)> set;
    uint64_t messages, undated;
  };
  // Each case changes a default description, which has 5,000 headers. In `options`, 2 is
  // --skip-deleted, 16 --since and 32 --until; 255 in `deleted`, `unreadable` or `outside` touches
  // all headers. Unreadable dates are expected in `undated` under a period alone: without one the
  // same 5,000 headers count as messages.
  const Case cases[] = {
      {"every header on the board", [](LargeBaseDescription& d) { d.otherBoards = 0; }, 5000, 0},
      {"the count wraps at 70,001", [](LargeBaseDescription& d) { d.headers = 70001; }, 0, 0},
      {"the most headers", [](LargeBaseDescription& d) { d.headers = 70000, d.share = 255; }, 70000, 0},
      {"every header deleted and skipped",
       [](LargeBaseDescription& d) { d.otherBoards = 0, d.deleted = 255, d.options = 2; }, 0, 0},
      {"deleted but not skipped", [](LargeBaseDescription& d) { d.otherBoards = 0, d.deleted = 255; }, 5000, 0},
      {"no readable date under a period",
       [](LargeBaseDescription& d) { d.otherBoards = 0, d.unreadable = 255, d.options = 16; }, 0, 5000},
      {"unreadable dates without a period", [](LargeBaseDescription& d) { d.otherBoards = 0, d.unreadable = 255; },
       5000, 0},
      {"every date outside the period",
       [](LargeBaseDescription& d) { d.otherBoards = 0, d.outside = 255, d.options = 16 | 32; }, 0, 0},
      {"every date inside the period", [](LargeBaseDescription& d) { d.otherBoards = 0, d.options = 16 | 32; }, 5000,
       0},
      {"deleted and undated: the deleted are skipped first",
       [](LargeBaseDescription& d) { d.otherBoards = 0, d.deleted = 255, d.unreadable = 255, d.options = 2 | 16; }, 0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh description keeps one case's settings out of the next.
    LargeBaseDescription description;
    c.set(description);
    const LargeBase base = Expand(description);
    EXPECT_EQ(base.status, 0);
    EXPECT_EQ(base.messages, c.messages);
    EXPECT_EQ(base.undated, c.undated);
  }
}

TEST(LargeBase, OneTextOfEachListIsOneNodeEach) {
  LargeBaseDescription description;
  description.subjects = 0;
  description.names = 0;
  description.longer = 0;
  const LargeBase base = Expand(description);
  EXPECT_EQ(base.subjects, 1u);
  EXPECT_EQ(base.authors, 1u);
  EXPECT_EQ(base.recipients, 1u);
}

TEST(LargeBase, TextsThatBeginOthersLeaveTheNodesUnknown) {
  LargeBaseDescription description;
  description.shortest = 0;  // the empty text begins every other
  description.longer = 35;
  description.pool = "ab";
  const LargeBase base = Expand(description);
  EXPECT_FALSE(base.authors.has_value());
  description.options = 4;  // --strip-re: the subjects are never known
  // These two lines undo the prefix texts set up above, so that option 4 alone has to account for
  // the unknown subjects.
  description.shortest = 10;
  description.longer = 0;
  EXPECT_FALSE(Expand(description).subjects.has_value());
}

TEST(LargeBase, TheOverviewCountsEveryBoard) {
  LargeBaseDescription description;
  description.board = 254;
  description.otherBoards = 4;  // 255, 0, 1 and 2
  description.options = 64;
  const LargeBase base = Expand(description);
  uint64_t headers = 0;
  // The sum shows that no header is lost where the boards wrap from 255 to 0. The checks after it
  // show where the range ends: 254 and four more boards reach 2, so board 3 stays empty.
  for (unsigned b = 0; b < 256; ++b) headers += base.boardHeaders[b];
  EXPECT_EQ(headers, 5000u);
  EXPECT_GT(base.boardHeaders[0], 0u);
  EXPECT_GT(base.boardHeaders[2], 0u);
  EXPECT_EQ(base.boardHeaders[3], 0u);
}

// Byte 1's bit 7 asks for a bulletin, which byte 2's format bits choose.
TEST(LargeBase, TheBulletinsArguments) {
  // The index is the format value. Value 3 has no bulletin of its own and gives the ANSI one, as 0
  // does. The 5 is the default board, and --top is absent because bit 0 of `options` is clear.
  const std::vector<std::string> expected[] = {
      {"--format", "ansi", "5", "report.txt"},
      {"--format", "avatar", "5", "report.txt"},
      {"--ansi-plain", "5", "report.txt"},
      {"--format", "ansi", "5", "report.txt"},
  };
  for (uint8_t format = 0; format < 4; ++format) {
    LargeBaseDescription description;
    description.options = 128;
    description.formatAndName = format;
    EXPECT_EQ(expected[format], Expand(description).args);
  }
}

TEST(LargeBase, RefusedArgumentsAndBoardZero) {
  struct Case {
    const char* name;
    uint8_t board, options, formatAndName, top;
    int status;
  };
  // The numbers are board, options, formatAndName, top and the expected status. The last row has
  // board 0 and still expects 3 instead of 2: refused options are judged before the board. With
  // --boards alone, board 0 is no obstacle, as no board is asked for.
  const Case cases[] = {
      {"--top 0", 5, 1, 0, 0, 3},
      {"--top 1", 5, 1, 0, 1, 0},
      {"--utf8 with csv", 5, 8, 1, 10, 3},
      {"--utf8 with text", 5, 8, 0, 10, 0},
      {"--boards with --top", 5, 64 | 1, 0, 10, 3},
      {"--boards with --strip-re", 5, 64 | 4, 0, 10, 3},
      {"board 0", 0, 0, 0, 10, 2},
      {"--boards needs no board", 0, 64, 2, 10, 0},
      {"a bulletin", 5, 128 | 1, 1, 30, 0},
      {"a bulletin with --utf8", 5, 128 | 8, 2, 10, 3},
      {"a bulletin with --boards", 0, 128 | 64, 0, 10, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LargeBaseDescription description;
    description.board = c.board;
    description.options = c.options;
    description.formatAndName = c.formatAndName;
    description.top = c.top;
    EXPECT_EQ(Expand(description).status, c.status);
  }
}

}  // namespace
