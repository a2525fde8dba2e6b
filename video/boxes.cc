/*
 * Draws frames and divider lines by storing character and attribute bytes straight into screen
 * memory. Arguments are checked first, so a refused call returns 0 before it touches the screen.
 * Lines are stored without presenting them; corners and end pieces go through PutChar, which
 * presents the screen after its cell, and plain dividers present it themselves. A growing box
 * repeats clear, frame and delay until it has its full size.
 */
#include "video/boxes.h"

#include <cstdint>

#include "console/delay.h"
#include "platform/platform.h"
#include "text/box_characters.h"
#include "video/screen.h"

namespace {

struct DividerCharacters {
  uint8_t line, firstEnd, lastEnd;  // end pieces 0: none
};

const DividerCharacters kHorizontalDividers[4] = {
    {0xC4, 0, 0}, {0xCD, 0, 0}, {0xC4, 0xC3, 0xB4}, {0xCD, 0xCC, 0xB9}};  // ─ ═ ├─┤ ╠═╣
const DividerCharacters kVerticalDividers[4] = {
    {0xB3, 0, 0}, {0xBA, 0, 0}, {0xB3, 0xC2, 0xC1}, {0xBA, 0xCB, 0xCA}};  // │ ║ ┬│┴ ╦║╩

constexpr int kGrowDelay = 3;  // hundredths of a second between frames

bool RowOnScreen(int row) { return row >= 0 && row < kScreenRows; }
bool ColumnOnScreen(int column) { return column >= 0 && column < kScreenColumns; }

// Checks no range and does not present the screen; callers pass coordinates they have already
// checked.
void StoreCell(uint8_t* cells, int row, int column, uint8_t character, int attribute) {
  uint8_t* cell = cells + (static_cast<size_t>(row) * kScreenColumns + column) * 2;
  cell[0] = character;
  cell[1] = static_cast<uint8_t>(attribute);
}

// One frame at (t, l)-(b, r): sides first, then the corners, so that where
// lines coincide (one row high or one column wide) the corners win.
void DrawFrame(const BoxCharacters& box, int t, int l, int b, int r, int attribute) {
  uint8_t* cells = ScreenCells();
  for (int row = t + 1; row <= b - 1; ++row) {
    StoreCell(cells, row, l, box.vertical, attribute);
    StoreCell(cells, row, r, box.vertical, attribute);
  }
  for (int column = l + 1; column <= r - 1; ++column) {
    StoreCell(cells, t, column, box.horizontal, attribute);
    StoreCell(cells, b, column, box.horizontal, attribute);
  }
  // These calls also present the sides stored above, so they have to come after them.
  PutChar(t, l, box.topLeft, attribute);
  PutChar(t, r, box.topRight, attribute);
  PutChar(b, l, box.bottomLeft, attribute);
  PutChar(b, r, box.bottomRight, attribute);
}

}  // namespace

int DrawBox(int style, int top, int left, int bottom, int right, int attribute, int explode) {
  if (style < 1 || style > 4 || (explode != 0 && explode != 1) || !RowOnScreen(top) || !RowOnScreen(bottom) ||
      !ColumnOnScreen(left) || !ColumnOnScreen(right) || bottom <= top || right <= left)
    return 0;
  const BoxCharacters& box = kBoxCharacters[style - 1];
  if (explode == 0) {
    DrawFrame(box, top, left, bottom, right, attribute);
    return 1;
  }
  // The halves are rounded down, so an odd span starts two cells wide. Rows 5 to 15 and columns 10
  // to 50 start as the single cell (10, 30); rows 3 to 4 start at their full height.
  int halfHeight = (bottom - top) / 2;
  int halfWidth = (right - left) / 2;
  int t = top + halfHeight, b = bottom - halfHeight;
  int l = left + halfWidth, r = right - halfWidth;
  for (;;) {
    ClearArea(t, l, b, r, attribute);
    DrawFrame(box, t, l, b, r, attribute);
    Delay(kGrowDelay);
    // Tested after drawing, so the full-size frame is drawn and delayed too, and a box that starts
    // at full size still gets one frame.
    if (t == top && l == left && b == bottom && r == right) break;
    if (t > top) --t;
    if (b < bottom) ++b;
    if (l > left) l -= 3;
    if (r < right) r += 3;
    // Steps of three can overshoot: from column 12 the left side goes to 9 and is set back to 10.
    if (l < left) l = left;
    if (r > right) r = right;
  }
  return 1;
}

int DrawHLine(int style, int row, int left, int right, int attribute) {
  if (style < 1 || style > 4 || !RowOnScreen(row) || !ColumnOnScreen(left) || !ColumnOnScreen(right) || right <= left)
    return 0;
  const DividerCharacters& divider = kHorizontalDividers[style - 1];
  uint8_t* cells = ScreenCells();
  for (int column = left; column <= right; ++column) StoreCell(cells, row, column, divider.line, attribute);
  // Styles 1 and 2 have no end pieces, so no PutChar follows that would present the line.
  GetPlatform().PresentScreen();
  if (divider.firstEnd != 0) {
    PutChar(row, left, divider.firstEnd, attribute);
    PutChar(row, right, divider.lastEnd, attribute);
  }
  return 1;
}

int DrawVLine(int style, int top, int column, int bottom, int attribute) {
  if (style < 1 || style > 4 || !RowOnScreen(top) || !RowOnScreen(bottom) || !ColumnOnScreen(column) || bottom <= top)
    return 0;
  const DividerCharacters& divider = kVerticalDividers[style - 1];
  uint8_t* cells = ScreenCells();
  for (int row = top; row <= bottom; ++row) StoreCell(cells, row, column, divider.line, attribute);
  GetPlatform().PresentScreen();
  if (divider.firstEnd != 0) {
    // The end pieces overwrite the first and last line cells, so a divider of two cells shows
    // nothing else.
    PutChar(top, column, divider.firstEnd, attribute);
    PutChar(bottom, column, divider.lastEnd, attribute);
  }
  return 1;
}
