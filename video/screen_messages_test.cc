/*
 * Checks the digit field, word wrap, key message and severe-error stop by reading back the fake
 * platform's screen cells, cursor, key queue and console text. Wrapping tests begin with a screen
 * of dots, so a blanked cell shows as a space and an untouched one as a dot. KeyMessage has put
 * the screen back by the time it returns, so its tests queue a key beforehand and look at the
 * image recorded while the key was polled. A program stop reaches the test as a thrown
 * ProgramExit.
 */
#include "video/screen_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/screen_test_support.h"
#include "video/screen.h"
#include "video/screen_stack.h"

namespace {

class ScreenMessages : public ScreenTest {
 protected:
  // Dots everywhere, attribute 0x07, to show which cells a routine blanks.
  void FillDots() { FillArea('.', 0, 0, 24, 79, 0x07); }
};

// In "a1b2c3" the three digits move to the right end and three zeros fill the front, giving
// "000123". A length of 0 or below changes nothing, yet the text is still written and the result
// is 1.
TEST_F(ScreenMessages, DigitFieldIsRightJustifiedAndZeroFilled) {
  struct Case {
    const char* text;
    int length;
    const char* after;
  };
  const Case
      cases
          [] =
              {
                  {"12a", 3, "012"},       {"1 2", 3, "012"}, {"    ", 4, "0000"},
                  {"a1b2c3", 6, "000123"}, {"7", 1, "7"},     {"x", 1, "0"},
                  {"12345", 3, "12345"},  // only the first three bytes form the field
                  {"1x345", 3, "01345"},   {"ab", 0, "ab"},   {"ab", -2, "ab"},
                  {"\xB9\xB2", 2, "00"},  // bytes above 0x7F are not digits
              };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // PutDigitField edits in place, so each literal is first copied into a writable array.
    char text[16];
    std::strcpy(text, c.text);
    EXPECT_EQ(1, PutDigitField(text, c.length, 2, 5, 0x1E));
    EXPECT_STREQ(c.after, text);
    // Text takes an inclusive right column: "012" from column 5 ends at 4 + 3 = 7.
    EXPECT_EQ(c.after, Text(2, 5, 4 + static_cast<int>(std::strlen(c.after))));
    EXPECT_EQ(0x1E, Attr(2, 5));
  }
}

// Row 25 is one below the last row, so the result is 0 and no cell changes, but "4 2" has already
// become "042" in the caller's buffer.
TEST_F(ScreenMessages, DigitFieldIsTidiedEvenWhereThePositionIsRefused) {
  char text[] = "4 2";
  ScreenImage before = Image();
  EXPECT_EQ(0, PutDigitField(text, 3, 25, 0, 0x07));
  EXPECT_STREQ("042", text);
  EXPECT_EQ(before, Image());
}

// "aaa bbb" fills the width of 7 exactly, so "ccc" opens a second row. The longer runs of spaces
// in the second text must give the same picture.
TEST_F(ScreenMessages, WrapsWordsIntoTheArea) {
  for (const char* text : {"aaa bbb ccc", "aaa    bbb    ccc"}) {
    SCOPED_TRACE(text);
    FillDots();
    EXPECT_EQ(2, PutWrapped(text, 7, 10, 5, 0x1F));
    EXPECT_EQ(". aaa bbb .", Text(10, 3, 13));  // blanked 4 to 12
    EXPECT_EQ(". ccc     .", Text(11, 3, 13));
    EXPECT_EQ(0x1F, Attr(10, 4));
    EXPECT_EQ(0x1F, Attr(11, 12));
    // Column 13 is the first cell right of the blanked band, so it keeps the attribute of the
    // dots.
    EXPECT_EQ(0x07, Attr(11, 13));
    EXPECT_EQ(std::string(80, '.'), Text(9, 0, 79));
    EXPECT_EQ(std::string(80, '.'), Text(12, 0, 79));
    // The cursor goes to the start of the area, not to the end of the text.
    EXPECT_EQ(10, fake_.cursorRow);
    EXPECT_EQ(5, fake_.cursorColumn);
  }
}

TEST_F(ScreenMessages, WrappedRefusalsDrawNothing) {
  struct Case {
    const char* name;
    int width, row, column;
  };
  const Case cases[] = {
      {"width 1", 1, 10, 5},
      {"width 81", 81, 10, 0},
      {"row 25", 7, 25, 5},
      {"row -1", 7, -1, 5},
      {"column 80", 7, 10, 80},
      {"column -1", 7, 10, -1},
      {"column + width 79", 7, 10, 72},
  };
  FillDots();
  ScreenImage before = Image();
  // A cursor parked away from every tested position reveals a refused call that moves it.
  fake_.cursorRow = fake_.cursorColumn = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, PutWrapped("aaa bbb", c.width, c.row, c.column, 0x1F));
  }
  EXPECT_EQ(before, Image());
  EXPECT_EQ(3, fake_.cursorRow);
  EXPECT_EQ(3, fake_.cursorColumn);
  // 71 + 7 = 78 is the largest sum accepted; the refused case at column 72 makes 79.
  EXPECT_EQ(1, PutWrapped("aaa bbb", 7, 10, 71, 0x1F));  // column + width 78
}

