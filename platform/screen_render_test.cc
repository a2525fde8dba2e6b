/*
 * Compares rendered terminal output byte for byte with hand-written ANSI sequences, and checks the
 * code page 437 table in both directions. In the diff tests a Screen is the wanted picture, lent
 * to the renderer through State(), and ShownAs turns one into the record of what the terminal
 * displays. Changing the Screen afterwards gives the renderer something to send. Rendering does
 * not update that record; RecordShown does.
 */
#include "platform/screen_render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A screen of spaces in `attribute` with the normal colour cursor at (0, 0).
struct Screen {
  explicit Screen(uint8_t attribute = 0x07) {
    for (size_t i = 0; i < kScreenBytes; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = attribute;
    }
  }
  // Row and column count from 0 and are not checked: (24, 79) gives index (24 * 80 + 79) * 2 =
  // 3998, with its attribute in the last of the 4,000 bytes.
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    cells[(row * kScreenColumns + column) * 2] = character;
    cells[(row * kScreenColumns + column) * 2 + 1] = attribute;
  }
  // The state points at this object's cells instead of copying them, so the Screen must outlive
  // it.
  ScreenState State() const { return {cells, cursorRow, cursorColumn, cursorStart, cursorEnd}; }
  uint8_t cells[kScreenBytes];
  int cursorRow = 0, cursorColumn = 0, cursorStart = 6, cursorEnd = 7;
};

ShownScreen ShownAs(const Screen& screen) {
  ShownScreen shown;
  RecordShown(&shown, screen.State());
  return shown;
}

TEST(Cp437ToUtf8, MapsEveryRangeOfTheCodePage) {
  struct Case {
    uint8_t character;
    const char* utf8;
  };
  const Case cases[] = {
      {'A', "A"},       {' ', " "},       {'~', "~"},       {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"},
      {0x1F, "\u25BC"}, {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0x9B, "\u00A2"}, {0xA5, "\u00D1"}, {0xB0, "\u2591"},
      {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xC4, "\u2500"}, {0xC9, "\u2554"}, {0xCD, "\u2550"}, {0xD5, "\u2552"},
      {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xE3, "\u03C0"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    EXPECT_EQ(c.utf8, Cp437ToUtf8(c.character));
  }
  EXPECT_EQ("\xE2\x95\x94", Cp437ToUtf8(0xC9));  // byte by byte: U+2554
}

TEST(Cp437FromCodePoint, InvertsTheTable) {
  // Starts at 1 because 0x00 renders as a space, which maps back to 0x20.
  for (int character = 1; character < 256; ++character) {
    SCOPED_TRACE(character);
    std::string utf8 = Cp437ToUtf8(static_cast<uint8_t>(character));
    uint32_t codePoint = static_cast<unsigned char>(utf8[0]);
    if (utf8.size() == 2) codePoint = (codePoint & 0x1F) << 6 | (utf8[1] & 0x3F);
    // The masks drop the UTF-8 marker bits and any sign extension of char: 0xC9 gives E2 95 94, so
    // 0x2000 | 0x15 << 6 | 0x14 = 0x2554.
    if (utf8.size() == 3) codePoint = (codePoint & 0x0F) << 12 | (utf8[1] & 0x3F) << 6 | (utf8[2] & 0x3F);
    EXPECT_EQ(character, Cp437FromCodePoint(codePoint));
  }
  EXPECT_EQ(-1, Cp437FromCodePoint(0x20AC));  // the euro sign is not in the code page
}

TEST(AttributeToSgr, MapsPcColoursToAnsi) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  };
  // PC colours have blue in bit 0 and red in bit 2, ANSI the reverse: in 0x1E the low foreground
  // bits 6 become 3, bit 3 makes that 93 instead of 33, and background 1 becomes 44. The leading 0
  // clears a blink left by an earlier attribute.
  const Case cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x1E, "\x1b[0;93;44m"},    // yellow on blue
      {0x4F, "\x1b[0;97;41m"},    // white on red
      {0x21, "\x1b[0;34;42m"},    // blue on green
      {0x36, "\x1b[0;33;46m"},    // brown on cyan
      {0x5C, "\x1b[0;91;45m"},    // light red on magenta
      {0x70, "\x1b[0;30;47m"},    // black on light grey
      {0x8A, "\x1b[0;92;40;5m"},  // blinking light green
      {0xF0, "\x1b[0;30;47;5m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attribute));
    EXPECT_EQ(c.sgr, AttributeToSgr(c.attribute));
  }
}

