// A whole board's count and the sorted ranking against the step-by-step
// walk: same nodes, same counts, same order, same cursor after every text,
// same ranking, and the same stop when memory runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/fake_platform.h"
#include "stats/board_tally.h"
#include "stats/report.h"
#include "stats/tally.h"
#include "stats/tally_reference.h"

namespace {

const char* const kRankMarkers[4] = {"<16>", "<17>", "<18>", "<19>"};

struct Snapshot {
  std::vector<std::string> texts;
  std::vector<uint64_t> counts;
  size_t cursor = 0;  // position of the cursor from head
  bool operator==(const Snapshot&) const = default;
};

template <typename List>
Snapshot Take(const List& list) {
  Snapshot s;
  const auto* node = list.head;
  do {
    if (node == list.cursor) s.cursor = s.texts.size();
    s.texts.push_back(node->text);
    s.counts.push_back(node->count);
    node = node->next;
  } while (node != list.head);
  return s;
}

// A list of one node, as StartTallies starts each of its lists.
void StartList(TallyList& list, const char* text) {
  TallyNode* node = NewTallyNode<TallyNode>(text, kSubjectTextSize, kStartMarkers[0]);
  node->previous = node->next = node;
  list.head = list.cursor = node;
}

Snapshot Ring(const TallyNode* top) {
  TallyList list{const_cast<TallyNode*>(top), const_cast<TallyNode*>(top), nullptr};
  return Take(list);
}

// Compares the cursors' texts after every text and the whole lists, counts
// and cursors after every `listEvery`-th text and at the end.
void ExpectSameAsTheWalk(const std::vector<std::string>& texts, size_t listEvery = 1) {
  FakePlatform fake;
  ClearTallies();
  TallyList model{nullptr, nullptr, nullptr};
  BoardTally board;
  for (const std::string& text : texts) ASSERT_TRUE(board.Add(text.c_str(), "a", "r"));
  ASSERT_TRUE(board.Rank());
  board.CountUpTo(1);
  StartList(model, texts[0].c_str());
  for (size_t i = 1; i < texts.size(); ++i) {
    board.CountUpTo(i + 1);
    WalkTally(model, texts[i].c_str(), kSubjectTextSize, kSubjectMarkers);
    bool whole = i % listEvery == 0 || i + 1 == texts.size();
    if (whole) board.Finish();
    bool same = whole ? Take(model) == Take(SubjectTally)
                      : std::string(model.cursor->text) == SubjectTally.cursor->text;
    if (!same) {
      ADD_FAILURE() << "lists differ after text " << i << " '" << texts[i] << "'";
      return;
    }
  }
  board.Finish();
  Snapshot ranking = Ring(ReferenceRankByCount(model, kRankMarkers));
  EXPECT_EQ(ranking, Ring(RankByCount(SubjectTally, kRankMarkers)));
  EXPECT_EQ(ranking, Ring(RankByCount(model, kRankMarkers)));  // a list without an order: merged in place
}

std::string RandomText(std::mt19937& random, const std::string& alphabet, size_t maxLength) {
  std::string text(random() % (maxLength + 1), ' ');
  for (char& c : text) c = alphabet[random() % alphabet.size()];
  return text;
}

TEST(TallyAgainstTheWalk, SeededRandomSequences) {
  const std::string alphabets[] = {"ab", "abAB", "aB_[\\]^`z", "a\x80\xE4Z ", "abcdefghijklmnopqrstuvwxyz"};
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const std::string& alphabet = alphabets[seed % 5];
    std::vector<std::string> texts(50 + random() % 250);
    for (std::string& text : texts) text = RandomText(random, alphabet, 1 + seed % 7);
    ExpectSameAsTheWalk(texts);
  }
}

// Enough distinct texts for the set of ranks to need its summary levels.
TEST(TallyAgainstTheWalk, LongSequences) {
  const std::string alphabets[] = {"abcdefghij", "aAbB_", "abcdefghijklmnopqrstuvwxyz0123456789"};
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed * 7919);
    std::vector<std::string> texts(4000 + 1000 * seed);
    for (std::string& text : texts) text = RandomText(random, alphabets[seed % 3], 4 + seed);
    ExpectSameAsTheWalk(texts, 997);
  }
}

