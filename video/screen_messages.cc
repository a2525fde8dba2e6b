#include "video/screen_messages.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "video/boxes.h"
#include "video/screen.h"
#include "video/screen_stack.h"

namespace {

const char kKeySuffix[] = ".  Press any key...";
constexpr size_t kMaxKeyMessage = 70;
constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastColumn = kScreenColumns - 1;

bool IsDigit(char c) { return static_cast<unsigned char>(c) >= '0' && static_cast<unsigned char>(c) <= '9'; }

// Writes `length` bytes of `word` from `offset` cells after (row, 0) on, in
// the linear cell order of PutString, in pieces small enough for a local
// buffer; stops at the last cell.
void PutWord(int row, size_t offset, const char* word, size_t length, int attribute) {
  constexpr size_t kCells = static_cast<size_t>(kScreenRows) * kScreenColumns;
  size_t index = static_cast<size_t>(row) * kScreenColumns;
  if (offset >= kCells - index) return;
  index += offset;
  char piece[64];
  while (length > 0 && index < kCells) {
    size_t n = length < sizeof piece - 1 ? length : sizeof piece - 1;
    std::memcpy(piece, word, n);
    piece[n] = '\0';
    PutString(static_cast<int>(index / kScreenColumns), static_cast<int>(index % kScreenColumns), piece, attribute);
    word += n;
    length -= n;
    index += n;
  }
}

}  // namespace

int PutDigitField(char* text, int length, int row, int column, int attribute) {
  for (int i = 0; i < length; ++i)
    if (!IsDigit(text[i])) text[i] = ' ';
  for (int pass = 0; pass < length; ++pass) {
    for (int i = length - 1; i >= 1; --i) {
      if (text[i] == ' ') {
        text[i] = text[i - 1];
        text[i - 1] = ' ';
      }
    }
  }
  for (int i = 0; i < length; ++i)
    if (text[i] == ' ') text[i] = '0';
  return PutString(row, column, text, attribute);
}

int PutWrapped(const char* text, int width, int row, int column, int attribute) {
  if (width < 2 || width > kScreenColumns || row < 0 || row > kLastRow || column < 0 || column > kLastColumn ||
      column + width > 78)
    return 0;
  int currentRow = row;
  size_t lineFill = 0;
  SetCursorPos(row, column);
  // Walks the text as its copy with runs of spaces folded to one, without
  // making that copy, so no length limit applies. A word is its one leading
  // space (none for the text's first word unless the text starts with one)
  // and the letters up to the next space.
  const char* p = text;
  do {
    bool leadingSpace = *p == ' ';
    while (*p == ' ') ++p;
    const char* letters = p;
    while (*p != '\0' && *p != ' ') ++p;
    size_t letterCount = static_cast<size_t>(p - letters);
    size_t wordLength = letterCount + (leadingSpace ? 1 : 0);

    if (lineFill + wordLength > static_cast<size_t>(width)) {
      ++currentRow;
      lineFill = 0;
      if (currentRow > kLastRow) return 0;
    }
    bool opensRow = lineFill == 0;
    if (opensRow) ClearArea(currentRow, column - 1, currentRow, column + width, attribute);
    if (leadingSpace && !opensRow) {
      PutWord(currentRow, static_cast<size_t>(column) + lineFill, " ", 1, attribute);
      ++lineFill;
    }
    PutWord(currentRow, static_cast<size_t>(column) + lineFill, letters, letterCount, attribute);
    lineFill += letterCount;
  } while (*p != '\0');
  return currentRow - row + 1;
}

int KeyMessage(const char* text, int row, int column, int backdrop, int attribute, int boxed) {
  size_t textLength = std::strlen(text);
  size_t messageLength = textLength + sizeof kKeySuffix - 1;
  if (row < 0 || row > kLastRow || (boxed != 0 && row > 20) || messageLength > kMaxKeyMessage) return 0;
  if (boxed == 0 && (column < 0 || column > 78 - static_cast<int>(messageLength))) return 0;

  if (!ScreenStack.initialised) InitScreenStack(3);
  // Without a saved screen the message could not be taken away again.
  if (SaveScreen(0) == 0) return 0;

  char message[kMaxKeyMessage + 1];
  std::memcpy(message, text, textLength);
  std::memcpy(message + textLength, kKeySuffix, sizeof kKeySuffix);

  if (boxed != 0) {
    if (backdrop != 0) SetAreaAttr(0, 0, kLastRow, kLastColumn, backdrop);
    ClearArea(row, 5, row + 4, 76, attribute);
    DrawBox(2, row, 5, row + 4, 76, attribute, 0);
    PutString(row + 2, 8, message, attribute);
    SetCursorPos(row + 2, 8);
  } else {
    PutString(row, column, message, attribute);
    SetCursorPos(row, column);
  }
  ConsoleWrite("\a");
  WaitKey();
  RestoreScreen(0);
  return 1;
}

void SevereError(const char* message, int attribute) {
  ClearArea(0, 0, kLastRow, kLastColumn, attribute);
  SetCursorPos(0, 0);
  ConsolePrint("Severe Error:  %s\n\a", message);
  StopProgram(1);
}
