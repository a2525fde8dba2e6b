/*
 * Checks the tally lists through their own calls: StartTallies gives each of the three lists its
 * first node, and TallySubject, TallyAuthor and TallyRecipient then count or insert texts. The
 * lists are globals that outlive a test, so the fixture clears them before each test and the loops
 * that start new lists clear them again. Walk turns a ring into text and count pairs to compare.
 * The out-of-memory tests make a chosen allocation fail, catch the ProgramExit and check its
 * status and the console text.
 */
#include "stats/tally.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake_platform.h"

namespace {

using Entries = std::vector<std::pair<std::string, uint64_t>>;

// Goes once round the ring from its head, so the pairs come in list order. The end of the ring is
// the head itself, so the test comes after the step; made first, it would stop the walk at once.
template <typename List>
Entries Walk(const List& list) {
  Entries entries;
  if (list.head == nullptr) return entries;
  const auto* node = list.head;
  do {
    entries.emplace_back(node->text, node->count);
    EXPECT_EQ(node, node->next->previous);  // links agree both ways
    node = node->next;
  } while (node != list.head);
  return entries;
}

// Reduces a comparison to -1, 0 or 1, so the cases fix only the sign of TallyCompare's result and
// not its size.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(TallyCompare, FoldsAToZAndComparesOverTheShorterText) {
  struct Case {
    const char* newText;
    const char* nodeText;
    int sign;
  };
  const Case cases[] = {
      {"SYSOP", "Sysop", 0},
      {"Re: Hello", "re: hello world", 0},
      {"Re: Hello world", "RE: HELLO", 0},
      {"abc", "abd", -1},
      {"abd", "ABC", 1},
      {"_x", "A", -1},  // 0x5F before every letter, upper or lower
      {"_x", "a", -1},
      {"[", "z", -1},
      {"`", "Z", -1},
      {"z", "\x80", -1},  // bytes above 0x7F after z, never case-mapped
      {"\x81", "\x80", 1},
      {"\xC4", "\xE4", -1},
      {"", "", 0},
      {"", "anything", -1},  // the empty text equals only the empty text
      {"anything", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.newText) + " vs " + c.nodeText);
    EXPECT_EQ(c.sign, Sign(TallyCompare(c.newText, c.nodeText)));
  }
}

class TallyTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearTallies(); }

  // Starts the subject list with the first text and tallies the rest.
  void Subjects(const std::vector<std::string>& texts) {
    // The author and recipient texts are fillers. `texts` must hold at least one entry, since the
    // first starts the list.
    StartTallies(texts[0].c_str(), "a", "b");
    for (size_t i = 1; i < texts.size(); ++i) TallySubject(texts[i].c_str());
  }

  FakePlatform fake;
};