TEST(RenderScreenDiff, FirstFrameClearsAndDrawsEveryRow) {
  Screen screen;
  screen.Put(0, 0, 0xC9, 0x1F);
  std::string expected = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  expected += "\x1b[1;1H\x1b[0;97;44m\xE2\x95\x94\x1b[0;37;40m" + std::string(79, ' ');
  // These rows carry no colour, since 0x07 is still in force from the end of row 1.
  for (int row = 2; row <= 25; ++row) expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
  // A fresh ShownScreen has style 0, so the cursor shape must go out with the first frame.
  expected += "\x1b[0m\x1b[1;1H\x1b[3 q\x1b[?25h";
  EXPECT_EQ(expected, RenderScreenDiff(ShownScreen(), screen.State()));
}

TEST(RenderScreenDiff, LaterFramesSendOnlyWhatChanged) {
  Screen before;
  ShownScreen shown = ShownAs(before);

  struct Case {
    const char* name;
    Screen after;
    const char* bytes;
  };
  Case cases[] = {
      {"nothing changed", before, ""},
      {"one cell", before, "\x1b[?25l\x1b[3;6H\x1b[0;93;44mA\x1b[0m\x1b[1;1H\x1b[?25h"},
      {"a span with an unchanged cell in it, one colour change", before,
       "\x1b[?25l\x1b[25;77H\x1b[0;37;40mx  \x1b[0;30;47mz\x1b[0m\x1b[1;1H\x1b[?25h"},
      {"two rows", before,
       "\x1b[?25l\x1b[1;1H\x1b[0;37;40m\xE2\x98\xBA\x1b[2;80H\xE2\x96\x88\x1b[0m\x1b[1;1H\x1b[?25h"},
      {"attribute only", before, "\x1b[?25l\x1b[13;41H\x1b[0;30;47;5m \x1b[0m\x1b[1;1H\x1b[?25h"},
      {"cursor moved", before, "\x1b[5;10H"},
      {"cursor hidden", before, "\x1b[?25l"},
      {"cursor off the screen", before, "\x1b[?25l"},
      {"block cursor", before, "\x1b[1 q"},
      {"start below end hides", before, "\x1b[?25l"},
  };
  // The indexes follow the order of the table, so a case inserted there shifts them.
  cases[1].after.Put(2, 5, 'A', 0x1E);
  cases[2].after.Put(24, 76, 'x', 0x07);
  // Columns 77 and 78 are unchanged but lie inside the span 76 to 79, so they are sent again as
  // two spaces.
  cases[2].after.Put(24, 79, 'z', 0x70);
  cases[3].after.Put(0, 0, 0x01, 0x07);
  cases[3].after.Put(1, 79, 0xDB, 0x07);
  cases[4].after.Put(12, 40, ' ', 0xF0);
  cases[5].after.cursorRow = 4;
  cases[5].after.cursorColumn = 9;
  cases[6].after.cursorStart = 0x20;
  cases[7].after.cursorRow = 25;
  cases[8].after.cursorStart = 0;
  cases[9].after.cursorStart = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.bytes, RenderScreenDiff(shown, c.after.State()));
  }
}

TEST(RenderScreenDiff, HiddenCursorComesBackWhereAndAsWanted) {
  Screen screen;
  screen.cursorStart = 0x20;
  ShownScreen shown = ShownAs(screen);
  screen.cursorStart = 12;
  screen.cursorEnd = 13;
  screen.cursorRow = 24;
  screen.cursorColumn = 79;
  // The shape is sent here because the cursor was hidden when `shown` was recorded, so none had
  // gone out yet.
  EXPECT_EQ("\x1b[25;80H\x1b[3 q\x1b[?25h", RenderScreenDiff(shown, screen.State()));

  // Drawing while the cursor is hidden does not show it, but places it.
  screen.cursorStart = 0x20;
  screen.Put(0, 0, 'Q', 0x07);
  EXPECT_EQ("\x1b[?25l\x1b[1;1H\x1b[0;37;40mQ\x1b[0m\x1b[25;80H", RenderScreenDiff(shown, screen.State()));
  // Moving it while hidden places it too.
  ShownScreen hidden = ShownAs(screen);
  screen.cursorRow = 3;
  EXPECT_EQ("\x1b[4;80H", RenderScreenDiff(hidden, screen.State()));
}

TEST(RenderScreenDiff, RecordedFrameRendersToNothing) {
  Screen screen(0x1E);
  screen.Put(3, 3, 0xCD, 0x4F);
  screen.cursorRow = 7;
  ShownScreen shown;
  RenderScreenDiff(shown, screen.State());
  // Without this step `shown` would stay unknown and the next call would draw the whole screen
  // again.
  RecordShown(&shown, screen.State());
  EXPECT_EQ("", RenderScreenDiff(shown, screen.State()));
}

}  // namespace
