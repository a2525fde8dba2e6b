/*
 * Checks the conversions between code page 437 bytes, code points and UTF-8, mostly through tables
 * of cases that give an input and the result wanted. Round trips run the full byte range out to
 * Unicode and UTF-8 and back, while boundary cases sit on both sides of each limit the decoder
 * enforces. The tests share no state and can run in any order. Expected values are written out as
 * literal bytes, so a matching mistake in encoder and decoder would still show.
 */
#include "text/code_page_437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The counter is an int because a uint8_t would wrap from 255 to 0 and never reach 256. The first
// byte is zero, so the result must be handled as a string with a length, not as a C string.
std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(CodePage437Table, HoldsTheStandardMapping) {
  struct Case {
    int byte;
    char32_t code_point;
  };
  const Case cases[] = {
      {0x01, 0x0001},  // a control character, not the screen glyph U+263A
      {0x7F, 0x007F},  // not U+2302
      {0x80, 0x00C7},  // Ç
      {0x81, 0x00FC},  // ü
      {0x9B, 0x00A2},  // ¢
      {0x9E, 0x20A7},  // ₧
      {0xB0, 0x2591},  // ░
      {0xDB, 0x2588},  // █
      {0xE1, 0x00DF},  // ß, not Greek beta
      {0xE6, 0x00B5},  // micro sign, not Greek mu U+03BC
      {0xFE, 0x25A0},  // ■
      {0xFF, 0x00A0},  // no-break space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(c.code_point, kCodePage437[c.byte]);
  }
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(static_cast<char32_t>(b), kCodePage437[b]) << b;
}

// Two bytes sharing a code point would fail here, since the reverse lookup can give back only one
// of them.
TEST(CodePage437Table, EveryByteComesBackThroughUnicodeAndUtf8) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(b, UnicodeToCodePage437(kCodePage437[b])) << b;

  const std::string bytes = AllBytes();
  const std::string utf8 = CodePage437ToUtf8(bytes);
  std::u32string code_points;
  // An ASSERT, because the comparisons below mean nothing without decoded code points.
  ASSERT_TRUE(DecodeUtf8(utf8, &code_points));
  // The length 256 is needed: the table starts with U+0000, where a constructor without a length
  // would stop.
  EXPECT_EQ(std::u32string(kCodePage437, 256), code_points);
  EXPECT_EQ(bytes, UnicodeToCodePage437(code_points));
  EXPECT_EQ(bytes, Utf8OrCodePage437(utf8));
}

// The values aim at the ways the binary search can miss: U+0080 lands on the first entry, U+00A4
// on its neighbour U+00A5, and U+25A1 and above run off the end.
TEST(UnicodeToCodePage437, GivesQuestionMarkForCharactersItLacks) {
  const char32_t unmapped[] = {
      0x263A,      // ☺, the screen glyph of byte 0x01
      0x20AC,      // €
      0x4E2D,      // a CJK ideograph
      0x1F600,     // an emoji, beyond the BMP
      0x0080,      // C1 control, below the lowest upper code point U+00A0
      0x00A4,      // ¤, between ¢ £ and ¥, which are mapped
      0x25A1,      // just above the highest upper code point U+25A0
      0x10FFFF,    // the last code point
      0x110000,    // no code point at all
      0xFFFFFFFF,  // nor this
  };
  for (char32_t c : unmapped) {
    SCOPED_TRACE(static_cast<uint32_t>(c));
    EXPECT_EQ(0x3F, UnicodeToCodePage437(c));
  }
  EXPECT_EQ("Caf\x82 ?5", UnicodeToCodePage437(U"Caf\u00E9 \u20AC5"));
}

