#include "stats/share.h"

#include <gtest/gtest.h>

#include "stats/first_seen.h"

namespace {

TEST(FormatShare, RoundsHalfUpOnTheExactFraction) {
  struct Case {
    uint64_t count, total;
    const char* shown;
  };
  const Case cases[] = {{1, 16, "6.3%"}, {1, 2000, "0.1%"}, {1, 2001, "0.0%"}, {3, 16, "18.8%"},
                        {1, 3, "33.3%"}, {2, 3, "66.7%"},   {5, 5, "100.0%"},  {0, 5, "0.0%"},
                        {1, 8, "12.5%"}, {7, 16, "43.8%"},  {0, 0, "0.0%"}};
  for (const Case& c : cases) EXPECT_EQ(c.shown, FormatShare(c.count, c.total)) << c.count << "/" << c.total;
}

TEST(FirstSeenRows, RanksByCountThenFirstSeen) {
  FirstSeenRows rows;
  bool isNew = false;
  EXPECT_EQ(0u, rows.Row(FoldedKey("Ann Carter"), &isNew));
  EXPECT_TRUE(isNew);
  EXPECT_EQ(1u, rows.Row(FoldedKey("Al"), &isNew));
  EXPECT_EQ(0u, rows.Row(FoldedKey("ANN CARTER"), &isNew));
  EXPECT_FALSE(isNew);
  EXPECT_EQ(2u, rows.Row(FoldedKey("All"), &isNew));  // not merged with "Al"
  EXPECT_EQ((std::vector<size_t>{1, 3, 0, 2}), RankRows({2, 5, 1, 5}));
}

// Counts above the number of rows are sorted, the others placed by count:
// either way the highest first, equal counts in row order.
TEST(RankRows, HighestFirstEqualCountsInRowOrder) {
  const struct {
    std::vector<uint64_t> counts;
    std::vector<size_t> order;
  } cases[] = {
      {{}, {}},         {{1, 2, 1, 3, 2}, {3, 1, 4, 0, 2}}, {{0, 1, 0}, {1, 0, 2}},
      {{7, 7}, {0, 1}}, {{1, 1000000, 1, 2}, {1, 3, 0, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.order, RankRows(c.counts));
}

// Numbers seen again keep their first row, through every growth of the
// table.
TEST(NumberRows, KeepsEveryRowAsItGrows) {
  NumberRows rows;
  bool isNew = false;
  for (uint64_t round = 0; round < 2; ++round) {
    for (uint64_t i = 0; i < 5000; ++i) {
      EXPECT_EQ(i, rows.Row(i * 0x10001 << 16, &isNew));
      EXPECT_EQ(round == 0, isNew);
    }
  }
  EXPECT_EQ(5000u, rows.size());
}

// Keys that are prefixes of one another, the empty key, and enough keys to
// grow the table many times: each keeps the row it was first given.
TEST(FirstSeenRows, KeepsEveryRowAsItGrows) {
  FirstSeenRows rows;
  bool isNew = false;
  std::string key;
  for (size_t i = 0; i < 3000; ++i) {
    EXPECT_EQ(i, rows.Row(key, &isNew));
    EXPECT_TRUE(isNew) << i;
    key += static_cast<char>('a' + i % 26);
  }
  EXPECT_EQ(3000u, rows.size());
  key.clear();
  for (size_t i = 0; i < 3000; ++i) {
    EXPECT_EQ(i, rows.Row(key, &isNew));
    EXPECT_FALSE(isNew) << i;
    key += static_cast<char>('a' + i % 26);
  }
}

}  // namespace
