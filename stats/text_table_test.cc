#include "stats/text_table.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace {

// Takes `text` as a header's field: its length byte, then its bytes.
uint32_t Intern(TextTable& table, const std::string& text) {
  std::string field(1 + std::max(text.size(), kSubjectTextSize), '\0');
  field[0] = static_cast<char>(std::min<size_t>(text.size(), 255));
  field.replace(1, text.size(), text);
  EXPECT_TRUE(table.TakeFields(reinterpret_cast<const uint8_t*>(field.data()), field.size(), 1));
  return table.ids()[table.ids().size() - 1];
}

TEST(TextTable, FoldedTextsShareAnIdAndKeepTheirFirstSpelling) {
  FakePlatform fake;
  TextTable table(kSubjectTextSize);
  uint32_t first = Intern(table, "SysOp");
  EXPECT_EQ(first, Intern(table, "SYSOP"));
  EXPECT_EQ(first, Intern(table, "sysop"));
  EXPECT_NE(first, Intern(table, "sysops"));
  // Cut to the list's capacity: 72 characters for a subject.
  EXPECT_EQ(Intern(table, std::string(72, 'x')), Intern(table, std::string(90, 'X')));
  EXPECT_EQ(3u, table.distinct());
  EXPECT_EQ("SysOp", std::string(RecordSpelling(table.records()[first]), RecordLength(table.records()[first])));
}

// An arena started small hands out every size it takes, up to 16 KB, even
// one larger than its first pieces as the first, and what it handed out
// stays put.
TEST(ByteArena, AStartedSmallArenaServesEverySizeAndKeepsTheBytes) {
  FakePlatform fake;
  const size_t sizes[] = {16384, 40, 5000, 16384, 1, 9000, 82, 4096, 4097};
  for (size_t first = 0; first < std::size(sizes); ++first) {
    ByteArena arena;
    arena.StartSmall();
    struct Given {
      unsigned char* bytes;
      size_t size;
      unsigned char mark;
    };
    std::vector<Given> given;
    for (int round = 0; round < 5; ++round)
      for (size_t i = 0; i < std::size(sizes); ++i) {
        const size_t size = sizes[(first + i) % std::size(sizes)];
        unsigned char* bytes = arena.Take(size);
        ASSERT_NE(nullptr, bytes) << size;
        const auto mark = static_cast<unsigned char>(given.size() % 251 + 1);
        std::memset(bytes, mark, size);
        given.push_back({bytes, size, mark});
      }
    for (const Given& g : given)
      for (size_t i = 0; i < g.size; ++i) ASSERT_EQ(g.mark, g.bytes[i]);
    EXPECT_EQ(nullptr, arena.Take((size_t{16} << 10) + 1));
  }
}

// The same text in other cases is the same text at every length, whatever
// part of it falls in the last, partial eight bytes.
TEST(TextTable, EveryLengthOfTextFindsItsOtherSpellings) {
  FakePlatform fake;
  TextTable table(kSubjectTextSize);
  const std::string letters = "QuickBrownFoxJumpsOverTheLazyDogWhileSysopsReadTheirMailAtMidnightZz[]^_";
  for (size_t length = 1; length < kSubjectTextSize; ++length) {
    std::string text = letters.substr(0, length), upper = text, lower = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    uint32_t id = Intern(table, text);
    EXPECT_EQ(length - 1, id) << text;
    EXPECT_EQ(id, Intern(table, upper)) << upper;
    EXPECT_EQ(id, Intern(table, lower)) << lower;
  }
}

// Folding turns A to Z into a to z and nothing else, whatever byte lies in
// which place of eight: the bytes with the high bit set among them, 0xC1 to
// 0xDA above all, keep their case apart.
TEST(TextTable, OnlyAToZFoldWhereverTheyLie) {
  FakePlatform fake;
  TextTable table(kSubjectTextSize);
  for (size_t place = 0; place < 17; ++place) {
    for (int byte = 1; byte < 256; ++byte) {
      if (byte == 0x20) continue;  // its other case would end the text
      std::string text(17, 'q'), other(17, 'q');
      text[place] = static_cast<char>(byte);
      other[place] = static_cast<char>(byte ^ 0x20);
      const bool letter = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
      EXPECT_EQ(letter, Intern(table, text) == Intern(table, other)) << place << " " << byte;
    }
  }
}

}  // namespace
