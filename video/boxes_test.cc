/*
 * Checks boxes and dividers by reading back cells of the screen that the fixture provides. Tests
 * that care about untouched cells fill the screen with a pattern, keep an image of it and compare
 * afterwards; the others start from a cleared screen. For growing boxes, a clock callback copies
 * the screen during each delay, so that every intermediate frame can be examined once DrawBox has
 * returned. Counting clock reads then gives the number of frames.
 */
#include "video/boxes.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/screen_test_support.h"

namespace {

using Boxes = ScreenTest;

TEST_F(Boxes, DoubleFrameOverTheWholeScreenLeavesTheInside) {
  FillPattern();
  ScreenImage before = Image();
  EXPECT_EQ(1, DrawBox(2, 0, 0, 24, 79, 0x1F, 0));
  EXPECT_EQ(0xC9, Char(0, 0));
  EXPECT_EQ(0xBB, Char(0, 79));
  EXPECT_EQ(0xC8, Char(24, 0));
  EXPECT_EQ(0xBC, Char(24, 79));
  for (int c = 1; c <= 78; ++c) {
    ASSERT_EQ(0xCD, Char(0, c)) << c;
    ASSERT_EQ(0xCD, Char(24, c)) << c;
  }
  for (int r = 1; r <= 23; ++r) {
    ASSERT_EQ(0xBA, Char(r, 0)) << r;
    ASSERT_EQ(0xBA, Char(r, 79)) << r;
    ASSERT_EQ(0x1F, Attr(r, 79)) << r;
  }
  for (int r = 1; r <= 23; ++r)
    for (int c = 1; c <= 78; ++c) {
      // The saved image has the layout of screen memory: two bytes a cell, character first, rows
      // one after the other.
      const uint8_t* cell = &before[(r * kScreenColumns + c) * 2];
      ASSERT_EQ(cell[0], Char(r, c));
      ASSERT_EQ(cell[1], Attr(r, c));
    }
}

TEST_F(Boxes, EachStyleHasItsCharacters) {
  struct Case {
    int style;
    uint8_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {
      {1, 0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9},
      {2, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC},
      {3, 0xCD, 0xB3, 0xD5, 0xB8, 0xD4, 0xBE},
      {4, 0xC4, 0xBA, 0xD6, 0xB7, 0xD3, 0xBD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Gives the cells around and inside the box a known blank and attribute 0x07, which differs
    // from the box's 0x2E, so a write outside the frame is noticed.
    ClearScreen(0x07);
    EXPECT_EQ(1, DrawBox(c.style, 2, 3, 5, 10, 0x2E, 0));
    EXPECT_EQ(c.topLeft, Char(2, 3));
    EXPECT_EQ(c.topRight, Char(2, 10));
    EXPECT_EQ(c.bottomLeft, Char(5, 3));
    EXPECT_EQ(c.bottomRight, Char(5, 10));
    EXPECT_EQ(c.horizontal, Char(2, 4));
    EXPECT_EQ(c.horizontal, Char(5, 9));
    EXPECT_EQ(c.vertical, Char(3, 3));
    EXPECT_EQ(c.vertical, Char(4, 10));
    EXPECT_EQ(0x2E, Attr(4, 10));
    EXPECT_EQ(' ', Char(3, 4));
    EXPECT_EQ(0x07, Attr(3, 4));
    EXPECT_EQ(' ', Char(1, 3));
    EXPECT_EQ(' ', Char(2, 11));
  }
}

// Rows 3 and 4 leave no row between them, so the loop for the sides does not run and only the two
// horizontal edges with their corners appear.
TEST_F(Boxes, TwoRowBoxHasNoVerticalSides) {
  EXPECT_EQ(1, DrawBox(1, 3, 10, 4, 20, 0x07, 0));
  EXPECT_EQ("\xDA" + std::string(9, '\xC4') + "\xBF", Text(3, 10, 20));
  EXPECT_EQ("\xC0" + std::string(9, '\xC4') + "\xD9", Text(4, 10, 20));
  EXPECT_EQ(' ', Char(2, 10));
  EXPECT_EQ(' ', Char(5, 10));
}

TEST_F(Boxes, RefusedBoxDrawsNothingAndDoesNotWait) {
  struct Case {
    const char* name;
    int style, top, left, bottom, right, explode;
  };
  // Each case breaks exactly one rule and keeps the other arguments valid, so a dropped check
  // makes its own case fail. Some ask for a growing box, which would read the clock if it were not
  // refused.
  const Case cases[] = {
      {"style 0", 0, 2, 2, 8, 8, 0},
      {"style 5", 5, 2, 2, 8, 8, 0},
      {"explode 2", 1, 2, 2, 8, 8, 2},
      {"explode -1", 1, 2, 2, 8, 8, -1},
      {"one row", 1, 2, 2, 2, 8, 1},
      {"bottom above top", 1, 8, 2, 2, 8, 0},
      {"one column", 1, 2, 8, 8, 8, 1},
      {"top off the screen", 1, -1, 2, 8, 8, 0},
      {"bottom off the screen", 1, 2, 2, 25, 8, 1},
      {"right off the screen", 1, 2, 2, 8, 80, 0},
      {"left off the screen", 1, 2, -1, 8, 8, 0},
  };
  FillPattern();
  ScreenImage before = Image();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(0, DrawBox(c.style, c.top, c.left, c.bottom, c.right, 0x1F, c.explode));
  }
  // One image comparison after the loop covers all the cases, since none of them may change a
  // cell.
  EXPECT_EQ(before, Image());
  EXPECT_EQ(0, fake_.clockReads);
  EXPECT_EQ(0, fake_.presents);
}

// The growing box, with a copy of the screen taken at the first clock read of
// each Delay(3): 3 * 13 reads each before calibration.
class GrowingBox : public ScreenTest {
 protected:
  static constexpr int kReadsPerDelay = 3 * 13;
  GrowingBox() {
    // Reads 0, 39, 78 and so on are the first of successive delays. At that moment DrawFrame has
    // finished and the next growth step has not begun, so each copy holds one complete frame. The
    // constant 39 depends on how Delay reads the clock and must change with it.
    fake_.clockSource = [this](int64_t index) -> int64_t {
      if (index % kReadsPerDelay == 0) frames_.push_back(Image());
      return 0;
    };
  }
  static uint8_t FrameChar(const ScreenImage& frame, int row, int column) {
    return frame[(row * kScreenColumns + column) * 2];
  }
  std::vector<ScreenImage> frames_;
};

// Half the height is 5 and half the width 20. The rows need 5 steps and the columns 7, as 20 / 3
// is rounded up; with the starting frame that makes 8.
TEST_F(GrowingBox, GrowsFromTheCentreInEightFrames) {
  FillPattern();
  ScreenImage before = Image();
  EXPECT_EQ(1, DrawBox(1, 5, 10, 15, 50, 0x1E, 1));
  EXPECT_EQ(8 * kReadsPerDelay, fake_.clockReads);
  ASSERT_EQ(8u, frames_.size());

  // Frame 1: the single cell (10, 30), where the last corner written wins.
  const ScreenImage& first = frames_[0];
  EXPECT_EQ(0xD9, FrameChar(first, 10, 30));
  EXPECT_EQ(0x1E, first[(10 * kScreenColumns + 30) * 2 + 1]);
  // The four neighbours keep the pattern, so the first frame covers no more than its one cell.
  for (auto [r, c] : {std::pair{10, 29}, std::pair{10, 31}, std::pair{9, 30}, std::pair{11, 30}})
    EXPECT_EQ(FrameChar(before, r, c), FrameChar(first, r, c)) << r << "," << c;

  // Frame 2: (9, 27)-(11, 33), blank inside.
  const ScreenImage& second = frames_[1];
  EXPECT_EQ(0xDA, FrameChar(second, 9, 27));
  EXPECT_EQ(0xBF, FrameChar(second, 9, 33));
  EXPECT_EQ(0xC0, FrameChar(second, 11, 27));
  EXPECT_EQ(0xD9, FrameChar(second, 11, 33));
  EXPECT_EQ(0xB3, FrameChar(second, 10, 27));
  EXPECT_EQ(0xB3, FrameChar(second, 10, 33));
  for (int c = 28; c <= 32; ++c) {
    EXPECT_EQ(0xC4, FrameChar(second, 9, c));
    EXPECT_EQ(' ', FrameChar(second, 10, c));
  }
  // One cell above and one to the left of the frame: growth has not yet reached them.
  EXPECT_EQ(FrameChar(before, 8, 27), FrameChar(second, 8, 27));
  EXPECT_EQ(FrameChar(before, 10, 26), FrameChar(second, 10, 26));

  // Frame 7 has reached the top and bottom rows: (5, 12)-(15, 48).
  EXPECT_EQ(0xDA, FrameChar(frames_[6], 5, 12));
  // Six steps of three columns lead from 30 to 12 on the left and to 48 on the right, while the
  // rows stopped moving after five steps.
  EXPECT_EQ(0xD9, FrameChar(frames_[6], 15, 48));
  EXPECT_EQ(FrameChar(before, 5, 11), FrameChar(frames_[6], 5, 11));

  // Frame 8 is the full box, blank inside; outside nothing changed.
  ScreenImage last = Image();
  // The last copy was taken during the final delay, so equality shows that nothing is drawn after
  // it.
  EXPECT_EQ(last, frames_[7]);
  EXPECT_EQ(0xDA, FrameChar(last, 5, 10));
  EXPECT_EQ(0xBF, FrameChar(last, 5, 50));
  EXPECT_EQ(0xC0, FrameChar(last, 15, 10));
  EXPECT_EQ(0xD9, FrameChar(last, 15, 50));
  for (int r = 0; r < kScreenRows; ++r)
    for (int c = 0; c < kScreenColumns; ++c) {
      // Cells on the border are neither inside nor outside and are skipped here; the corners are
      // checked above. Outside the box only the characters are compared.
      bool inside = r > 5 && r < 15 && c > 10 && c < 50;
      bool outside = r < 5 || r > 15 || c < 10 || c > 50;
      if (inside) {
        ASSERT_EQ(' ', Char(r, c)) << r << "," << c;
        ASSERT_EQ(0x1E, Attr(r, c)) << r << "," << c;
      } else if (outside) {
        ASSERT_EQ(FrameChar(before, r, c), Char(r, c)) << r << "," << c;
      }
    }
}

// The count is 1 plus the larger of the half height and a third of the half width, rounded up.
TEST_F(GrowingBox, FrameCountFollowsTheLargerHalf) {
  // Half height 12, half width 1: 1 + 12 frames. Half height 1, half width
  // 39: 1 + 13 frames. Half height 0 (two rows), half width 2: 1 + 1.
  struct Case {
    int top, left, bottom, right, frames;
  };
  for (Case c : {Case{0, 0, 24, 3, 13}, Case{10, 0, 12, 79, 14}, Case{3, 3, 4, 7, 2}}) {
    SCOPED_TRACE(c.frames);
    // Both records start again for each box, as the expected number of reads belongs to one box
    // alone.
    fake_.clockReads = 0;
    frames_.clear();
    EXPECT_EQ(1, DrawBox(3, c.top, c.left, c.bottom, c.right, 0x07, 1));
    EXPECT_EQ(c.frames * kReadsPerDelay, fake_.clockReads);
    // The corners show that the box reached its full size, whichever direction took longer.
    EXPECT_EQ(0xD5, Char(c.top, c.left));
    EXPECT_EQ(0xBE, Char(c.bottom, c.right));
  }
}

TEST_F(Boxes, HorizontalDividers) {
  struct Case {
    int style;
    uint8_t line, leftEnd, rightEnd;
  };
  // Styles 1 and 2 have no end pieces, so their expected ends equal the line character.
  const Case cases[] = {{1, 0xC4, 0xC4, 0xC4}, {2, 0xCD, 0xCD, 0xCD}, {3, 0xC4, 0xC3, 0xB4}, {4, 0xCD, 0xCC, 0xB9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ClearScreen(0x07);
    EXPECT_EQ(1, DrawHLine(c.style, 3, 0, 79, 0x1B));
    EXPECT_EQ(c.leftEnd, Char(3, 0));
    EXPECT_EQ(c.rightEnd, Char(3, 79));
    for (int col = 1; col <= 78; ++col) ASSERT_EQ(c.line, Char(3, col)) << col;
    EXPECT_EQ(0x1B, Attr(3, 0));
    // The cells just above and below the ends stay blank, so the divider keeps to its row.
    EXPECT_EQ(' ', Char(2, 0));
    EXPECT_EQ(' ', Char(4, 79));
  }
  ClearScreen(0x07);
  EXPECT_EQ(1, DrawHLine(3, 10, 5, 6, 0x07));  // two cells: only the end pieces
  EXPECT_EQ("\xC3\xB4", Text(10, 5, 6));
}

TEST_F(Boxes, VerticalDividers) {
  struct Case {
    int style;
    uint8_t line, topEnd, bottomEnd;
  };
  const Case cases[] = {{1, 0xB3, 0xB3, 0xB3}, {2, 0xBA, 0xBA, 0xBA}, {3, 0xB3, 0xC2, 0xC1}, {4, 0xBA, 0xCB, 0xCA}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    ClearScreen(0x07);
    EXPECT_EQ(1, DrawVLine(c.style, 2, 40, 10, 0x1B));
    EXPECT_EQ(c.topEnd, Char(2, 40));
    EXPECT_EQ(c.bottomEnd, Char(10, 40));
    // Only rows 3 to 9 hold the line character in each style, since rows 2 and 10 may hold end
    // pieces.
    for (int r = 3; r <= 9; ++r) ASSERT_EQ(c.line, Char(r, 40)) << r;
    EXPECT_EQ(' ', Char(1, 40));
    EXPECT_EQ(' ', Char(11, 40));
    EXPECT_EQ(' ', Char(5, 39));
    EXPECT_EQ(' ', Char(5, 41));
  }
}

TEST_F(Boxes, RefusedDividersDrawNothing) {
  FillPattern();
  ScreenImage before = Image();
  // Every call breaks one rule only. The limits are tried just past the edge: row 25, column 80
  // and -1, and a divider whose two ends coincide.
  EXPECT_EQ(0, DrawHLine(0, 3, 0, 79, 0x07));
  EXPECT_EQ(0, DrawHLine(5, 3, 0, 79, 0x07));
  EXPECT_EQ(0, DrawHLine(1, 25, 0, 79, 0x07));
  EXPECT_EQ(0, DrawHLine(1, 3, 5, 5, 0x07));
  EXPECT_EQ(0, DrawHLine(1, 3, -1, 5, 0x07));
  EXPECT_EQ(0, DrawHLine(1, 3, 0, 80, 0x07));
  EXPECT_EQ(0, DrawVLine(0, 2, 40, 10, 0x07));
  EXPECT_EQ(0, DrawVLine(5, 2, 40, 10, 0x07));
  EXPECT_EQ(0, DrawVLine(1, 2, 80, 10, 0x07));
  EXPECT_EQ(0, DrawVLine(1, 5, 40, 5, 0x07));
  EXPECT_EQ(0, DrawVLine(1, -1, 40, 5, 0x07));
  EXPECT_EQ(0, DrawVLine(1, 2, 40, 25, 0x07));
  EXPECT_EQ(before, Image());
}

}  // namespace
