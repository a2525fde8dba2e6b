#include "stats/rank_sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

#if __has_include(<pthread.h>)
#include <pthread.h>
#define HAVE_PTHREAD_STACK_SIZE 1
#endif

namespace {

// Interns `texts` as a list's fields and ranks them.
void RankTexts(const std::vector<std::string>& texts, TextTable* table, TextRanks* ranks) {
  for (const std::string& text : texts) {
    std::string field(1 + kSubjectTextSize, '\0');
    field[0] = static_cast<char>(text.size());
    field.replace(1, text.size(), text);
    ASSERT_TRUE(table->TakeFields(reinterpret_cast<const uint8_t*>(field.data()), field.size(), 1));
  }
  ASSERT_TRUE(ranks->TakeMemory(table->distinct()));
  ranks->Sort(table->records());
}

std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

// The ranks of a list's distinct texts and, for each, the last rank that
// begins with it, for texts given in any case and order.
TEST(TextRanks, RanksTextsAndFindsWhereTheirExtensionsEnd) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;   // in the order added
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
    TextTable table(kSubjectTextSize);
    TextRanks ranks;
    RankTexts(c.texts, &table, &ranks);
    ASSERT_EQ(c.sorted.size(), ranks.size());
    for (size_t i = 0; i < c.texts.size(); ++i)
      EXPECT_EQ(Folded(c.texts[i]), c.sorted[ranks.rankOf()[table.ids()[i]]]) << c.texts[i];
    std::vector<uint32_t> end(ranks.end(), ranks.end() + c.sorted.size());
    EXPECT_EQ(c.end, end);
  }
}

// Thousands of texts that agree on their first 64 bytes, in any case, and
// their beginnings: every level of the sort down to the last holds
// thousands of keys. Sorted in a stack of 64 KiB, the ranks follow the
// folded bytes and the ends the beginnings.
void SortManyLongTexts(bool* sorted) {
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", i * 7919 % 100000);
    std::string text = std::string(64, 'r') + digits;
    text[static_cast<size_t>(i % 64)] = 'R';
    texts.push_back(i % 7 ? text : text.substr(0, static_cast<size_t>(8 + i % 64)));
  }
  FakePlatform fake;
  TextTable table(kSubjectTextSize);
  TextRanks ranks;
  RankTexts(texts, &table, &ranks);
  *sorted = true;
  std::vector<std::string> byRank(ranks.size());
  for (size_t i = 0; i < texts.size(); ++i) byRank[ranks.rankOf()[table.ids()[i]]] = Folded(texts[i]);
  for (size_t r = 1; r < byRank.size(); ++r) *sorted = *sorted && byRank[r - 1] < byRank[r];
  for (size_t r = 0; r < byRank.size(); ++r) {
    const size_t end = ranks.end()[r];
    *sorted = *sorted && (end + 1 == byRank.size() || byRank[end + 1].compare(0, byRank[r].size(), byRank[r]) != 0);
    *sorted = *sorted && byRank[end].compare(0, byRank[r].size(), byRank[r]) == 0;
  }
}

TEST(TextRanks, SortsLongSharedBeginningsInASmallStack) {
#ifdef HAVE_PTHREAD_STACK_SIZE
  pthread_attr_t attributes;
  ASSERT_EQ(0, pthread_attr_init(&attributes));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attributes, 64 * 1024));
  bool sorted = false;
  pthread_t thread;
  auto body = [](void* result) -> void* {
    SortManyLongTexts(static_cast<bool*>(result));
    return nullptr;
  };
  ASSERT_EQ(0, pthread_create(&thread, &attributes, body, &sorted));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_TRUE(sorted);
#else
  GTEST_SKIP() << "no way to set a thread's stack size";
#endif
}

}  // namespace