TEST_F(TallyTest, CountsEqualTextsOnTheFirstNodeSeen) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    Entries expected;
  };
  // In "cursor decides", "ab" equals both "abc" and "abd" over its two bytes, and the cursor, left
  // on "abd" by the text before, settles which is counted. Swapping the first two texts leaves the
  // cursor on "abc" instead.
  const Case cases[] = {
      {"case variants", {"SYSOP", "Sysop"}, {{"SYSOP", 2}}},
      {"longer first", {"Re: Hello world", "Re: Hello"}, {{"Re: Hello world", 2}}},
      {"shorter first", {"Re: Hello", "Re: Hello world"}, {{"Re: Hello", 2}}},
      {"cursor decides", {"abc", "abd", "ab"}, {{"abc", 1}, {"abd", 2}}},
      {"cursor decides backwards", {"abd", "abc", "ab"}, {{"abc", 2}, {"abd", 1}}},
      {"falling order", {"d", "c", "b", "a"}, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
      {"rising order", {"a", "b", "c", "d"}, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
      {"forwards then back", {"b", "d", "a", "c"}, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}},
      {"empty texts", {"x", "", "y", "", "x"}, {{"", 2}, {"x", 2}, {"y", 1}}},
      {"empty first", {"", "Hello", ""}, {{"", 2}, {"Hello", 1}}},
      {"high bytes and brackets", {"m", "\x80", "_", "Z"}, {{"_", 1}, {"m", 1}, {"Z", 1}, {"\x80", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTallies();
    Subjects(c.texts);
    EXPECT_EQ(c.expected, Walk(SubjectTally));
  }
}

TEST_F(TallyTest, TheCursorStaysOnTheNodeLastCreatedOrCounted) {
  Subjects({"b", "d", "c"});
  EXPECT_STREQ("c", SubjectTally.cursor->text);
  // "D" folds to the existing "d", so this counts a node and makes none, yet the cursor must still
  // move there from "c".
  TallySubject("D");
  EXPECT_STREQ("d", SubjectTally.cursor->text);
  EXPECT_STREQ("b", SubjectTally.head->text);
}

TEST_F(TallyTest, StartGivesEachListOneSelfLinkedNode) {
  StartTallies("subject", "author", "recipient");
  auto expectOneNode = [](const auto& list) {
    EXPECT_EQ(list.head, list.cursor);
    EXPECT_EQ(list.head, list.head->next);
    EXPECT_EQ(list.head, list.head->previous);
    EXPECT_EQ(1u, list.head->count);
  };
  expectOneNode(SubjectTally);
  expectOneNode(AuthorTally);
  expectOneNode(RecipientTally);
  EXPECT_STREQ("author", AuthorTally.head->text);
  TallyAuthor("AUTHOR");
  TallyRecipient("someone");
  EXPECT_EQ((Entries{{"author", 2}}), Walk(AuthorTally));
  EXPECT_EQ((Entries{{"recipient", 1}, {"someone", 1}}), Walk(RecipientTally));
}

TEST_F(TallyTest, CountsPassSixtyFiveThousandWithoutWrapping) {
  Subjects({"same"});
  // One from the start plus 65536 makes 65537; a sixteen-bit count would show 1.
  for (int i = 0; i < 65536; ++i) TallySubject("SAME");
  EXPECT_EQ(65537u, SubjectTally.head->count);
}

// Insertion into a ring of one: the marker, status 2, the list left as it was.
TEST_F(TallyTest, OutOfMemoryInARingOfOne) {
  struct Case {
    std::vector<std::string> before;  // subjects tallied while memory lasts
    int list;                         // 0 subject, 1 author, 2 recipient
    std::string text;                 // the text whose node cannot be made
    const char* marker;
  };
  const Case cases[] = {
      {{"m"}, 0, "x", "<01>"},
      {{"m"}, 1, "x", "<05>"},
      {{"m"}, 2, "x", "<09>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    FakePlatform local;
    ClearTallies();
    StartTallies(c.before[0].c_str(), "m", "m");
    for (size_t i = 1; i < c.before.size(); ++i) TallySubject(c.before[i].c_str());
    // Set relative to the allocations made so far, so the lists start in full and the next request
    // is the first to fail.
    local.failAllocationsFrom = local.allocations + 1;
    // Stays -1 when no ProgramExit is thrown, so a missing exit fails the status check below.
    int status = -1;
    try {
      if (c.list == 0) TallySubject(c.text.c_str());
      if (c.list == 1) TallyAuthor(c.text.c_str());
      if (c.list == 2) TallyRecipient(c.text.c_str());
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(2, status);
    EXPECT_EQ(std::string("Error - Out of Memory at ") + c.marker, local.console);
    EXPECT_EQ(c.before.size(), Walk(SubjectTally).size());
  }
  // The loop's own platforms are gone by now, so the fixture's is put back for whatever runs after
  // the body.
  SetPlatform(&fake);
}

TEST_F(TallyTest, OutOfMemoryInEveryListsNewHeadNewLastAndMoveBackSites) {
  const char* const markers[3][3] = {{"<02>", "<03>", "<04>"}, {"<06>", "<07>", "<08>"}, {"<10>", "<11>", "<12>"}};
  void (*const tally[3])(const char*) = {TallySubject, TallyAuthor, TallyRecipient};
  // Against the ring "m", "p" with the cursor on "p": "a" is lower than both, "n" lies between
  // them and is reached by going back from "p", and "z" is higher than both. The order matches the
  // marker columns.
  const char* const texts[3] = {"a", "n", "z"};  // new head, after moving back, new last
  for (int list = 0; list < 3; ++list) {
    for (int site = 0; site < 3; ++site) {
      SCOPED_TRACE(markers[list][site]);
      FakePlatform local;
      ClearTallies();
      StartTallies("m", "m", "m");
      tally[list]("p");  // the cursor on "p", the last node
      local.failAllocationsFrom = local.allocations + 1;
      int status = -1;
      try {
        tally[list](texts[site]);
      } catch (const ProgramExit& stop) {
        status = stop.status;
      }
      EXPECT_EQ(2, status);
      EXPECT_EQ(std::string("Error - Out of Memory at ") + markers[list][site], local.console);
    }
  }
  SetPlatform(&fake);
}

TEST_F(TallyTest, OutOfMemoryWhileStarting) {
  const char* const markers[] = {"<13>", "<14>", "<15>"};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(markers[k]);
    FakePlatform local;
    ClearTallies();
    // The three lists are expected to allocate in the order of the arguments, so failing from
    // request 1, 2 or 3 must give the matching marker.
    local.failAllocationsFrom = k + 1;
    int status = -1;
    try {
      StartTallies("s", "a", "r");
    } catch (const ProgramExit& stop) {
      status = stop.status;
    }
    EXPECT_EQ(2, status);
    EXPECT_EQ(std::string("Error - Out of Memory at ") + markers[k], local.console);
  }
  SetPlatform(&fake);
}

}  // namespace
