/*
 * Checks the in-place string routines byte for byte where the bytes after the result matter, and
 * as zero-terminated text elsewhere. The two conversions run through small wrappers that return
 * the whole buffer, so a stray write behind the text shows up as a difference. Copying routines
 * write into prefilled arrays for the same reason.
 */
#include "text/text_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Takes its argument by value, so the conversion works on a private copy, and returns all its
// bytes: std::string keeps its size whatever terminators now lie inside.
std::string ToCStr(std::string bytes) {
  LenStrToCStr(bytes.data());
  return bytes;
}

std::string ToLenStr(std::string bytes) {
  CStrToLenStr(bytes.data());
  return bytes;
}

TEST(LenStrToCStr, RewritesInPlaceAndLeavesTheRest) {
  struct Case {
    const char* name;
    std::string before, after;
  };
  // Sizes are given explicitly where a zero byte lies inside, since a plain literal would end
  // there. 0xC8 is length 200; read as a signed char it would be -56.
  const Case cases[] = {
      {"three chars",
       std::string("\x03"
                   "abcQ",
                   5),
       std::string("abc\0Q", 5)},
      {"empty writes only byte 0", std::string("\0xy", 3), std::string("\0xy", 3)},
      {"length byte is unsigned", "\xC8" + std::string(200, 'x') + "Q", std::string(200, 'x') + '\0' + "Q"},
      {"zero byte inside moves too",
       std::string("\x03"
                   "a\0bQ",
                   5),
       std::string("a\0b\0Q", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.after, ToCStr(c.before));
  }
}

TEST(CStrToLenStr, RewritesInPlaceWithoutTerminator) {
  EXPECT_EQ(std::string("\x03"
                        "abcX",
                        5),
            ToLenStr(std::string("abc\0X", 5)));
  EXPECT_EQ(std::string("\0Z", 2), ToLenStr(std::string("\0Z", 2)));
  // 255 is the largest length one byte can hold. The added zero supplies the byte that the shift
  // by one place needs.
  std::string longText(255, 'y');
  EXPECT_EQ("\xFF" + longText, ToLenStr(longText + '\0'));
}

TEST(CStrToLenStr, RoundTripGivesBackTheLengthPrefixedBytes) {
  std::string original = std::string(
                             "\x05"
                             "Hello") +
                         "tail";
  EXPECT_EQ(original, ToLenStr(ToCStr(original)));
}

TEST(RightAndLeftStr, TakeTheEnds) {
  struct Case {
    int count;
    const char* right;
    const char* left;
  };
  // Count 9 has no expected left part: LeftStr does not stop at the terminator and would read
  // beyond the 7 bytes of "abcdef".
  const Case cases[] = {{2, "ef", "ab"}, {3, "def", "abc"}, {6, "abcdef", "abcdef"},
                        {0, "", ""},     {-1, "", ""},      {9, "abcdef", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    char right[16] = "XXXXXXXXXXXXXXX";
    RightStr("abcdef", right, c.count);
    EXPECT_STREQ(c.right, right);
    if (c.left) {
      char left[16] = "XXXXXXXXXXXXXXX";
      LeftStr("abcdef", left, c.count);
      EXPECT_STREQ(c.left, left);
    }
  }
}

TEST(LeftStr, CopiesPastAShorterSourcesTerminator) {
  const char source[6] = {'a', 'b', '\0', 'z', 'z', 'z'};
  char destination[8];
  std::memset(destination, 'X', sizeof destination);
  LeftStr(source, destination, 5);
  // Five bytes are copied, the terminator goes to index 5, and the X at index 6 proves that
  // nothing further was written.
  EXPECT_EQ(std::string("ab\0zz\0X", 7), std::string(destination, 7));
  EXPECT_STREQ("ab", destination);
}

TEST(LineCleaning, TrimsAndStrips) {
  struct Case {
    const char* name;
    std::string before, trimmed, stripped, cleaned;
  };
  const Case cases[] = {
      {"blanks at both ends", " \ta b\t ", "a b", " \ta b\t ", "a b"},
      {"only blanks", "   ", "", "   ", ""},
      {"nothing to do", "ab", "ab", "ab", "ab"},
      {"line breaks", "a\r\nb\n", "a\r\nb\n", "ab", "ab"},
      {"both", "  text \r\n", "text \r\n", "  text ", "text"},
      {"empty", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string t = c.before;
    TrimBlanks(t.data());
    EXPECT_EQ(c.trimmed, std::string(t.c_str()));
    std::string s = c.before;
    // Source and destination are the same buffer here; the next call repeats the case with
    // separate ones.
    StripLineBreaks(s.c_str(), s.data());
    EXPECT_EQ(c.stripped, std::string(s.c_str()));
    char other[32];
    StripLineBreaks(c.before.c_str(), other);
    EXPECT_EQ(c.stripped, std::string(other));
    std::string l = c.before;
    CleanLine(l.data());
    EXPECT_EQ(c.cleaned, std::string(l.c_str()));
  }
}

}  // namespace