// Long texts that share long beginnings and differ late, in case and in
// length, with some texts ending inside the others: sort keys that agree far
// beyond their first eight bytes, and long chains of texts that begin others.
TEST(TallyAgainstTheWalk, LongTextsWithSharedBeginnings) {
  const std::string stems[] = {"Re: Re: meeting on the weekend about the new ", "RE: MEETING ON THE WEEKEND ABOUT",
                               "re: meeting on the", "Re: Re: meeting on the weekend about the new modem ", ""};
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed * 104729);
    std::vector<std::string> texts(3000);
    for (std::string& text : texts) {
      text = stems[random() % 5] + RandomText(random, seed % 2 ? "ab" : "aBc ", 8 + seed * 4);
      if (text.size() > 72) text.resize(72);
    }
    ExpectSameAsTheWalk(texts, 101);
  }
}

// Rising and falling texts whose common beginnings shrink a few bytes at a
// time.
TEST(TallyAgainstTheWalk, SortedTextsWithShrinkingBeginnings) {
  std::mt19937 random(99);
  std::vector<std::string> texts;
  std::string stem = "Re: the quarterly meeting of the sysops' club about";  // 51 characters
  for (int step = 0; step < 40; ++step) {
    for (int i = 0; i < 120; ++i) texts.push_back(stem + RandomText(random, "abcdefghij", 20));
    if (stem.size() > 8) stem.resize(stem.size() - 1 - random() % 5);
    stem += static_cast<char>('0' + random() % 10);
  }
  for (std::string& text : texts)
    if (text.size() > 72) text.resize(72);
  auto folded = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    return text;
  };
  std::sort(texts.begin(), texts.end(),
            [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
  ExpectSameAsTheWalk(texts, 97);
  std::reverse(texts.begin(), texts.end());
  ExpectSameAsTheWalk(texts, 97);
}

TEST(TallyAgainstTheWalk, AdversarialSequences) {
  std::vector<std::vector<std::string>> cases = {
      {"abc", "abd", "ab"},
      {"abd", "abc", "ab"},
      {"abc", "abd", "abe", "ab", "abd", "a", "abf", "ab"},
      {"", "x", "", "y", "", "X"},
      {"x", "", "", "y"},
      {"Sysop", "SYSOP", "sysop", "SySoP"},
      {"_", "[", "a", "`", "Z", "\x80", "z", "\xFF", "^"},
  };
  std::vector<std::string> chainUp, chainDown, rising, falling, alternating, equalCounts;
  for (int i = 1; i <= 40; ++i) chainUp.push_back(std::string(static_cast<size_t>(i), 'a' + i % 3));
  for (int i = 40; i >= 1; --i) chainDown.push_back(std::string(static_cast<size_t>(i), 'a' + i % 3));
  for (int i = 0; i < 200; ++i) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "t%05d", i);
    rising.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "t%05d", 200 - i);
    falling.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "t%05d", i % 2 ? i : 400 - i);
    alternating.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "n%02d", i % 37);
    equalCounts.push_back(buffer);
  }
  for (auto* v : {&chainUp, &chainDown, &rising, &falling, &alternating, &equalCounts}) cases.push_back(*v);
  std::vector<std::string> fewWithLargeCounts;  // counts too far apart to sort by counting
  for (int i = 0; i < 3000; ++i) fewWithLargeCounts.push_back(i % 3 ? "b" : "a");
  fewWithLargeCounts.push_back("c");
  for (int i = 0; i < 2000; ++i) fewWithLargeCounts.push_back("d");
  cases.push_back(fewWithLargeCounts);
  std::vector<std::string> prefixes;  // every prefix of a few words, interleaved
  for (const char* word : {"Re: Hello world", "Re: Help", "RE: HELLO", "Re:"})
    for (size_t n = 0; n <= std::string(word).size(); ++n) prefixes.push_back(std::string(word, n));
  cases.push_back(prefixes);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameAsTheWalk(cases[i]);
  }
}

// Runs the three starts, the subject texts and the subject ranking with
// memory running out at allocation k; returns the console and the status.
std::pair<std::string, int> RunOutOfMemory(bool model, const std::vector<std::string>& texts, int64_t k) {
  FakePlatform fake;
  fake.failAllocationsFrom = k;
  ClearTallies();
  int status = -1;
  try {
    if (model) {
      StartTallies(texts[0].c_str(), "a", "r");
      for (size_t i = 1; i < texts.size(); ++i) TallySubject(texts[i].c_str());
      ReferenceRankByCount(SubjectTally, kRankMarkers);
    } else {
      BoardTally board;
      for (const std::string& text : texts) board.Add(text.c_str(), "a", "r");
      board.Rank();
      board.CountUpTo(texts.size());
      board.Finish();
      RankByCount(SubjectTally, kRankMarkers);
    }
  } catch (const ProgramExit& stop) {
    status = stop.status;
  }
  return {fake.console, status};
}