// Seven letters do not fit in a width of 4, so the word leaves row 10 without even blanking it.
// Row 10 still counts as used, hence the result 2.
TEST_F(ScreenMessages, WordWiderThanTheAreaOpensANewRow) {
  FillDots();
  EXPECT_EQ(2, PutWrapped("abcdefg", 4, 10, 5, 0x1F));
  EXPECT_EQ(std::string(80, '.'), Text(10, 0, 79));
  EXPECT_EQ(". abcdefg.", Text(11, 3, 12));  // blanked 4 to 9, the word runs on to 11
  EXPECT_EQ(0x07, Attr(11, 12));
}

// The blanked band would have to begin at column -1, so no blanking takes place and the dots
// remain directly after the words.
TEST_F(ScreenMessages, ColumnZeroBlanksNothingButWrites) {
  FillDots();
  EXPECT_EQ(2, PutWrapped("ab cd ef", 5, 0, 0, 0x1F));
  EXPECT_EQ("ab cd..", Text(0, 0, 6));
  EXPECT_EQ("ef.....", Text(1, 0, 6));
}

// Rows 23 and 24 take "aaa" and "bbb"; "ccc" would need row 25. The result 0 therefore does not
// mean that nothing was drawn.
TEST_F(ScreenMessages, RunningPastTheLastRowReturnsZeroAndKeepsTheRows) {
  FillDots();
  EXPECT_EQ(0, PutWrapped("aaa bbb ccc", 3, 23, 5, 0x1F));
  EXPECT_EQ(". aaa .", Text(23, 3, 9));
  EXPECT_EQ(". bbb .", Text(24, 3, 9));
}

TEST_F(ScreenMessages, OneSpaceOrNothingBlanksTheFirstRow) {
  for (const char* text : {" ", "", "     "}) {
    // The three texts look alike in a failure report, so their lengths 1, 0 and 5 identify them.
    SCOPED_TRACE(std::strlen(text));
    FillDots();
    EXPECT_EQ(1, PutWrapped(text, 7, 10, 5, 0x1F));
    EXPECT_EQ(".         .", Text(10, 3, 13));
    EXPECT_EQ(std::string(80, '.'), Text(11, 0, 79));
  }
}

// Leading spaces do not indent the first word and trailing ones open no further row. The band
// covers columns 4 to 15, one cell wider than the area on each side.
TEST_F(ScreenMessages, LeadingAndTrailingSpacesFoldLikeAnyOther) {
  FillDots();
  EXPECT_EQ(1, PutWrapped("   ab   cd   ", 10, 4, 5, 0x1F));
  EXPECT_EQ(". ab cd      .", Text(4, 3, 16));
}

TEST_F(ScreenMessages, LongTextIsWrappedInFull) {
  // 150 words "ab": 449 characters, over the 399 that a fixed copy holds.
  // In width 70 a row holds "ab" and 22 times " ab": 23 words, so 150 words
  // take 7 rows, the last with 12 words (35 characters).
  std::string text = "ab";
  for (int i = 1; i < 150; ++i) text += " ab";
  FillDots();
  EXPECT_EQ(7, PutWrapped(text.c_str(), 70, 0, 4, 0x1F));
  std::string fullRow = "ab";
  for (int i = 1; i < 23; ++i) fullRow += " ab";
  // A full row is 23 * 2 + 22 = 68 characters, columns 4 to 71; a 24th word would need 71 cells in
  // a width of 70. Six such rows use 138 words and leave 12.
  for (int r = 0; r < 6; ++r) EXPECT_EQ(fullRow, Text(r, 4, 71)) << r;
  EXPECT_EQ(fullRow.substr(0, 35), Text(6, 4, 38));
  EXPECT_EQ(' ', Char(6, 39));
  EXPECT_EQ(std::string(80, '.'), Text(7, 0, 79));
}

