/*
 * Tests the screen routines on the fake platform: finding the screen memory, the cursor,
 * scrolling, keys, and writing or filling cells. The memory is located at the first call that
 * needs it and kept in ScreenBase, so several tests set the video mode before that call and check
 * whether ScreenBase is still null. The drawing tests compare the screen with an image taken
 * earlier, which shows both the cells that had to change and those that had to stay. Refused calls
 * must leave no trace.
 */
#include "video/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/screen_test_support.h"

namespace {

using ScreenAccess = ScreenTest;

TEST_F(ScreenAccess, FirstAccessLocatesColourOrMonochromeMemory) {
  struct Case {
    int mode;
    bool monochrome;
  };
  // ResetAll runs for each mode because a ScreenBase found in one round would otherwise be used in
  // the next.
  for (Case c : {Case{3, false}, Case{2, false}, Case{7, true}}) {
    SCOPED_TRACE(c.mode);
    ResetAll();
    // Blanking the first cell of both memories lets the test see which of them received the 'Q'.
    fake_.colour[0] = fake_.mono[0] = ' ';
    fake_.videoMode = c.mode;
    EXPECT_EQ(nullptr, ScreenBase);
    EXPECT_EQ(1, PutChar(0, 0, 'Q', 0x1E));
    uint8_t* expected = c.monochrome ? fake_.mono : fake_.colour;
    EXPECT_EQ(expected, ScreenBase);
    EXPECT_EQ('Q', expected[0]);
    EXPECT_EQ(0x1E, expected[1]);
    uint8_t* other = c.monochrome ? fake_.colour : fake_.mono;
    EXPECT_EQ(' ', other[0]);
  }
}

TEST_F(ScreenAccess, UnsupportedModeStopsAtFirstScreenAccess) {
  for (int mode : {0, 1, 4, 6, 0x13}) {
    SCOPED_TRACE(mode);
    ResetAll();
    fake_.console.clear();
    fake_.videoMode = mode;
    try {
      PutChar(0, 0, 'Q', 0x1E);
      ADD_FAILURE() << "did not stop";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(1, e.status);
    }
    EXPECT_EQ("\a\nVideo must be in 80 column text mode.\n", fake_.console);
    // The stop comes before ScreenBase is set and before any cell is written.
    EXPECT_EQ(nullptr, ScreenBase);
    EXPECT_EQ(' ', fake_.colour[0]);
  }
}

// These routines work without the located screen memory, so they succeed even in mode 1, where the
// first PutChar would stop the program.
TEST_F(ScreenAccess, CursorScrollAndKeysDoNotCheckTheMode) {
  fake_.videoMode = 1;
  SetCursorPos(3, 4);
  EXPECT_EQ(3, fake_.cursorRow);
  EXPECT_EQ(4, fake_.cursorColumn);
  EXPECT_EQ(1, ScrollUp(0, 0, 24, 79, 1, 0x07));
  fake_.keys.push_back(0x011B);
  EXPECT_EQ(0x011B, WaitKey());
  EXPECT_EQ(nullptr, ScreenBase);
  EXPECT_EQ("", fake_.console);
  // Also refused calls never reach the mode check.
  EXPECT_EQ(0, PutChar(25, 0, 'Q', 0x07));
  EXPECT_EQ(0, FillArea('Q', 5, 5, 4, 5, 0x07));
}

// GetVideoMode asks the platform each time, while PutChar goes on using the memory found at its
// first call. The later change to mode 1 therefore does not stop it.
TEST_F(ScreenAccess, ModeIsExaminedOnlyOnce) {
  EXPECT_EQ(3, GetVideoMode());
  EXPECT_EQ(1, PutChar(0, 0, 'Q', 0x07));
  fake_.videoMode = 1;
  EXPECT_EQ(1, GetVideoMode());
  EXPECT_EQ(1, PutChar(0, 1, 'R', 0x07));
  EXPECT_EQ('R', Char(0, 1));
}

// The same shape number gives other scan lines by mode: the last line is 7 in mode 3 and 13 in
// mode 7.
TEST_F(ScreenAccess, CursorShapesForColourAndMonochrome) {
  struct Case {
    int mode, shape, start, end;
  };
  const Case cases[] = {
      {3, 0, 0x20, 7}, {3, 1, 6, 7}, {3, 2, 0, 7}, {7, 0, 0x20, 13}, {7, 1, 12, 13}, {7, 2, 0, 13},
  };
  for (const Case& c : cases) {
    // Packs mode and shape into one label: mode 7 with shape 2 shows as 72.
    SCOPED_TRACE(c.mode * 10 + c.shape);
    ResetAll();
    fake_.videoMode = c.mode;
    EXPECT_EQ(1, SetCursorShape(c.shape));
    EXPECT_EQ(c.start, fake_.cursorStart);
    EXPECT_EQ(c.end, fake_.cursorEnd);
  }
  // Values that no shape sets, so a refused call that still reached the platform would show.
  fake_.cursorStart = fake_.cursorEnd = -1;
  EXPECT_EQ(0, SetCursorShape(3));
  EXPECT_EQ(0, SetCursorShape(-1));
  EXPECT_EQ(-1, fake_.cursorStart);
}

// Choosing the shape depends on colour or monochrome, so this call, unlike SetCursorPos, stops in
// an unsupported mode.
TEST_F(ScreenAccess, CursorShapeLocatesTheScreen) {
  fake_.videoMode = 1;
  EXPECT_THROW(SetCursorShape(1), ProgramExit);
  EXPECT_EQ(-1, fake_.cursorStart);
}

// Line counts run from 0 to 23 even for the whole screen. A window may be one row high but must be
// at least two columns wide.
TEST_F(ScreenAccess, ScrollRefusesBadWindowsAndLineCounts) {
  struct Case {
    const char* name;
    int top, left, bottom, right, lines, result;
  };
  const Case cases[] = {
      {"whole screen, 23 lines", 0, 0, 24, 79, 23, 1},
      {"24 lines", 0, 0, 24, 79, 24, 0},
      {"negative lines", 0, 0, 24, 79, -1, 0},
      {"bottom above top", 10, 0, 9, 79, 1, 0},
      {"one row", 10, 0, 10, 79, 1, 1},
      {"right equal to left", 0, 5, 24, 5, 1, 0},
      {"top off the screen", -1, 0, 24, 79, 1, 0},
      {"bottom off the screen", 0, 0, 25, 79, 1, 0},
      {"left off the screen", 0, -1, 24, 79, 1, 0},
      {"right off the screen", 0, 0, 24, 80, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern();
    ScreenImage before = Image();
    EXPECT_EQ(c.result, ScrollUp(c.top, c.left, c.bottom, c.right, c.lines, 0x1F));
    if (c.result == 0) {
      EXPECT_EQ(before, Image());
    }
    // An accepted ScrollUp has changed the screen, so the pattern is drawn again; it is the same
    // pattern, and the earlier image still serves for the comparison.
    FillPattern();
    EXPECT_EQ(c.result, ScrollDown(c.top, c.left, c.bottom, c.right, c.lines, 0x1F));
    if (c.result == 0) {
      EXPECT_EQ(before, Image());
    }
  }
}

TEST_F(ScreenAccess, ScrollMovesTheWindowOnly) {
  FillPattern();
  ScreenImage before = Image();
  auto charBefore = [&](int r, int c) { return before[(r * kScreenColumns + c) * 2]; };
  EXPECT_EQ(1, ScrollUp(2, 10, 5, 20, 1, 0x1F));
  // Scrolling up by one gives rows 2 to 4 the contents of rows 3 to 5; row 5 becomes blank in the
  // new attribute.
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(charBefore(r + 1, 10), Char(r, 10)) << r;
  EXPECT_EQ(std::string(11, ' '), Text(5, 10, 20));
  EXPECT_EQ(0x1F, Attr(5, 20));
  // The neighbours on all four sides of the window keep their characters.
  EXPECT_EQ(charBefore(5, 9), Char(5, 9));
  EXPECT_EQ(charBefore(5, 21), Char(5, 21));
  EXPECT_EQ(charBefore(1, 10), Char(1, 10));
  EXPECT_EQ(charBefore(6, 10), Char(6, 10));

  FillPattern();
  // Scrolling down by two moves rows 2 and 3 to rows 4 and 5 and blanks the two rows at the top.
  EXPECT_EQ(1, ScrollDown(2, 10, 5, 20, 2, 0x2E));
  EXPECT_EQ(std::string(11, ' '), Text(2, 10, 20));
  EXPECT_EQ(std::string(11, ' '), Text(3, 10, 20));
  EXPECT_EQ(charBefore(2, 10), Char(4, 10));
  EXPECT_EQ(charBefore(3, 20), Char(5, 20));
  EXPECT_EQ(0x2E, Attr(3, 10));

  FillPattern();
  EXPECT_EQ(1, ScrollUp(2, 10, 5, 20, 0, 0x30));  // 0 lines blanks the window
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(std::string(11, ' '), Text(r, 10, 20)) << r;
  EXPECT_EQ(charBefore(2, 9), Char(2, 9));
}

// Keys come back in the order queued, one for each call, with the full 16-bit value.
TEST_F(ScreenAccess, WaitKeyPollsUntilAKeyIsReadyAndReadsIt) {
  fake_.keys = {0x4800, 0x1C0D};
  EXPECT_EQ(0x4800, WaitKey());
  EXPECT_EQ(0x1C0D, WaitKey());
  EXPECT_TRUE(fake_.keys.empty());
}

// Only the low byte of each value is stored: 0x1C9 becomes 0xC9 and 0x21F becomes 0x1F. The
// refused positions lie one step beyond each edge of the screen.
TEST_F(ScreenAccess, PutCharStoresLowBytesAndRefusesCellsOffTheScreen) {
  EXPECT_EQ(1, PutChar(24, 79, 0x1C9, 0x21F));
  EXPECT_EQ(0xC9, Char(24, 79));
  EXPECT_EQ(0x1F, Attr(24, 79));
  FillPattern();
  ScreenImage before = Image();
  for (auto [row, column] : {std::pair{-1, 0}, std::pair{25, 0}, std::pair{0, -1}, std::pair{0, 80}}) {
    SCOPED_TRACE(row * 100 + column);
    EXPECT_EQ(0, PutChar(row, column, 'Q', 0x07));
  }
  EXPECT_EQ(before, Image());
}

// Text that passes column 79 goes on at column 0 of the next row, as the cells follow one another
// in memory: "AB" ends row 0 and "CDE" begins row 1.
TEST_F(ScreenAccess, PutStringFollowsTheCellOrderAndStopsAtTheLastCell) {
  EXPECT_EQ(1, PutString(0, 78, "ABCDE", 0x1E));
  EXPECT_EQ("AB", Text(0, 78, 79));
  EXPECT_EQ("CDE", Text(1, 0, 2));
  EXPECT_EQ(' ', Char(1, 3));
  EXPECT_EQ(0x1E, Attr(1, 2));

  // Beyond the colour memory lies the monochrome memory in the fake: it
  // must stay as it was.
  EXPECT_EQ(1, PutString(24, 78, "XYZ", 0x1E));
  EXPECT_EQ("XY", Text(24, 78, 79));
  EXPECT_EQ(' ', fake_.mono[0]);
  EXPECT_EQ(0x07, fake_.mono[1]);

  ScreenImage before = Image();
  // An empty string at a valid position succeeds without changing a cell, unlike the refused
  // positions below.
  EXPECT_EQ(1, PutString(5, 5, "", 0x1E));
  EXPECT_EQ(0, PutString(25, 0, "Q", 0x1E));
  EXPECT_EQ(0, PutString(0, 80, "Q", 0x1E));
  EXPECT_EQ(0, PutString(-1, 0, "Q", 0x1E));
  EXPECT_EQ(before, Image());
  // Writing text leaves the cursor where it was; callers move it themselves with SetCursorPos.
  EXPECT_EQ(0, fake_.cursorRow);
  EXPECT_EQ(0, fake_.cursorColumn);
}

TEST_F(ScreenAccess, SetAreaAttrKeepsCharactersAndNeedsTwoColumns) {
  FillPattern();
  ScreenImage before = Image();
  EXPECT_EQ(0, SetAreaAttr(2, 5, 4, 5, 0x4F));  // left equal to right
  // Inverted rows are accepted here with result 1 and no effect, whereas FillArea refuses them
  // with 0.
  EXPECT_EQ(1, SetAreaAttr(4, 5, 2, 9, 0x4F));  // bottom above top: nothing to do
  EXPECT_EQ(0, SetAreaAttr(2, 5, 25, 9, 0x4F));
  EXPECT_EQ(before, Image());

  // Of 0x14F only the low byte 0x4F reaches the cells.
  EXPECT_EQ(1, SetAreaAttr(2, 5, 4, 9, 0x14F));
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      bool inside = r >= 2 && r <= 4 && c >= 5 && c <= 9;
      ASSERT_EQ(inside ? 0x4F : 0x07, Attr(r, c)) << r << "," << c;
      ASSERT_EQ(before[(r * kScreenColumns + c) * 2], Char(r, c));
    }
}

// FillArea takes a rectangle of a single cell, which SetAreaAttr and the scroll routines refuse
// because they need two columns.
TEST_F(ScreenAccess, FillAreaAcceptsOneCellAndRefusesInvertedRectangles) {
  FillPattern();
  ScreenImage before = Image();
  EXPECT_EQ(0, FillArea('#', 5, 5, 4, 5, 0x1F));
  EXPECT_EQ(0, FillArea('#', 5, 5, 5, 4, 0x1F));
  EXPECT_EQ(0, FillArea('#', 0, 0, 24, 80, 0x1F));
  EXPECT_EQ(0, ClearArea(0, -1, 0, 5, 0x1F));
  EXPECT_EQ(before, Image());

  EXPECT_EQ(1, FillArea('#', 5, 5, 5, 5, 0x1F));
  EXPECT_EQ('#', Char(5, 5));
  EXPECT_EQ(0x1F, Attr(5, 5));
  // The cells to the left, to the right and below are checked, so a fill one cell too large would
  // be noticed.
  EXPECT_EQ(before[(5 * kScreenColumns + 4) * 2], Char(5, 4));
  EXPECT_EQ(before[(5 * kScreenColumns + 6) * 2], Char(5, 6));
  EXPECT_EQ(before[(6 * kScreenColumns + 5) * 2], Char(6, 5));

  EXPECT_EQ(1, ClearArea(1, 1, 2, 3, 0x70));
  EXPECT_EQ("   ", Text(1, 1, 3));
  EXPECT_EQ("   ", Text(2, 1, 3));
  EXPECT_EQ(0x70, Attr(2, 3));
}

// The attribute 0x107 is cut to its low byte 0x07, and the loop goes in steps of two, one
// character and attribute pair at a time.
TEST_F(ScreenAccess, ClearScreenBlanksEveryCell) {
  FillPattern();
  ClearScreen(0x107);
  for (size_t i = 0; i < kScreenBytes; i += 2) {
    ASSERT_EQ(' ', fake_.colour[i]) << i;
    ASSERT_EQ(0x07, fake_.colour[i + 1]) << i;
  }
}

TEST_F(ScreenAccess, EveryChangeIsPresentedAndRefusalsAreNot) {
  PutChar(0, 0, 'Q', 0x07);
  EXPECT_EQ(1, fake_.presents);
  PutString(0, 0, "Q", 0x07);
  FillArea('Q', 0, 0, 1, 1, 0x07);
  SetAreaAttr(0, 0, 1, 1, 0x07);
  ScrollUp(0, 0, 1, 1, 1, 0x07);
  SetCursorPos(1, 1);
  SetCursorShape(2);
  // Seven successful calls, each presenting exactly once; the cursor calls count as changes too.
  EXPECT_EQ(7, fake_.presents);
  PutChar(25, 0, 'Q', 0x07);
  FillArea('Q', 1, 0, 0, 1, 0x07);
  ScrollUp(0, 0, 1, 1, 24, 0x07);
  SetCursorShape(5);
  // The four refused calls add nothing to the count.
  EXPECT_EQ(7, fake_.presents);
}

}  // namespace
