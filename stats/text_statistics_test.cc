/*
 * Feeds hand-made summaries to TextStatistics and checks the rows, totals and rankings that come
 * out. The rankings are compared as row numbers, so the order in which a test adds its messages
 * decides the numbers it expects. Ties are built in on purpose, to check that equal figures stay
 * in the order first seen.
 */
#include "stats/text_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leaves hasAddress at its default, so origin and net are counted from their texts unless a test
// sets the number itself.
MessageSummary Message(uint64_t bytes, uint64_t quoted, std::string program = "", std::string version = "",
                       std::string origin = "", std::string net = "") {
  MessageSummary m;
  m.bytes = bytes;
  m.quoted = quoted;
  m.program = program;
  m.version = version;
  m.origin = origin;
  m.net = net;
  return m;
}

TEST(TextStatistics, AuthorsByWholeFoldedNameInTheirFirstSpelling) {
  TextStatistics t;
  t.Add("Ann Carter", Message(100, 10));
  t.Add("Al", Message(300, 0));
  t.Add("ANN CARTER", Message(200, 50));
  t.Add("All", Message(300, 0));  // "All" is not "Al"
  ASSERT_EQ(3u, t.authors().size());
  EXPECT_EQ("Ann Carter", t.authors()[0].name);
  EXPECT_EQ(2u, t.authors()[0].messages);
  EXPECT_EQ(300u, t.authors()[0].bytes);
  EXPECT_EQ(60u, t.authors()[0].quoted);
  // 300 each: first seen first.
  EXPECT_EQ((std::vector<size_t>{0, 1, 2}), t.ByBytes());
  EXPECT_EQ(4u, t.messages());
  EXPECT_EQ(900u, t.bytes());
  EXPECT_EQ(60u, t.quoted());
}

TEST(TextStatistics, QuotingRanksAuthorsOfFiveMessagesOrMore) {
  TextStatistics t;
  for (int i = 0; i < 5; ++i) t.Add("Few quotes", Message(100, 10));  // 10%
  for (int i = 0; i < 4; ++i) t.Add("Four only", Message(100, 90));   // too few messages
  for (int i = 0; i < 5; ++i) t.Add("Silent", Message(0, 0));         // wrote nothing: 0
  for (int i = 0; i < 5; ++i) t.Add("Much", Message(30, 10));         // 33.3%
  for (int i = 0; i < 5; ++i) t.Add("Same", Message(300, 100));       // 33.3% too, seen later
  // By first message the authors are numbered 0 to 4. "Much" has 50 of 150 bytes and "Same" 500 of
  // 1500, exactly equal, so 3 stays before 4. "Four only" would lead with 90% but is left out.
  EXPECT_EQ((std::vector<size_t>{3, 4, 0, 2}), t.ByQuoting());
}

TEST(TextStatistics, ProgramsVersionsOriginsAndNetsWithUnknownRows) {
  TextStatistics t;
  t.Add("a", Message(1, 0, "Editor", "1.0", "2:280/1", "2:280"));
  t.Add("a", Message(1, 0, "Editor", "2.0", "2:280/2", "2:280"));
  t.Add("a", Message(1, 0));
  // The pair comes back after two others, so it must be found behind the front of the recent pairs
  // and still count in its first row.
  t.Add("a", Message(1, 0, "Editor", "1.0", "1:1/1", "1:1"));
  t.Add("a", Message(1, 0));
  t.Add("a", Message(1, 0));
  ASSERT_EQ(2u, t.programs().size());
  EXPECT_EQ("Editor", t.programs()[0].name);
  EXPECT_EQ(3u, t.programs()[0].count);
  EXPECT_EQ(kUnknownRow, t.programs()[1].name);
  EXPECT_EQ(3u, t.programs()[1].count);
  EXPECT_EQ((std::vector<size_t>{0, 1}), TextStatistics::ByCount(t.programs()));  // a tie: first seen first
  ASSERT_EQ(3u, t.versions().size());
  EXPECT_EQ("1.0", t.versions()[0].version);
  EXPECT_EQ(2u, t.versions()[0].count);
  // The unknown row has 3 messages, version 1.0 has 2 and version 2.0 has 1.
  EXPECT_EQ((std::vector<size_t>{2, 0, 1}), TextStatistics::ByCount(t.versions()));
  EXPECT_EQ(4u, t.origins().size());
  // Unknown leads with 3; the other three have one message each and keep their order.
  EXPECT_EQ((std::vector<size_t>{2, 0, 1, 3}), TextStatistics::ByCount(t.origins()));
  ASSERT_EQ(3u, t.nets().size());
  EXPECT_EQ("2:280", t.nets()[0].name);
  EXPECT_EQ(2u, t.nets()[0].count);
}

// An address counts in one row whether the summary gives its numbers or its
// texts; texts that read as no address are rows of their own.
TEST(TextStatistics, AnAddressIsOneRowByNumbersOrByText) {
  TextStatistics t;
  MessageSummary numbered = Message(1, 0);
  numbered.hasAddress = true;
  // Fills in the number that the text "2:280/1" reads as, so that both ways of giving the address
  // must meet in one row.
  ASSERT_TRUE(ReadPackedAddress("2:280/1", &numbered.address));
  t.Add("a", Message(1, 0, "", "", "1:1/1.5", "1:1"));
  t.Add("a", numbered);
  t.Add("a", Message(1, 0, "", "", "2:280/1", "2:280"));
  t.Add("a", Message(1, 0, "", "", "nowhere", "x"));
  t.Add("a", Message(1, 0));
  // Counted after two rows made from texts, which must not disturb the last number remembered or
  // its row.
  t.Add("a", numbered);
  auto rows = [](const std::vector<TextStatistics::Row>& list) {
    std::string out;
    for (const TextStatistics::Row& row : list) out += row.name + " " + std::to_string(row.count) + ", ";
    return out;
  };
  // 2:280/1 comes twice by number and once by text. Rows made from numbers and from texts stand in
  // one common order, that of their first message.
  EXPECT_EQ("1:1/1.5 1, 2:280/1 3, nowhere 1, unknown 1, ", rows(t.origins()));
  EXPECT_EQ("1:1 1, 2:280 3, x 1, unknown 1, ", rows(t.nets()));
}

}  // namespace