// The word opens row 6 at column 2, fills its 78 cells up to column 79 and continues with the
// other 22 at the start of row 7. The result stays 2, because the overflow into row 7 is not
// counted as a row.
TEST_F(ScreenMessages, LongWordIsWrittenInFull) {
  std::string word(100, 'w');
  FillDots();
  EXPECT_EQ(2, PutWrapped(word.c_str(), 10, 5, 2, 0x1F));
  EXPECT_EQ('.', Char(6, 0));
  EXPECT_EQ(' ', Char(6, 1));
  EXPECT_EQ(std::string(78, 'w'), Text(6, 2, 79));
  EXPECT_EQ(std::string(22, 'w'), Text(7, 0, 21));
  EXPECT_EQ('.', Char(7, 22));

  // From the last row the word stops at the last cell.
  FillDots();
  // "x" takes row 23 and the long word row 24, where only 78 letters fit. The fake's monochrome
  // memory follows the colour memory, so its first cell would show a write past the end.
  EXPECT_EQ(2, PutWrapped(("x " + word).c_str(), 10, 23, 2, 0x1F));
  EXPECT_EQ(std::string(78, 'w'), Text(24, 2, 79));
  EXPECT_EQ(' ', fake_.mono[0]);
}

// Every test here starts with a patterned screen, a copy of it in before_ and one waiting key.
class KeyMessages : public ScreenMessages {
 protected:
  // The pattern must be drawn before the copy is taken, since the tests compare the restored
  // screen with that copy.
  KeyMessages() {
    FillPattern();
    before_ = Image();
    fake_.keys.push_back(0x1C0D);
  }
  // The screen while KeyMessage waited for its key.
  const ScreenImage& During() const { return fake_.screensAtKeyPoll.at(0); }
  // A cell is a character byte followed by its attribute byte: row 22, column 5 has its character
  // at (22 * 80 + 5) * 2 = 3530 and its attribute at 3531.
  uint8_t DuringChar(int r, int c) const { return During()[(r * kScreenColumns + c) * 2]; }
  uint8_t DuringAttr(int r, int c) const { return During()[(r * kScreenColumns + c) * 2 + 1]; }
  std::string DuringText(int r, int left, int right) const {
    std::string text;
    for (int c = left; c <= right; ++c) text += static_cast<char>(DuringChar(r, c));
    return text;
  }
  // A refusal leaves the screen alone, rings no bell and never polls for a key. The queued key
  // stays unread, so one test can check several refusals in turn.
  void ExpectRefused() {
    EXPECT_EQ(before_, Image());
    EXPECT_EQ("", fake_.console);
    EXPECT_EQ(1u, fake_.keys.size());
    EXPECT_TRUE(fake_.screensAtKeyPoll.empty());
  }

  ScreenImage before_;
};

// Row 20 is the lowest start allowed, with the frame's bottom side on row 24. The message of 9 +
// 19 = 28 characters takes columns 8 to 35 of row 22.
TEST_F(KeyMessages, BoxedMessageShowsAFrameAndPutsTheScreenBack) {
  EXPECT_EQ(1, KeyMessage("Disk full", 20, 0, 0x70, 0x1F, 1));
  const std::string message = "Disk full.  Press any key...";
  EXPECT_EQ(message, DuringText(22, 8, 8 + static_cast<int>(message.size()) - 1));
  EXPECT_EQ(0xC9, DuringChar(20, 5));
  EXPECT_EQ(0xBB, DuringChar(20, 76));
  EXPECT_EQ(0xC8, DuringChar(24, 5));
  EXPECT_EQ(0xBC, DuringChar(24, 76));
  EXPECT_EQ(0xCD, DuringChar(20, 40));
  EXPECT_EQ(0xBA, DuringChar(22, 5));
  EXPECT_EQ(0xBA, DuringChar(22, 76));
  EXPECT_EQ(std::string(70, ' '), DuringText(21, 6, 75));
  EXPECT_EQ(0x1F, DuringAttr(21, 6));
  // The backdrop: characters kept, attribute replaced, outside the band.
  EXPECT_EQ(before_[0], DuringChar(0, 0));
  EXPECT_EQ(0x70, DuringAttr(0, 0));
  EXPECT_EQ(0x70, DuringAttr(22, 4));
  EXPECT_EQ(before_[(22 * kScreenColumns + 77) * 2], DuringChar(22, 77));

  EXPECT_EQ(before_, Image());
  EXPECT_EQ("\a", fake_.console);
  EXPECT_TRUE(fake_.keys.empty());
  EXPECT_EQ(22, fake_.cursorRow);  // left at the message
  EXPECT_EQ(8, fake_.cursorColumn);
  EXPECT_TRUE(ScreenStack.initialised);
  EXPECT_EQ(3, ScreenStack.count);
  // The level pushed to save the screen has been popped again, while the three buffers stay
  // allocated for later messages.
  EXPECT_EQ(-1, ScreenStack.top);
}

