/*
 * Writes text cells straight into screen memory and passes cursor, scrolling and keyboard work to
 * the platform. ScreenBase is shared by the drawing routines: the first access finds it through
 * LocateScreen, and later ones reuse it until ResetScreenBase. Drawing routines check their
 * arguments before that access, so a refusal leaves ScreenBase as it was. After changing cells
 * they call PresentScreen once for the whole operation.
 */
#include "video/screen.h"

#include "platform/platform.h"

uint8_t* ScreenBase = nullptr;

namespace {

constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastColumn = kScreenColumns - 1;
constexpr int kMaxScrollLines = 23;

bool RowOnScreen(int row) { return row >= 0 && row <= kLastRow; }
bool ColumnOnScreen(int column) { return column >= 0 && column <= kLastColumn; }

// Checks no range, and locates the screen if that has not happened yet. Cell (1, 5) is 85 cells
// in, at byte 170.
uint8_t* Cell(int row, int column) { return ScreenCells() + (static_cast<size_t>(row) * kScreenColumns + column) * 2; }

// A window one row high is accepted, one a single column wide is not. Both directions share these
// checks, and the window goes to the platform without using ScreenBase.
int Scroll(bool up, int top, int left, int bottom, int right, int lines, int attribute) {
  if (!RowOnScreen(top) || !RowOnScreen(bottom) || !ColumnOnScreen(left) || !ColumnOnScreen(right) || right <= left ||
      bottom < top || lines < 0 || lines > kMaxScrollLines)
    return 0;
  Platform& platform = GetPlatform();
  platform.ScrollWindow(up, lines, attribute & 0xFF, top, left, bottom, right);
  platform.PresentScreen();
  return 1;
}

}  // namespace

uint8_t* ScreenCells() { return ScreenBase ? ScreenBase : LocateScreen(); }

int GetVideoMode() { return GetPlatform().GetVideoMode() & 0xFF; }

uint8_t* LocateScreen() {
  int mode = GetVideoMode();
  if (mode != 2 && mode != 3 && mode != 7) {
    ConsoleWrite("\a\nVideo must be in 80 column text mode.\n");
    StopProgram(1);
  }
  // Mode 7 has its cells in a different segment from modes 2 and 3, so the mode has to be known
  // before the address is.
  ScreenBase = GetPlatform().VideoMemory(mode == 7 ? kMonochromeSegment : kColourSegment);
  return ScreenBase;
}

void SetCursorPos(int row, int column) {
  Platform& platform = GetPlatform();
  platform.SetCursorPosition(row, column);
  platform.PresentScreen();
}

int SetCursorShape(int shape) {
  if (shape < 0 || shape > 2) return 0;
  // The kind of screen follows from the memory in use, which ScreenCells locates first if needed;
  // the mode is not asked for again here.
  bool monochrome = ScreenCells() == GetPlatform().VideoMemory(kMonochromeSegment);
  int end = monochrome ? 13 : 7;
  int start = shape == 0 ? 0x20 : shape == 1 ? end - 1 : 0;  // start bit 5 hides the cursor
  Platform& platform = GetPlatform();
  platform.SetCursorType(start, end);
  platform.PresentScreen();
  return 1;
}

int ScrollUp(int top, int left, int bottom, int right, int lines, int attribute) {
  return Scroll(true, top, left, bottom, right, lines, attribute);
}

int ScrollDown(int top, int left, int bottom, int right, int lines, int attribute) {
  return Scroll(false, top, left, bottom, right, lines, attribute);
}

uint16_t WaitKey() {
  Platform& platform = GetPlatform();
  // Polls without a pause until a key is ready, so the caller is blocked for as long as that
  // takes.
  while (!platform.KeyReady()) {
  }
  return platform.ReadKey();
}

int PutChar(int row, int column, int character, int attribute) {
  if (!RowOnScreen(row) || !ColumnOnScreen(column)) return 0;
  uint8_t* cell = Cell(row, column);
  cell[0] = static_cast<uint8_t>(character);
  cell[1] = static_cast<uint8_t>(attribute);
  GetPlatform().PresentScreen();
  return 1;
}

int PutString(int row, int column, const char* text, int attribute) {
  if (!RowOnScreen(row) || !ColumnOnScreen(column)) return 0;
  uint8_t* cells = ScreenCells();
  size_t index = static_cast<size_t>(row) * kScreenColumns + column;
  constexpr size_t kCells = static_cast<size_t>(kScreenRows) * kScreenColumns;
  // A single linear index makes the text wrap by itself: after cell 79, which is (0, 79), comes
  // 80, which is (1, 0). The bound of 2000 cells keeps a long text inside screen memory.
  for (const char* p = text; *p != '\0' && index < kCells; ++p, ++index) {
    cells[index * 2] = static_cast<uint8_t>(*p);
    cells[index * 2 + 1] = static_cast<uint8_t>(attribute);
  }
  GetPlatform().PresentScreen();
  return 1;
}

int SetAreaAttr(int top, int left, int bottom, int right, int attribute) {
  if (!RowOnScreen(top) || !RowOnScreen(bottom) || !ColumnOnScreen(left) || !ColumnOnScreen(right) || right <= left)
    return 0;
  // Locates the screen even when bottom is above top and the loop below never reaches Cell.
  ScreenCells();
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) Cell(row, column)[1] = static_cast<uint8_t>(attribute);
  // An inverted rectangle has changed no cell, so there is nothing to present.
  if (top <= bottom) GetPlatform().PresentScreen();
  return 1;
}

int FillArea(int character, int top, int left, int bottom, int right, int attribute) {
  if (!RowOnScreen(top) || !RowOnScreen(bottom) || !ColumnOnScreen(left) || !ColumnOnScreen(right) || bottom < top ||
      right < left)
    return 0;
  ScreenCells();
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      uint8_t* cell = Cell(row, column);
      cell[0] = static_cast<uint8_t>(character);
      cell[1] = static_cast<uint8_t>(attribute);
    }
  }
  GetPlatform().PresentScreen();
  return 1;
}

int ClearArea(int top, int left, int bottom, int right, int attribute) {
  return FillArea(' ', top, left, bottom, right, attribute);
}

// The corners are constants on the screen, so FillArea cannot refuse and its result is not needed.
void ClearScreen(int attribute) { FillArea(' ', 0, 0, kLastRow, kLastColumn, attribute); }

void ResetScreenBase() { ScreenBase = nullptr; }
