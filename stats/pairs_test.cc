#include "stats/pairs.h"

#include <gtest/gtest.h>

namespace {

TEST(PairTally, BothWholeNamesFoldedFirstSpellingShown) {
  PairTally t;
  t.Add("Ann Carter", "All");
  t.Add("Bob", "Ann Carter");
  t.Add("ann carter", "ALL");  // the first pair again
  t.Add("Ann Carter", "Al");   // another recipient
  t.Add("Bob", "ann CARTER");
  t.Add("All", "Ann Carter");  // the names the other way round
  ASSERT_EQ(4u, t.pairs().size());
  EXPECT_EQ("Ann Carter", t.pairs()[0].from);
  EXPECT_EQ("All", t.pairs()[0].to);
  EXPECT_EQ(2u, t.pairs()[0].count);
  EXPECT_EQ("Ann Carter", t.pairs()[1].to);
  EXPECT_EQ(2u, t.pairs()[1].count);
  EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3}), t.Ranked());
  t.Add("All", "Ann Carter");
  t.Add("All", "Ann Carter");
  EXPECT_EQ((std::vector<size_t>{3, 0, 1, 2}), t.Ranked());
}

}  // namespace