// Whole headers counted as a board against three walks, one text after the
// other; with memory running out at the k-th allocation, the same marker.
std::pair<std::string, int> RunHeaders(bool model, const std::vector<std::string> (&columns)[3], int64_t k,
                                       std::vector<Snapshot>* lists) {
  FakePlatform fake;
  fake.failAllocationsFrom = k;
  ClearTallies();
  int status = -1;
  try {
    if (model) {
      StartTallies(columns[0][0].c_str(), columns[1][0].c_str(), columns[2][0].c_str());
      for (size_t i = 1; i < columns[0].size(); ++i) {
        TallySubject(columns[0][i].c_str());
        TallyAuthor(columns[1][i].c_str());
        TallyRecipient(columns[2][i].c_str());
      }
    } else {
      // As the run counts: the whole board walked, then the nodes made batch
      // by batch; from thousands of headers on, the lists take their texts,
      // are sorted, walked and linked in parallel on workers.
      const size_t n = columns[0].size();
      BoardTally board;
      board.Expect(n);
      for (size_t i = 0; i < n; ++i) board.Add(columns[0][i].c_str(), columns[1][i].c_str(), columns[2][i].c_str());
      board.Rank();
      board.WalkUpTo(n);
      for (size_t end = 250; end < n + 250; end += 250) board.CountUpTo(std::min(end, n));
      board.Finish();
    }
    if (lists) {
      lists->push_back(Take(SubjectTally));
      lists->push_back(Take(AuthorTally));
      lists->push_back(Take(RecipientTally));
    }
  } catch (const ProgramExit& stop) {
    status = stop.status;
  }
  return {fake.console, status};
}

// Seeds 1 and 2 make boards of thousands of headers and distinct texts,
// whose lists are counted in parallel on workers.
TEST(TallyAgainstTheWalk, WholeHeaders) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed * 31);
    std::vector<std::string> columns[3];
    size_t headers = seed <= 2 ? 6000 : seed <= 4 ? 3000 : 60;
    for (auto& column : columns) {
      column.resize(headers);
      for (std::string& text : column)
        text = seed <= 2 ? RandomText(random, "abcdefghijKLMNOP", 5)
                         : RandomText(random, seed % 2 ? "abAB" : "abcdefgh", 2 + seed % 6);
      for (std::string& text : column) text.resize(std::min<size_t>(text.size(), 35));
    }
    std::vector<Snapshot> want, got;
    EXPECT_EQ(RunHeaders(true, columns, 0, &want), RunHeaders(false, columns, 0, &got));
    EXPECT_EQ(want, got);
    if (seed <= 2) {
      for (int64_t k : {1, 2, 4, 5000, 12000, 17000}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(RunHeaders(true, columns, k, nullptr), RunHeaders(false, columns, k, nullptr));
      }
    }
    if (headers > 100) continue;
    for (int64_t k = 1;; ++k) {
      SCOPED_TRACE(k);
      auto stopped = RunHeaders(true, columns, k, nullptr);
      EXPECT_EQ(stopped, RunHeaders(false, columns, k, nullptr));
      if (stopped.second == -1) break;  // memory lasted for every header
    }
  }
}

TEST(TallyAgainstTheWalk, OutOfMemoryAtEveryAllocation) {
  std::mt19937 random(7);
  std::vector<std::vector<std::string>> sequences = {{"m", "x", "a", "n", "z", "m", "b", "b", "c", "c", "c"}};
  for (int s = 0; s < 4; ++s) {
    std::vector<std::string> texts(40);
    for (std::string& text : texts) text = RandomText(random, "abAB", 3);
    sequences.push_back(texts);
  }
  for (const auto& texts : sequences) {
    for (int64_t k = 1; k <= 100; ++k) {
      SCOPED_TRACE(k);
      auto want = RunOutOfMemory(true, texts, k);
      auto got = RunOutOfMemory(false, texts, k);
      EXPECT_EQ(want, got);
      if (want.second == -1) break;  // memory lasted for the whole sequence
    }
  }
}

}  // namespace
