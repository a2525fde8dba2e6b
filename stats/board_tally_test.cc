#include "stats/board_tally.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "stats/report.h"

namespace {

// Successor and predecessor against a plain std::set, on sets that fill
// words, cross word and summary edges, or hold nothing or everything.
TEST(RankSet, FindsTheNextRankAboveAndBelow) {
  struct Case {
    const char* name;
    size_t size;
    std::vector<size_t> ranks;
  };
  std::vector<size_t> all(300), everyOther, summaryEdges = {0, 4095, 4096, 262143, 262144, 300000};
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  for (size_t i = 1; i < 5000; i += 2) everyOther.push_back(i);
  const Case cases[] = {
      {"empty", 100, {}},
      {"nothing to hold", 0, {}},
      {"one rank", 1, {0}},
      {"one in the middle", 1000, {517}},
      {"word edges", 200, {0, 63, 64, 127, 128, 199}},
      {"every rank", 300, all},
      {"every other rank", 5000, everyOther},
      {"summary edges", 300001, summaryEdges},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    RankSet set;
    ASSERT_TRUE(set.Init(c.size));
    std::set<size_t> model(c.ranks.begin(), c.ranks.end());
    for (size_t r : c.ranks) set.Insert(r);
    std::vector<size_t> probes = {0, 1, 62, 63, 64, 65, 4095, 4096, 4097, 262143, 262144, c.size, c.size + 5};
    if (c.size > 0) probes.push_back(c.size - 1);
    for (size_t r : c.ranks) {
      probes.push_back(r);
      probes.push_back(r + 1);
      if (r > 0) probes.push_back(r - 1);
    }
    for (size_t x : probes) {
      auto above = model.lower_bound(x);
      size_t successor = above == model.end() ? RankSet::kNone : *above;
      auto below = model.upper_bound(x);
      size_t predecessor = below == model.begin() ? RankSet::kNone : *std::prev(below);
      ASSERT_EQ(successor, set.Successor(x)) << "from " << x;
      ASSERT_EQ(predecessor, set.Predecessor(x)) << "up to " << x;
      ASSERT_EQ(model.count(x) == 1, set.Contains(x)) << x;
    }
  }
}

// The ranks of a list's distinct texts and, for each, the last rank that
// begins with it, for texts given in any case and order.
TEST(RankedList, RanksTextsAndFindsWhereTheirExtensionsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;  // in the order added
    std::vector<std::string> sorted;  // the distinct folded texts by rank
    std::vector<uint32_t> end;        // by rank
  };
  const Case cases[] = {
      {"a chain up", {"a", "ab", "abc"}, {"a", "ab", "abc"}, {2, 2, 2}},
      {"a chain down, in capitals", {"ABC", "AB", "A"}, {"a", "ab", "abc"}, {2, 2, 2}},
      {"two chains", {"b", "ab", "a", "bc", "c"}, {"a", "ab", "b", "bc", "c"}, {1, 1, 3, 3, 4}},
      {"a text between its beginning and an extension",
       {"re: x", "re:", "re: a", "re: xy", "rf"},
       {"re:", "re: a", "re: x", "re: xy", "rf"},
       {3, 1, 3, 3, 4}},
      {"the empty text begins nothing", {"", "a", "b"}, {"", "a", "b"}, {0, 1, 2}},
      {"bytes above 0x7F and between Z and a", {"\x80", "_", "z", "["}, {"[", "_", "z", "\x80"}, {0, 1, 2, 3}},
      {"beginnings longer than eight bytes",
       {"abcdefghij", "abcdefgh", "abcdefghi", "abcdefghik", "abcdefgg"},
       {"abcdefgg", "abcdefgh", "abcdefghi", "abcdefghij", "abcdefghik"},
       {0, 4, 4, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlatform fake;
    TallyList list{nullptr, nullptr, nullptr};
    RankedList<TallyNode> ranked(&list, kSubjectTextSize, kSubjectMarkers, "<13>");
    std::vector<uint32_t> ids;
    for (const std::string& text : c.texts) ids.push_back(ranked.Intern(text.c_str()));
    ASSERT_EQ(c.sorted.size(), ranked.distinct());
    ASSERT_TRUE(ranked.Rank());
    for (size_t i = 0; i < c.texts.size(); ++i) {
      std::string folded = c.texts[i];
      for (char& ch : folded)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
      EXPECT_EQ(folded, c.sorted[ranked.rankOf()[ids[i]]]) << c.texts[i];
    }
    std::vector<uint32_t> end(ranked.end().data(), ranked.end().data() + c.sorted.size());
    EXPECT_EQ(c.end, end);
  }
}

TEST(RankedList, FoldedTextsShareAnIdAndKeepTheirFirstSpelling) {
  FakePlatform fake;
  TallyList list{nullptr, nullptr, nullptr};
  RankedList<TallyNode> ranked(&list, kSubjectTextSize, kSubjectMarkers, "<13>");
  uint32_t first = ranked.Intern("SysOp");
  EXPECT_EQ(first, ranked.Intern("SYSOP"));
  EXPECT_EQ(first, ranked.Intern("sysop"));
  EXPECT_NE(first, ranked.Intern("sysops"));
  // Cut to the list's capacity: 72 characters for a subject.
  EXPECT_EQ(ranked.Intern(std::string(72, 'x').c_str()), ranked.Intern(std::string(90, 'X').c_str()));
  ASSERT_TRUE(ranked.Rank());
  ranked.Count(ranked.rankOf()[first]);
  ranked.Count(ranked.rankOf()[first]);
  ranked.Finish();
  EXPECT_STREQ("SysOp", list.head->text);
  EXPECT_EQ(2u, list.head->count);
  GetPlatform().ReleaseWorkspace(list.order);
}

// The same text in other cases is the same text at every length, whatever
// part of it falls in the last, partial eight bytes.
TEST(RankedList, EveryLengthOfTextFindsItsOtherSpellings) {
  FakePlatform fake;
  TallyList list{nullptr, nullptr, nullptr};
  RankedList<TallyNode> ranked(&list, kSubjectTextSize, kSubjectMarkers, "<13>");
  const std::string letters = "QuickBrownFoxJumpsOverTheLazyDogWhileSysopsReadTheirMailAtMidnightZz[]^_";
  for (size_t length = 1; length < kSubjectTextSize; ++length) {
    std::string text = letters.substr(0, length), upper = text, lower = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint32_t id = ranked.Intern(text.c_str());
    EXPECT_EQ(length - 1, id) << text;
    EXPECT_EQ(id, ranked.Intern(upper.c_str())) << upper;
    EXPECT_EQ(id, ranked.Intern(lower.c_str())) << lower;
  }
}

// Folding turns A to Z into a to z and nothing else, whatever byte lies in
// which place of eight: the bytes with the high bit set among them, 0xC1 to
// 0xDA above all, keep their case apart.
TEST(RankedList, OnlyAToZFoldWhereverTheyLie) {
  FakePlatform fake;
  TallyList list{nullptr, nullptr, nullptr};
  RankedList<TallyNode> ranked(&list, kSubjectTextSize, kSubjectMarkers, "<13>");
  for (size_t place = 0; place < 17; ++place) {
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == 0x20) continue;  // its other case would end the text
      std::string text(17, 'q'), other(17, 'q');
      text[place] = static_cast<char>(byte);
      other[place] = static_cast<char>(byte ^ 0x20);
      const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
      EXPECT_EQ(letter, ranked.Intern(text.c_str()) == ranked.Intern(other.c_str())) << place << " " << byte;
    }
  }
}