TEST(DecodeUtf8, AcceptsWellFormedInputAndEncodeUtf8GivesItBack) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u32string code_points;
  };
  // The pairs of lowest and highest forms mark where the encoded length changes, for example
  // U+07FF as DF BF and U+0800 as E0 A0 80.
  const Case cases[] = {
      {"empty", "", U""},
      {"ASCII with a zero byte", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
      {"lowest two-byte", "\xC2\x80", U"\u0080"},
      {"highest two-byte", "\xDF\xBF", U"\u07FF"},
      {"lowest three-byte", "\xE0\xA0\x80", U"\u0800"},
      {"just below the surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"just above the surrogates", "\xEE\x80\x80", U"\uE000"},
      {"highest three-byte", "\xEF\xBF\xBF", U"\uFFFF"},
      {"lowest four-byte", "\xF0\x90\x80\x80", U"\U00010000"},
      {"emoji", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"highest code point", "\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
      {"mixed lengths", "Caf\xC3\xA9 \xE2\x82\xAC", U"Caf\u00E9 \u20AC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old content shows that DecodeUtf8 replaces the string instead of appending to it.
    std::u32string out = U"stale";
    EXPECT_TRUE(DecodeUtf8(c.bytes, &out));
    EXPECT_EQ(c.code_points, out);
    EXPECT_EQ(c.bytes, EncodeUtf8(c.code_points));
  }
}

TEST(DecodeUtf8, RejectsEveryKindOfIllFormedInput) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Some literals are split because a hex escape takes in any hex digit that follows: "\x80B"
  // would be read as one escape.
  const Case cases[] = {
      {"stray continuation 80", "\x80"},
      {"stray continuation BF", "\xBF"},
      {"stray continuation inside ASCII",
       "A\x80"
       "B"},
      {"continuation after a complete sequence", "\xC3\xA9\xA9"},
      {"two-byte cut by the end", "\xC3"},
      {"three-byte cut by the end", "\xE2\x82"},
      {"four-byte cut by the end", "\xF0\x9F\x98"},
      {"two-byte cut by ASCII",
       "\xC3"
       "A"},
      {"three-byte cut by ASCII",
       "\xE2\x82"
       "A"},
      {"valid text, then cut by the end", "ok\xC3\xA9\xE2"},
      {"overlong C0", "\xC0\x80"},
      {"overlong C1", "\xC1\xBF"},
      {"overlong E0 80", "\xE0\x80\x80"},
      {"overlong E0 9F", "\xE0\x9F\xBF"},
      {"overlong F0 80", "\xF0\x80\x80\x80"},
      {"overlong F0 8F", "\xF0\x8F\xBF\xBF"},
      {"surrogate U+D800", "\xED\xA0\x80"},
      {"surrogate U+DFFF", "\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80"},
      {"F5", "\xF5\x80\x80\x80"},
      {"old five-byte form", "\xF8\x88\x80\x80\x80"},
      {"FE", "\xFE"},
      {"FF after valid text", "ok\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u32string out = U"stale";
    EXPECT_FALSE(DecodeUtf8(c.bytes, &out));
    // Empty even where decoding got partway: "ok\xC3\xA9\xE2" yields three code points before the
    // cut sequence fails.
    EXPECT_EQ(U"", out);
    EXPECT_EQ(c.bytes, Utf8OrCodePage437(c.bytes));  // taken as code page 437, unchanged
  }
}

TEST(EncodeUtf8, WritesReplacementCharacterForNonScalarValues) {
  // Written as a list of numbers because a string literal cannot name surrogates or values above
  // U+10FFFF.
  const std::u32string text = {U'a', 0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF, U'b'};
  EXPECT_EQ(
      "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
      "b",
      EncodeUtf8(text));
}

TEST(Utf8OrCodePage437, ConvertsUtf8AndKeepsAnythingElse) {
  struct Case {
    const char* name;
    std::string argument, expected;
  };
  // The last case shows that the choice covers the whole argument: C3 A9 alone would become 82,
  // but the stray 82 after it makes all three bytes stay.
  const Case cases[] = {
      {"UTF-8 is converted", "Caf\xC3\xA9 Talk", "Caf\x82 Talk"},
      {"code page 437 stays", "Caf\x82 Talk", "Caf\x82 Talk"},
      {"ASCII stays", "General Chat #5 ~", "General Chat #5 ~"},
      {"euro sign becomes ?",
       "\xE2\x82\xAC"
       "5",
       "?5"},
      {"empty", "", ""},
      {"box characters in UTF-8", "\xE2\x96\x91\xE2\x96\x88", "\xB0\xDB"},
      {"UTF-8 then a code page 437 byte stays whole", "\xC3\xA9\x82", "\xC3\xA9\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, Utf8OrCodePage437(c.argument));
  }
}

TEST(CodePage437ToUtf8, EncodesEachByteThroughTheTable) {
  struct Case {
    std::string bytes, utf8;
  };
  // Byte FF traced: the table gives U+00A0, whose upper bits make C0 | 2 = C2 and whose low six
  // make 80 | 20 = A0.
  const Case cases[] = {
      {"Caf\x82", "Caf\xC3\xA9"},
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},  // ░█
      {std::string("\x01\x7F\0", 3), std::string("\x01\x7F\0", 3)},
      {"\xFF", "\xC2\xA0"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(c.utf8, CodePage437ToUtf8(c.bytes));
  }
}

}  // namespace
