/*
 * Copies screen cells to heap buffers and back through two separate stores held in globals. The
 * whole-screen stack gets its buffers once from InitScreenStack, and until then its save and
 * restore are refused because the count is 0. The area slots need no set-up, since SaveArea
 * allocates a buffer of the right size for each save. A restore writes straight into the screen
 * cells and then calls PresentScreen.
 */
#include "video/screen_stack.h"

#include <cstring>

#include "platform/platform.h"
#include "video/screen.h"

ScreenSaveStack ScreenStack = {{}, 0, -1, false};
AreaSlot AreaSlots[kAreaSlotCount] = {};

namespace {

// Callers use the result without a null check, because running out of memory ends the program
// here.
uint8_t* AllocateOrStop(size_t size) {
  void* block = GetPlatform().Allocate(size);
  if (block == nullptr) {
    ConsoleWrite("\a\nOut of memory.");
    StopProgram(1);
  }
  return static_cast<uint8_t*>(block);
}

// One row is a valid area but one column is not: right must be greater than left.
bool ValidArea(int slot, int top, int left, int bottom, int right) {
  return top >= 0 && top < kScreenRows && bottom >= 0 && bottom < kScreenRows && left >= 0 && left < kScreenColumns &&
         right >= 0 && right < kScreenColumns && bottom >= top && right > left && slot >= 0 && slot < kAreaSlotCount;
}

// Refusals shared by SaveScreen and RestoreScreen.
bool ValidScreenSlot(int slot) { return ScreenStack.count > 0 && slot >= 0 && slot <= ScreenStack.count; }

// Byte offset of a cell, two bytes per cell: row 3, column 10 gives (3 * 80 + 10) * 2 = 500.
size_t RowOffset(int row, int left) { return (static_cast<size_t>(row) * kScreenColumns + left) * 2; }

}  // namespace

// A count of 0 is accepted and uses up the single initialisation, after which every save and
// restore is refused.
int InitScreenStack(int count) {
  if (ScreenStack.initialised || count < 0 || count > kMaxScreenBuffers) return 0;
  ScreenStack.count = count;
  for (int i = 0; i < count; ++i) ScreenStack.buffers[i] = AllocateOrStop(kScreenBytes);
  ScreenStack.top = -1;
  ScreenStack.initialised = true;
  return 1;
}

int SaveScreen(int slot) {
  if (!ValidScreenSlot(slot)) return 0;
  if (slot == 0 && ScreenStack.top + 1 >= ScreenStack.count) return 0;
  // ScreenCells can stop the program in a wrong video mode, so it is called before top is raised.
  const uint8_t* cells = ScreenCells();
  uint8_t* buffer;
  if (slot == 0) {
    ++ScreenStack.top;
    buffer = ScreenStack.buffers[ScreenStack.top];
  } else {
    // Saving by number leaves top alone, and a later push may overwrite this buffer.
    buffer = ScreenStack.buffers[slot - 1];
  }
  std::memcpy(buffer, cells, kScreenBytes);
  return 1;
}

int RestoreScreen(int slot) {
  if (!ValidScreenSlot(slot)) return 0;
  if (slot == 0 && ScreenStack.top == -1) return 0;
  uint8_t* cells = ScreenCells();
  const uint8_t* buffer;
  if (slot == 0) {
    buffer = ScreenStack.buffers[ScreenStack.top];
    --ScreenStack.top;
  } else {
    buffer = ScreenStack.buffers[slot - 1];
  }
  std::memcpy(cells, buffer, kScreenBytes);
  GetPlatform().PresentScreen();
  return 1;
}

int SaveArea(int slot, int top, int left, int bottom, int right) {
  if (!ValidArea(slot, top, left, bottom, right)) return 0;
  size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  // Allocated before the old buffer is released, so a stop here leaves the slot's contents in
  // place.
  uint8_t* buffer = AllocateOrStop(rowBytes * static_cast<size_t>(bottom - top + 1));
  const uint8_t* cells = ScreenCells();
  AreaSlot& area = AreaSlots[slot];
  if (area.buffer != nullptr) GetPlatform().Release(area.buffer);  // saved into again: no leak
  area = {buffer, top, left, bottom, right};
  for (int row = top; row <= bottom; ++row, buffer += rowBytes)
    std::memcpy(buffer, cells + RowOffset(row, left), rowBytes);
  return 1;
}

int RestoreArea(int slot, int mode, int top, int left, int bottom, int right) {
  if (!ValidArea(slot, top, left, bottom, right)) return 0;
  AreaSlot& area = AreaSlots[slot];
  // Sizes are compared, not positions: rows 3 to 5 may return as rows 10 to 12.
  if (area.buffer == nullptr || bottom - top != area.bottom - area.top || right - left != area.right - area.left)
    return 0;
  if (mode != 2) {
    size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
    const uint8_t* buffer = area.buffer;
    uint8_t* cells = ScreenCells();
    for (int row = top; row <= bottom; ++row, buffer += rowBytes)
      std::memcpy(cells + RowOffset(row, left), buffer, rowBytes);
    GetPlatform().PresentScreen();
  }
  if (mode == 2 || mode == 3) {
    GetPlatform().Release(area.buffer);
    // Clearing the pointer makes later restores fail and prevents a second release.
    area = {};
  }
  return 1;
}

void ResetScreenStore() {
  ScreenStack = {{}, 0, -1, false};
  for (AreaSlot& area : AreaSlots) area = {};
}