TEST_F(KeyMessages, BackdropZeroKeepsTheAttributes) {
  EXPECT_EQ(1, KeyMessage("Note", 0, 0, 0, 0x1F, 1));
  EXPECT_EQ(0x07, DuringAttr(10, 0));
  EXPECT_EQ(0x07, DuringAttr(0, 4));
  EXPECT_EQ(0x1F, DuringAttr(0, 5));
  EXPECT_EQ(before_, Image());
}

// 51 characters and the 19 of the key prompt make 70, the longest message accepted. From column 8
// it ends at column 77, one past the frame's right side at 76.
TEST_F(KeyMessages, LongestBoxedMessageReachesOverTheFrame) {
  std::string text(51, 'm');
  EXPECT_EQ(1, KeyMessage(text.c_str(), 3, 0, 0, 0x1F, 1));
  EXPECT_EQ(text + ".  Press any key...", DuringText(5, 8, 77));
  EXPECT_EQ('.', DuringChar(5, 76));  // over the frame's right side
  EXPECT_EQ(before_, Image());
}

// A start at 57 plus 21 characters makes 78, the limit for the plain form, so column 78 itself
// keeps its pattern.
TEST_F(KeyMessages, PlainMessageStandsAtItsPosition) {
  // "Hi.  Press any key..." is 21 characters: column 57 ends at 77.
  EXPECT_EQ(1, KeyMessage("Hi", 4, 57, 0x70, 0x4F, 0));
  EXPECT_EQ("Hi.  Press any key...", DuringText(4, 57, 77));
  EXPECT_EQ(0x4F, DuringAttr(4, 57));
  EXPECT_EQ(before_[(4 * kScreenColumns + 78) * 2], DuringChar(4, 78));
  EXPECT_EQ(0x07, DuringAttr(0, 0));  // no backdrop in the plain form
  EXPECT_EQ(before_, Image());
  EXPECT_EQ(4, fake_.cursorRow);
  EXPECT_EQ(57, fake_.cursorColumn);
}

TEST_F(KeyMessages, RefusalsDrawNothing) {
  struct Case {
    const char* name;
    std::string text;
    int row, column, boxed;
  };
  // Several cases miss a limit by one: a box from row 21 would end on row 25, 52 + 19 makes 71
  // characters, and 58 + 21 makes 79. In the last case, adding the length to the largest 32-bit
  // int would overflow, so the refusal must not rest on that sum.
  const Case cases[] = {
      {"boxed at row 21", "Hi", 21, 0, 1},
      {"row -1", "Hi", -1, 0, 0},
      {"row 25", "Hi", 25, 0, 0},
      {"boxed text of 52", std::string(52, 'm'), 3, 0, 1},
      {"plain text of 52", std::string(52, 'm'), 3, 0, 0},
      {"plain column + length 79", "Hi", 4, 58, 0},
      {"plain negative column", "Hi", 4, -1, 0},
      {"plain column far out", "Hi", 4, 2147483647, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, KeyMessage(c.text.c_str(), c.row, c.column, 0x70, 0x1F, c.boxed));
    ExpectRefused();
  }
  // Refusing for position or length comes before the stack is set up, so no buffers are allocated
  // for it.
  EXPECT_FALSE(ScreenStack.initialised);
}

// The only level is already taken, so the screen could not be put back afterwards. The message is
// refused before drawing and the caller's saved level stays on the stack.
TEST_F(KeyMessages, NoFreeStackLevelRefuses) {
  ASSERT_EQ(1, InitScreenStack(1));
  ASSERT_EQ(1, SaveScreen(0));
  EXPECT_EQ(0, KeyMessage("Hi", 3, 0, 0x70, 0x1F, 1));
  ExpectRefused();
  EXPECT_EQ(0, ScreenStack.top);
}

TEST_F(KeyMessages, KeepsAStackSomeoneElseInitialised) {
  ASSERT_EQ(1, InitScreenStack(5));
  EXPECT_EQ(1, KeyMessage("Hi", 3, 0, 0, 0x1F, 0));
  EXPECT_EQ(5, ScreenStack.count);
  // Still the five allocations of InitScreenStack: KeyMessage saves into a buffer that exists
  // already.
  EXPECT_EQ(5, fake_.allocations);
}

TEST_F(ScreenMessages, SevereErrorBlanksPrintsAndStops) {
  FillPattern();
  fake_.cursorRow = fake_.cursorColumn = 7;
  try {
    SevereError("Disk error", 0x4F);
    ADD_FAILURE() << "did not stop";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(1, e.status);
  }
  EXPECT_EQ("Severe Error:  Disk error\n\a", fake_.console);
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    ASSERT_EQ(' ', fake_.colour[i]) << i;
    ASSERT_EQ(0x4F, fake_.colour[i + 1]) << i;
  }
  EXPECT_EQ(0, fake_.cursorRow);
  EXPECT_EQ(0, fake_.cursorColumn);
}

}  // namespace
