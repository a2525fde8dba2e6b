#include "stats/pairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(PairTally, BothWholeNamesFoldedFirstSpellingShown) {
  PairTally t;
  t.Add("Ann Carter", "All");
  t.Add("Bob", "Ann Carter");
  t.Add("ann carter", "ALL");  // the first pair again
  t.Add("Ann Carter", "Al");   // another recipient
  t.Add("Bob", "ann CARTER");
  t.Add("All", "Ann Carter");  // the names the other way round
  ASSERT_EQ(4u, t.size());
  EXPECT_EQ("Ann Carter", t.pair(0).from);
  EXPECT_EQ("All", t.pair(0).to);
  EXPECT_EQ(2u, t.pair(0).count);
  EXPECT_EQ("Ann Carter", t.pair(1).to);
  EXPECT_EQ(2u, t.pair(1).count);
  EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3}), t.Ranked());
  t.Add("All", "Ann Carter");
  t.Add("All", "Ann Carter");
  EXPECT_EQ((std::vector<size_t>{3, 0, 1, 2}), t.Ranked());
}

// A name field as a header holds it: the length byte, then the bytes, in
// room for the 40-byte reads.
std::vector<uint8_t> Field(uint8_t length, const std::string& bytes) {
  std::vector<uint8_t> field(48, 'x');
  field[0] = length;
  std::copy(bytes.begin(), bytes.end(), field.begin() + 1);
  return field;
}

TEST(PairTally, FieldsAreCutAtTheirCapacityAndAtAZeroByte) {
  PairTally t;
  const std::string b40(40, 'B');
  t.AddFields(Field(3, "AnnXX").data(), Field(7, std::string("All\0yyy", 7)).data());  // "Ann" -> "All"
  t.Add("ann", "ALL");
  t.AddFields(Field(0xFF, b40).data(), Field(0, "").data());  // 35 of the 40, and the empty name
  t.Add(std::string(35, 'b'), "");
  t.AddFields(Field(8, "Ann Cart").data(), Field(9, "All Users").data());  // whole words and one more
  ASSERT_EQ(3u, t.size());
  EXPECT_EQ("Ann", t.pair(0).from);
  EXPECT_EQ("All", t.pair(0).to);
  EXPECT_EQ(2u, t.pair(0).count);
  EXPECT_EQ(std::string(35, 'B'), t.pair(1).from);
  EXPECT_EQ("", t.pair(1).to);
  EXPECT_EQ(2u, t.pair(1).count);
  EXPECT_EQ("Ann Cart", t.pair(2).from);
  EXPECT_EQ("All Users", t.pair(2).to);
}

}  // namespace