// A header's own fields give the texts that the fields copied out as C
// strings give: a length above the capacity is the capacity, a zero byte
// ends the text.
TEST(BoardTally, FieldsCountAsTheirTextsDo) {
  struct Case {
    std::string field;  // length byte and bytes, padded to the field's size below
    std::string text;
  };
  const Case cases[] = {
      {std::string("\x05" "Hello"), "Hello"},
      {std::string("\x05" "He\0lo", 6), "He"},
      {std::string("\xFF") + std::string(80, 'x'), std::string(72, 'x')},
      {std::string("\x00" "abc", 4), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string subject = c.field;
    subject.resize(kSubjectTextSize + 8, 'y');
    std::string name = "\x03" "Ann";
    name.resize(kNameTextSize, 'z');
    std::vector<std::string> counted[2];
    for (int route = 0; route < 2; ++route) {
      FakePlatform fake;
      ClearTallies();
      BoardTally board;
      const uint8_t* s = reinterpret_cast<const uint8_t*>(subject.data());
      const uint8_t* n = reinterpret_cast<const uint8_t*>(name.data());
      ASSERT_TRUE(route == 0 ? board.AddFields(s, n, n) : board.Add(c.text.c_str(), "Ann", "Ann"));
      ASSERT_TRUE(board.Rank());
      board.CountUpTo(1);
      board.Finish();
      counted[route] = {SubjectTally.head->text, AuthorTally.head->text, RecipientTally.head->text};
      ClearTallies();
    }
    EXPECT_EQ(counted[1], counted[0]);
    EXPECT_EQ(c.text, counted[0][0]);
  }
}

// Without memory for the order that hands the ranking the nodes, Finish
// still links the rings, and the ranking walks them instead.
TEST(BoardTally, FinishWithoutMemoryForTheOrderLeavesWholeRings) {
  const char* const texts[] = {"b", "A", "b", "c", "a", "d", "c", "b"};
  const char* const kMarkers[4] = {"<16>", "<17>", "<18>", "<19>"};
  using Rows = std::vector<std::pair<std::string, uint64_t>>;
  auto rows = [](const TallyNode* first) {
    Rows out;
    const TallyNode* node = first;
    do {
      out.emplace_back(node->text, node->count);
      node = node->next;
    } while (node != first);
    return out;
  };
  for (bool memory : {true, false}) {
    SCOPED_TRACE(memory);
    FakePlatform fake;
    ClearTallies();
    {
      BoardTally board;
      for (const char* text : texts) ASSERT_TRUE(board.Add(text, "x", "y"));
      ASSERT_TRUE(board.Rank());
      board.CountUpTo(std::size(texts));
      if (!memory) fake.failWorkspaceFrom = fake.workspaceAllocations + 1;
      board.Finish();
    }
    EXPECT_EQ(memory, SubjectTally.order != nullptr);
    EXPECT_EQ((Rows{{"A", 2}, {"b", 3}, {"c", 2}, {"d", 1}}), rows(SubjectTally.head));
    EXPECT_EQ((Rows{{"b", 3}, {"A", 2}, {"c", 2}, {"d", 1}}), rows(RankByCount(SubjectTally, kMarkers)));
    fake.failWorkspaceFrom = 0;
    ClearTallies();
  }
}

void ExpectWorkingMemoryFailuresReported(int count);

// Working memory that runs out at any piece makes Add or Rank say so, and
// what was taken is given back whole.
// Also for a board expected to be large, whose lists take their texts and
// are sorted on threads of their own.
TEST(BoardTally, WorkingMemoryThatRunsOutIsReported) {
  for (int count : {3000, 9000}) {
    SCOPED_TRACE(count);
    ExpectWorkingMemoryFailuresReported(count);
  }
}

void ExpectWorkingMemoryFailuresReported(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("text " + std::to_string(i * 7919 % (count + 1)));
  for (int64_t k = 1;; ++k) {
    SCOPED_TRACE(k);
    FakePlatform fake;
    fake.failWorkspaceFrom = k;
    int64_t before = FakePlatform::liveWorkspace();
    bool whole = true;
    {
      BoardTally board;
      board.Expect(texts.size());
      for (const std::string& text : texts)
        if (!board.Add(text.c_str(), text.c_str(), "all")) {
          whole = false;
          break;
        }
      if (whole) whole = board.Rank();
    }
    EXPECT_EQ(before, FakePlatform::liveWorkspace());
    if (whole) break;
    ASSERT_LT(k, 300) << "memory never lasted";
  }
}

}  // namespace
